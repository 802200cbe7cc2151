// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/WlrScreenGrabber.h"

#include "capture/OutputPicture.h"
#include "platform/posix/SystemCalls.h"

#include "protocols/wlr-screencopy-unstable-v1-client.h"
#include "protocols/xdg-output-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A compositor copies an output within a frame or two; one that says nothing for this long is
// stuck, and the user is better told so than kept waiting.
constexpr auto replyTimeout = std::chrono::seconds(5);

// Beyond any real output: values past these come from a confused or hostile compositor, and
// would only make the tool map gigabytes.
constexpr quint32 maxSide = 32768;
// Also keeps the size within the int that wl_shm_create_pool() takes.
constexpr qint64 maxBufferBytes = qint64(1) << 30;

// DRM's codes for the 32-bit formats of blue, green, red order in memory (wl_shm's first two)
// and red, green, blue.
constexpr quint32 formatXbgr8888 = 0x34324258; // 'XB24'
constexpr quint32 formatAbgr8888 = 0x34324241; // 'AB24'

// Format_Invalid makes Frame::offer() refuse the frame. The wl_shm names describe a little-endian
// 32-bit word, the RGBX and RGBA formats of Qt the order of bytes in memory.
QImage::Format qtFormat(quint32 format) {
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
        return QImage::Format_RGB32;
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_ARGB32;
    case formatXbgr8888:
        return QImage::Format_RGBX8888;
    case formatAbgr8888:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

// One wl_output and what the compositor said of it. The listeners below fill it through a raw
// pointer, so it must keep its address: Session holds it by unique_ptr.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    quint32 globalName = 0;
    QString name;
    QPoint position;
    QSize modeSize;
    int transform = 0;
    int scale = 1;
    // Empty until xdg-output reports them, which lets logical() fall back on each one separately.
    std::optional<QPoint> logicalPosition;
    std::optional<QSize> logicalSize;

    ~Output() {
        if (xdgOutput)
            zxdg_output_v1_destroy(xdgOutput);
        if (output)
            wl_output_destroy(output);
    }

    // Without xdg-output, wl_output's position and its mode divided by its whole scale, turned
    // for a quarter turn: right for every whole scale.
    QRect logical() const {
        // A 3840 × 2160 mode at scale 2 gives 1920 × 1080, and 1080 × 1920 once turned. The odd
        // transforms are the quarter turns, flipped or not; max() keeps a scale of 0 from
        // dividing.
        QSize size = modeSize / std::max(scale, 1);
        if (transform % 2 == 1)
            size.transpose();
        return {logicalPosition.value_or(position), logicalSize.value_or(size)};
    }
};

// Memory shared with the compositor, which copies one output's frame into it.
class ShmBuffer {
public:
    ShmBuffer() = default;
    // The destructor releases the descriptor, the mapping and the buffer, so a copy would release
    // them twice.
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    // Each part is tested by itself, because create() may have stopped after any of its steps.
    ~ShmBuffer() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data != MAP_FAILED)
            ::munmap(data, bytes);
        if (fd >= 0)
            ::close(fd);
    }

    // An empty string, or why the buffer could not be made.
    QString create(wl_shm* shm, quint32 format, QSize size, quint32 stride) {
        // Widened before multiplying, so the product cannot wrap in 32 bits. To be called once per
        // object: a second call would overwrite handles still to be released.
        bytes = std::size_t(stride) * std::size_t(size.height());
        // An anonymous file in memory, whose descriptor can be passed to the compositor; it is
        // empty until ftruncate() gives it its size.
        fd = ::memfd_create("pixelmarque-screencopy", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0)
            return SystemCalls::describe(errno);
        // MAP_SHARED is what makes the compositor's writes visible through this mapping.
        data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED)
            return SystemCalls::describe(errno);
        // The cast holds because Frame::offer() has already refused anything above maxBufferBytes.
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes));
        buffer =
            wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), int(stride), format);
        // The pool can go at once: the buffer made from it keeps the compositor's side of the
        // memory alive.
        wl_shm_pool_destroy(pool);
        return {};
    }

    wl_buffer* get() const { return buffer; }
    const uchar* bits() const { return static_cast<const uchar*>(data); }

private:
    int fd = -1;
    void* data = MAP_FAILED;
    std::size_t bytes = 0;
    wl_buffer* buffer = nullptr;
};

// One output's capture, from request to pixels. It goes from waiting to copying when a usable
// buffer is offered, then to ready when the compositor has filled it; a refusal or an error leads
// to failed. The listener holds its address, so it must not move.
struct Frame {
    const Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    wl_shm* shm = nullptr;
    ShmBuffer buffer;
    quint32 format = 0;
    QSize size;
    quint32 stride = 0;
    bool yInverted = false;
    enum class State { waiting, copying, ready, failed } state = State::waiting;
    QString problem;

    // The body runs before the members are destroyed, so the frame object goes first and the
    // buffer it copies into after it.
    ~Frame() {
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
    }

    // Failure counts as an end too, so one refused output does not hold grab() until its deadline.
    bool finished() const { return state == State::ready || state == State::failed; }

    void fail(const QString& why) {
        state = State::failed;
        problem = why;
    }

    // Answers the compositor's description of the buffer it wants: checks it, makes that buffer
    // and asks for the copy. Each refusal leaves its reason in problem, which grab() puts in its
    // message.
    void offer(quint32 format_, quint32 width, quint32 height, quint32 stride_) {
        format = format_;
        // Clamped first so that the conversion to int cannot wrap; the check below still judges
        // the values as received.
        size = QSize(int(std::min(width, maxSide)), int(std::min(height, maxSide)));
        stride = stride_;
        if (qtFormat(format) == QImage::Format_Invalid)
            return fail(
                QStringLiteral("format de pixels %1 inconnu").arg(format, 8, 16, QLatin1Char('0')));
        // The side limits are tested before width * 4, which therefore cannot overflow: at most
        // 32768 * 4 = 131072. A row may be padded but not shorter than its pixels: 1920 across
        // needs a stride of at least 7680.
        if (width == 0 || height == 0 || width > maxSide || height > maxSide ||
            stride < width * 4 || qint64(stride) * height > maxBufferBytes)
            return fail(QStringLiteral("taille d'image invalide (%1 × %2)").arg(width).arg(height));
        if (const QString why = buffer.create(shm, format, size, stride); !why.isEmpty())
            return fail(why);
        state = State::copying;
        // This only queues the request; dispatchUntil() sends it at its next flush.
        zwlr_screencopy_frame_v1_copy(frame, buffer.get());
    }

    QImage pixels() const {
        // Wraps the shared memory without copying it, and a frame already in Format_RGB32 passes
        // through the conversion still uncopied. The Frame must therefore outlive any use of that
        // memory. Meaningful only in state ready.
        const QImage shared(buffer.bits(), size.width(), size.height(), qsizetype(stride),
                            qtFormat(format));
        return uprightOutput(shared.convertToFormat(QImage::Format_RGB32), output->transform,
                             yInverted);
    }
};

// The data pointer is the Frame given when the listener was added.
const zwlr_screencopy_frame_v1_listener frameListener{
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
           uint32_t stride) {
            auto* frame = static_cast<Frame*>(data);
            // Only the first offer is taken: another would call create() again on a buffer already
            // in use.
            if (frame->state == Frame::State::waiting)
                frame->offer(format, width, height, stride);
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
            // Sent before ready, so the value is settled by the time pixels() reads it.
            static_cast<Frame*>(data)->yInverted =
                (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
            auto* frame = static_cast<Frame*>(data);
            // Ready counts only after a copy was asked for, so it cannot revive a frame that has
            // failed.
            if (frame->state == Frame::State::copying)
                frame->state = Frame::State::ready;
        },
    .failed =
        [](void* data, zwlr_screencopy_frame_v1*) {
            static_cast<Frame*>(data)->fail(QStringLiteral("la copie a échoué"));
        },
};

// Covers the events of wl_output up to version 4, the highest that Session::bind() asks for.
const wl_output_listener outputListener{
    .geometry =
        [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
           const char*, int32_t transform) {
            auto* output = static_cast<Output*>(data);
            output->position = QPoint(x, y);
            output->transform = transform;
        },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // Other modes the output supports are ignored. Without a current one modeSize stays
            // empty, and grab() leaves the output out.
            if (flags & WL_OUTPUT_MODE_CURRENT)
                static_cast<Output*>(data)->modeSize = QSize(width, height);
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*,
                int32_t scale) { static_cast<Output*>(data)->scale = scale; },
    .name =
        [](void* data, wl_output*, const char* name) {
            auto* output = static_cast<Output*>(data);
            // Does not replace a name already there, whereas the xdg-output listener below
            // overwrites it.
            if (output->name.isEmpty())
                output->name = QString::fromUtf8(name);
        },
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener xdgOutputListener{
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            static_cast<Output*>(data)->logicalPosition = QPoint(x, y);
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            static_cast<Output*>(data)->logicalSize = QSize(width, height);
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void* data, zxdg_output_v1*,
               const char* name) { static_cast<Output*>(data)->name = QString::fromUtf8(name); },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

} // namespace

// The connection to the compositor and the objects bound on it. connect() fills it once; grab()
// then requests frames through it, and dispatchUntil() is where the events arrive and the
// listeners run, all on the calling thread.
struct WlrScreenGrabber::Session {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    ~Session() {
        // Emptied by hand because the member itself is destroyed only after this body, when the
        // display is already disconnected and its objects can no longer be destroyed. The
        // connection goes last for the same reason.
        outputs.clear();
        if (xdgOutputs)
            zxdg_output_manager_v1_destroy(xdgOutputs);
        if (screencopy)
            zwlr_screencopy_manager_v1_destroy(screencopy);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // Called for each global the registry announces. Of the shared memory, screencopy and
    // xdg-output managers the first announced is kept; every wl_output is added.
    void bind(quint32 name, const char* interface, quint32 version) {
        const auto is = [interface](const wl_interface& known) {
            return std::strcmp(interface, known.name) == 0;
        };
        if (is(wl_shm_interface) && !shm) {
            shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (is(zwlr_screencopy_manager_v1_interface) && !screencopy) {
            // At version 1 the buffer event alone describes what to allocate, so Frame::offer()
            // can ask for the copy straight from it.
            screencopy = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
        } else if (is(zxdg_output_manager_v1_interface) && !xdgOutputs && version >= 2) {
            // Version 2 is the first to send the output's name, which the listener table handles.
            xdgOutputs = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
        } else if (is(wl_output_interface)) {
            auto output = std::make_unique<Output>();
            output->globalName = name;
            // Asking for more than the compositor announces is a protocol error, and more than 4
            // could bring events outputListener has no handler for.
            output->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
            // The listener keeps the Output's own address, which stays the same when the
            // unique_ptr moves into the vector.
            wl_output_add_listener(output->output, &outputListener, output.get());
            outputs.push_back(std::move(output));
        }
    }

    // Reads and dispatches the compositor's events until `done` holds; false when the
    // connection broke or `deadline` passed first.
    bool dispatchUntil(const std::function<bool()>& done, Clock::time_point deadline) {
        while (!done()) {
            // Events already queued are handled first: they may satisfy done() without waiting on
            // the socket.
            if (wl_display_dispatch_pending(display) < 0)
                return false;
            if (done())
                return true;
            // prepare_read() refuses while events are queued, so they are dispatched until it
            // accepts. From then on every way out must either read or cancel the read.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0)
                    return false;
            }
            // Sends the queued requests, without which the compositor would have nothing to
            // answer. EAGAIN only means the socket is full for now, so the wait goes on.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return false;
            }
            // Rounded up, so that a remaining 0.3 ms waits 1 ms instead of counting as expired.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{wl_display_get_fd(display), POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
            if (ready <= 0) {
                wl_display_cancel_read(display);
                // A signal cut the wait short: start again with the time left worked out afresh
                // from the same deadline.
                if (ready < 0 && errno == EINTR)
                    continue;
                return false;
            }
            // This only moves events from the socket to the queue; the dispatch at the top of the
            // loop runs their listeners.
            if (wl_display_read_events(display) < 0)
                return false;
        }
        return true;
    }

    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                         uint32_t version) {
        static_cast<Session*>(data)->bind(name, interface, version);
    }
    // libwayland keeps the pointer to a listener table, not a copy, so the table must outlive the
    // object it is set on.
    static constexpr wl_registry_listener registryListener{
        .global = onGlobal,
        .global_remove = [](void*, wl_registry*, uint32_t) {},
    };

    // The globals, then each output's description; an empty string, or what went wrong.
    QString connect(Clock::time_point deadline) {
        // A null name means WAYLAND_DISPLAY, or wayland-0 when it is unset, just as the message
        // below reports.
        display = wl_display_connect(nullptr);
        if (!display)
            return QStringLiteral("impossible de joindre le compositeur Wayland (%1).")
                .arg(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, this);
        // Once this returns, the globals present at the start have all been announced and bound.
        if (!roundTrip(deadline))
            return lost();
        if (!screencopy || !shm)
            return QStringLiteral(
                "le compositeur Wayland n'offre pas la copie d'écran (wlr-screencopy).");
        // Done after the first round trip because the xdg-output manager may be announced later
        // than some of the outputs.
        for (const std::unique_ptr<Output>& output : outputs) {
            if (xdgOutputs) {
                output->xdgOutput =
                    zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output->output);
                zxdg_output_v1_add_listener(output->xdgOutput, &xdgOutputListener, output.get());
            }
        }
        // The outputs were bound during the first round trip, so their descriptions, and those of
        // xdg-output, are waited for here.
        if (!roundTrip(deadline))
            return lost();
        return {};
    }

    QString lost() const {
        // To be asked right after a wait has failed: no error on the display then means that the
        // deadline passed.
        const int why = wl_display_get_error(display);
        if (why == 0)
            return QStringLiteral("le compositeur Wayland n'a pas répondu à temps.");
        return QStringLiteral("la connexion au compositeur Wayland est rompue : %1.")
            .arg(SystemCalls::describe(why));
    }

    // The compositor handles requests in order, so the answer to this sync comes after the events
    // that earlier requests caused. Unlike wl_display_roundtrip(), it gives up at the deadline.
    bool roundTrip(Clock::time_point deadline) {
        bool answered = false;
        static const wl_callback_listener syncListener{
            .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
        };
        wl_callback* callback = wl_display_sync(display);
        wl_callback_add_listener(callback, &syncListener, &answered);
        const bool ok = dispatchUntil([&answered] { return answered; }, deadline);
        // Destroyed on failure too: a late answer would otherwise write to answered after this
        // function has returned.
        wl_callback_destroy(callback);
        return ok;
    }
};

WlrScreenGrabber::WlrScreenGrabber(QString primaryName_)
    : session(std::make_unique<Session>())
    , primaryName(std::move(primaryName_)) {
    // One deadline covers both round trips, so construction waits about five seconds at most for
    // replies. The error stays empty on success.
    error = session->connect(Clock::now() + replyTimeout);
}

// Defined here, where Session is complete, as its unique_ptr needs in order to delete it.
WlrScreenGrabber::~WlrScreenGrabber() = default;

bool WlrScreenGrabber::available() const {
    return session->screencopy && session->shm;
}

std::optional<ScreenShot> WlrScreenGrabber::grab(ScreenChoice choice) {
    // The error is left as connect() set it.
    if (!available())
        return std::nullopt;
    // Plain pointers are enough: outputs may be added while events are dispatched, but none is
    // removed before the session ends.
    std::vector<const Output*> chosen;
    for (const std::unique_ptr<Output>& output : session->outputs) {
        if (!output->modeSize.isEmpty())
            chosen.push_back(output.get());
    }
    if (chosen.empty()) {
        error = QStringLiteral("le compositeur Wayland n'annonce aucun écran.");
        return std::nullopt;
    }
    if (choice == ScreenChoice::primary) {
        const auto primary =
            std::find_if(chosen.begin(), chosen.end(),
                         [this](const Output* output) { return output->name == primaryName; });
        // An empty or unknown primary name falls back on the first output announced.
        chosen = {primary == chosen.end() ? chosen.front() : *primary};
    }
    // All the captures are requested before any is waited for, so the outputs are pictured close
    // together in time and share one deadline.
    std::vector<std::unique_ptr<Frame>> frames;
    for (const Output* output : chosen) {
        auto frame = std::make_unique<Frame>();
        frame->output = output;
        frame->shm = session->shm;
        // Without the pointer, as the compositor's own screenshots are taken.
        frame->frame =
            zwlr_screencopy_manager_v1_capture_output(session->screencopy, 0, output->output);
        zwlr_screencopy_frame_v1_add_listener(frame->frame, &frameListener, frame.get());
        frames.push_back(std::move(frame));
    }
    const bool answered = session->dispatchUntil(
        [&frames] {
            return std::all_of(
                frames.begin(), frames.end(),
                [](const std::unique_ptr<Frame>& frame) { return frame->finished(); });
        },
        Clock::now() + replyTimeout);
    if (!answered) {
        error = session->lost();
        return std::nullopt;
    }
    std::vector<OutputPicture> pictures;
    for (const std::unique_ptr<Frame>& frame : frames) {
        // One failed output gives up the whole shot rather than returning a desktop with a screen
        // missing.
        if (frame->state == Frame::State::failed) {
            error = QStringLiteral("le compositeur Wayland n'a pas pu copier l'écran %1 : %2.")
                        .arg(frame->output->name, frame->problem);
            return std::nullopt;
        }
        pictures.push_back({frame->output->name, frame->output->logical(), frame->pixels()});
    }
    // The frames are still alive here, so pictures that refer to their shared memory can be read.
    std::optional<ScreenShot> shot = stitchOutputs(pictures);
    if (!shot)
        error = QStringLiteral("le compositeur Wayland n'annonce aucun écran.");
    return shot;
}
