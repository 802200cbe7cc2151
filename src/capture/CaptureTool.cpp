// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureTool.h"
#include "capture/CaptureEncoding.h"

#include "capture/CaptureDesktop.h"
#include "capture/CaptureFile.h"
#include "capture/CaptureOptions.h"
#include "capture/InteractiveSelection.h"
#include "capture/KWinScreenGrabber.h"
#include "capture/PortalScreenGrabber.h"
#include "capture/QtScreenRatio.h"
#include "capture/WlrScreenGrabber.h"
#include "capture/XcbConnection.h"
#include "capture/XcbScreenGrabber.h"
#include "capture/XcbWindowFrames.h"
#include "capture/XcbWindowPixels.h"
#include "imageio/BmpImage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int failed = 1;
constexpr int badArguments = 2;

void report(const QString& message) {
    const QByteArray line =
        QStringLiteral("pixelmarque-screencapture : %1\n").arg(message).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

// With PIXELMARQUE_CAPTURE_STATUS=1 the app that started the tool learns from its standard
// output, one word a line, when the tool waits on the portal ("portal") and when that wait is
// over ("answered"): a tool that waits on a portal that will not answer may give way to a new
// request, one that shows its overlay may not.
void tellStatus(const char* status) {
    static const bool wanted = qgetenv("PIXELMARQUE_CAPTURE_STATUS") == QByteArrayLiteral("1");
    if (!wanted)
        return;
    std::fputs(status, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Standard error carries one line when something fails; Qt's notes about a missing runtime
// folder or a font would bury it.
void keepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        report(message);
}

// With PIXELMARQUE_CAPTURE_CUE=SECONDS the app that started the tool takes its own windows and
// its countdown off the screen while the tool starts and waits out its delay, and says when the
// screen is clear by a line on standard input, or by closing it. Only then is the screen grabbed;
// after SECONDS (a minute at most) without a word it is grabbed all the same, so that an app that
// died or hangs never holds a capture back.
void awaitCue() {
    bool isNumber = false;
    const double seconds = qEnvironmentVariable("PIXELMARQUE_CAPTURE_CUE").toDouble(&isNumber);
    if (!isNumber || !(seconds > 0))
        return;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(seconds, 60.0));
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Data, end of file and a closed descriptor all end the wait.
        if (left.count() <= 0 || ::poll(&input, 1, int(left.count())) >= 0 || errno != EINTR)
            return;
    }
}

// The screens as they were when the capture was asked for, with the windows on them and the
// pointer, read together before any overlay of ours exists.
struct Frozen {
    std::optional<ScreenShot> shot;
    QString error;
    std::vector<WindowFrame> windows;
    std::optional<QPoint> pointer;
};

ScreenChoice screenChoice(const CaptureOptions& options) {
    return options.mainScreenOnly ? ScreenChoice::primary : ScreenChoice::all;
}

Frozen freeze(const XcbConnection& connection, const CaptureOptions& options, bool allowShm,
              ShmFile* into) {
    XcbScreenGrabber grabber(connection, allowShm, into);
    Frozen frozen;
    frozen.shot = grabber.grab(screenChoice(options));
    frozen.error = grabber.errorString();
    return frozen;
}

// The windows and the pointer for the overlay. Read on a thread of their own while the server
// copies the screens and Qt starts (xcb lets threads share a connection), they come right with
// the copy rather than in round trips one after another once it is done.
struct Surroundings {
    std::vector<WindowFrame> windows;
    std::optional<QPoint> pointer;
};

Surroundings readSurroundings(const XcbConnection& connection) {
    return {readWindowFrames(connection), readPointer(connection)};
}

int save(const ScreenShot& shot, const QRect& rect, const QString& path) {
    // A screen Qt shows at twice the pixels per point is recorded at 144 dpi, so that the app
    // opens the capture at the size the user saw.
    const CapturedPixels captured = shot.pixels(rect);
    const CaptureFileUse use = captureFileUseFromEnvironment();
    const std::optional<CaptureBytes> bytes =
        encodeCapture(captured.image, 72.0 * captured.devicePixelRatio, use);
    if (!bytes) {
        report(QStringLiteral("l'encodage de l'image a échoué."));
        return failed;
    }
    if (const std::optional<QString> problem =
            writeCaptureFile(path, bytes->pieces(), use == CaptureFileUse::kept)) {
        report(*problem);
        return failed;
    }
    return 0;
}

// The app's file of the whole picture, whose pixels the X server has put in it already: the
// header, then its name. One too large for a BMP, or a target that is already there, is written
// the usual way.
int nameCapture(UnnamedCaptureFile& file, const ShmFile& pixels, const ScreenShot& shot,
                const QString& path) {
    const CapturedPixels captured = shot.pixels(shot.bounds());
    const QImage& image = captured.image;
    const bool inFile = image.constBits() == pixels.filled &&
                        image.bytesPerLine() == qsizetype(image.width()) * 4;
    const std::optional<QByteArray> header =
        BmpImage::header(image.size(), 72.0 * captured.devicePixelRatio);
    if (inFile && header && !file.name(*header))
        return 0;
    return save(shot, shot.bounds(), path);
}

// A Wayland compositor places every window itself and keeps none above the others on request:
// only a full-screen window covers its screen, so there each overlay asks to be one. Qt 6.4
// passes the request on only for a window already shown, hence once the selection's loop runs.
void coverScreensOnWayland() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QTimer::singleShot(0, qGuiApp, [] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows)
            window->setWindowStates(Qt::WindowFullScreen);
    });
}

SelectionMode selectionMode(const CaptureOptions& options) {
    return options.windowMode ? SelectionMode::window : SelectionMode::area;
}

// The user's choice on the overlays, which show `shot`, then the file. On X11 (`connection`
// given) a window chosen whole comes with its own pixels, even where another window lay over it.
int selectAndSave(InteractiveSelection& selection, ScreenShot& shot,
                  const CaptureOptions& options, const XcbConnection* connection) {
    coverScreensOnWayland();
    const std::optional<QRect> chosen = selection.exec();
    if (!chosen)
        return 0;
    if (const std::optional<WindowFrame> window = selection.chosenWindow(); window && connection)
        showWindowOwnPixels(*connection, shot, *window, *chosen);
    return save(shot, *chosen, options.outputPath);
}

// What is left once Qt runs and the screens are read: the user's choice, then the file.
int chooseAndSave(Frozen& frozen, const CaptureOptions& options,
                  const XcbConnection* connection = nullptr) {
    if (!frozen.shot) {
        report(frozen.error);
        return failed;
    }
    ScreenShot& shot = *frozen.shot;
    if (!options.interactive)
        return save(shot, shot.bounds(), options.outputPath);
    InteractiveSelection selection(shot.screens, std::move(frozen.windows),
                                   selectionMode(options), frozen.pointer);
    selection.showFrozen(shot);
    return selectAndSave(selection, shot, options, connection);
}

// Where no compositing manager runs, a window that draws nothing leaves the screen beneath it as
// it was, and nothing can change what it covers. The overlays are then mapped as soon as Qt runs
// and the screens read under them, which freezes the screen at that moment: the overlays take
// the screen without waiting for the X server's copy of it (tens of milliseconds at 4K), and
// show the picture as soon as it comes. The windows and the pointer are read before the
// overlays exist, so that none of ours is among them.
int captureUnderOverlays(const XcbConnection& connection, const CaptureOptions& options,
                         bool allowShm, Surroundings around) {
    XcbScreenGrabber grabber(connection, allowShm);
    std::vector<ScreenArea> screens = grabber.screens(screenChoice(options));
    applyQtRatios(screens);
    InteractiveSelection selection(screens, std::move(around.windows), selectionMode(options),
                                   around.pointer);
    selection.mapBlank();
    std::optional<ScreenShot> shot = grabber.grab(std::move(screens));
    if (!shot) {
        report(grabber.errorString());
        return failed;
    }
    selection.showFrozen(*shot);
    return selectAndSave(selection, *shot, options, &connection);
}

// The app waits for the tool to end before it opens the capture, and Qt's teardown would spend
// tens of milliseconds loading the whole fontconfig setup only to free it (its font database's
// destructor asks for the current configuration even when no font was used). Once the file is
// written there is nothing to tidy up that the kernel and the X server do not, so the process
// ends here. Under AddressSanitizer the teardown runs all the same: fontconfig's caches, which
// only it frees, would otherwise count as leaks.
int endNow(int status) {
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

// What a Wayland grab gave: a picture, or why not (nothing to report when the user cancelled).
struct WaylandGrab {
    std::optional<ScreenShot> shot;
    QString error;
    bool cancelled = false;
    // No Screenshot portal to ask at all.
    bool unavailable = false;
};

// On KDE Plasma, KWin's own service first: raw pixels and no file, and its own window selection
// for -W. Where KWin does not allow this tool, or is not there, the Screenshot portal, which
// answers with a file, and its own dialog for a selection no overlay can make.
WaylandGrab grabOnWayland(const CaptureOptions& options, bool overlay) {
    const bool pickWindow = options.interactive && options.windowMode;
    if (isKdeSession() && (!options.interactive || overlay || pickWindow)) {
        KWinScreenGrabber kwin(pickWindow ? KWinScreenGrabber::Target::pickedWindow
                                          : KWinScreenGrabber::Target::workspace);
        WaylandGrab grabbed{kwin.grab(ScreenChoice::all), kwin.errorString(), kwin.cancelled()};
        if (!kwin.unavailable())
            return grabbed;
    }
    PortalScreenGrabber portal(options.interactive && !overlay
                                   ? PortalScreenGrabber::Mode::interactive
                                   : PortalScreenGrabber::Mode::immediate);
    tellStatus("portal");
    std::optional<ScreenShot> shot = portal.grab(ScreenChoice::all);
    tellStatus("answered");
    return {std::move(shot), portal.errorString(), portal.cancelled(), portal.unavailable()};
}

// Without a Screenshot portal a wlroots compositor still lets a client copy its outputs. Then
// the overlay is the only selection there is: a window, which needs the portal's own
// selection, or an area where Qt cannot show the overlay, cannot be had.
Frozen copyOutputs(const CaptureOptions& options, bool overlay, const QString& portalError) {
    Frozen frozen;
    const QString noPortal =
        portalError.endsWith(QLatin1Char('.')) ? portalError.chopped(1) : portalError;
    if (options.interactive && !overlay) {
        frozen.error = options.windowMode
                           ? QStringLiteral("%1 ; sans lui, seuls une zone ou l'écran entier "
                                            "peuvent être capturés, pas une fenêtre.")
                                 .arg(noPortal)
                           : QStringLiteral("%1 ; sans lui, choisir une zone demande le module "
                                            "Wayland de Qt (qt6-wayland).")
                                 .arg(noPortal);
        return frozen;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    WlrScreenGrabber grabber(primary ? primary->name() : QString());
    if (!grabber.available()) {
        frozen.error = QStringLiteral("%1 ; %2").arg(noPortal, grabber.errorString());
        return frozen;
    }
    frozen.shot = grabber.grab(screenChoice(options));
    frozen.error = grabber.errorString();
    return frozen;
}

// A Wayland client sees no other client's pixels: the picture comes from the desktop, over
// D-Bus, once Qt runs. The overlay then shows it as on X11. Window mode needs the windows'
// frames, which Wayland tells no client, so -W, like a session where no overlay can be shown,
// leaves the choice to the desktop's own selection.
int captureOnWayland(char* program, const CaptureOptions& options) {
    if (options.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
    awaitCue();
    // Without Qt's Wayland plugin, or a compositor that accepts it, Qt runs offscreen: it still
    // reaches the desktop over D-Bus, and only the overlay is out of reach.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    // The overlays are frameless. Asking for no decorations at all also keeps Qt from loading
    // the EGL driver only to learn whether it could draw them: tens of milliseconds for nothing.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    // Qt's complaint about a compositor it cannot reach is no failure of ours: the fallback is.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(keepQtQuiet);
    const bool overlay = options.interactive && !options.windowMode &&
                         QGuiApplication::platformName() == QLatin1String("wayland") &&
                         !QGuiApplication::screens().isEmpty();
    WaylandGrab grabbed = grabOnWayland(options, overlay);
    if (!grabbed.shot && grabbed.cancelled)
        return endNow(0);
    Frozen frozen;
    frozen.shot = std::move(grabbed.shot);
    frozen.error = grabbed.error;
    if (!frozen.shot && grabbed.unavailable)
        frozen = copyOutputs(options, overlay, frozen.error);
    CaptureOptions chosen = options;
    chosen.interactive = overlay;
    return endNow(chooseAndSave(frozen, chosen));
}

int capture(char* program, const CaptureOptions& options) {
    if (chooseCaptureDesktop(QProcessEnvironment::systemEnvironment()) == CaptureDesktop::wayland)
        return captureOnWayland(program, options);
    XcbConnection connection;
    if (!connection.isValid()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return captureOnWayland(program, options);
        report(connection.errorString());
        return failed;
    }
    if (options.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
    awaitCue();
    qInstallMessageHandler(keepQtQuiet);
    // The overlays must appear on the X server we grab, whatever platform the caller set.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const bool allowShm = qgetenv("PIXELMARQUE_CAPTURE_SHM") != QByteArrayLiteral("0");
    const bool overlaysFirst = options.interactive && !connection.compositingManagerRuns();
    // The app's file of the whole screen is made first, for the server to put the pixels
    // straight into it.
    std::optional<UnnamedCaptureFile> unnamed;
    ShmFile intoFile;
    ShmFile* into = nullptr;
    if (!options.interactive &&
        captureFileUseFromEnvironment() == CaptureFileUse::readOnceByApp) {
        unnamed.emplace(options.outputPath);
        if (unnamed->isOpen()) {
            intoFile = {unnamed->descriptor(), off_t(BmpImage::pixelOffset)};
            into = &intoFile;
        }
    }
    // Unless the overlays come first, the server copies the screens while Qt starts; at 4K each
    // takes tens of milliseconds.
    std::future<Frozen> freezing;
    if (!overlaysFirst)
        freezing = std::async(std::launch::async, freeze, std::cref(connection),
                              std::cref(options), allowShm, into);
    std::future<Surroundings> surrounding;
    if (options.interactive)
        surrounding = std::async(std::launch::async, readSurroundings, std::cref(connection));
    // Qt sees the program name only: an output path like "-display" is ours, not Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    if (overlaysFirst)
        return endNow(captureUnderOverlays(connection, options, allowShm, surrounding.get()));
    Frozen frozen = freezing.get();
    // The X server counts in pixels only; how many make a point on each screen is Qt's say.
    if (frozen.shot)
        applyQtRatios(frozen.shot->screens);
    if (frozen.shot && intoFile.filled)
        return endNow(nameCapture(*unnamed, intoFile, *frozen.shot, options.outputPath));
    if (surrounding.valid()) {
        Surroundings read = surrounding.get();
        frozen.windows = std::move(read.windows);
        frozen.pointer = read.pointer;
    }
    return endNow(chooseAndSave(frozen, options, &connection));
}

} // namespace

namespace CaptureTool {

int run(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::variant<CaptureOptions, QString> parsed = parseCaptureArguments(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        report(*problem);
        return badArguments;
    }
    const CaptureOptions& options = std::get<CaptureOptions>(parsed);
    // Checked before anything is grabbed, so that nobody selects an area for nothing.
    if (const std::optional<QString> problem = checkCaptureTarget(options.outputPath)) {
        report(*problem);
        return failed;
    }
    return capture(argv[0], options);
}

} // namespace CaptureTool
