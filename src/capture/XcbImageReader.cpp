// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbImageReader.h"

#include <xcb/shm.h>

#include <QSysInfo>

#include <sys/mman.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

namespace {

// How the server lays out the root window's pixels, and the QImage format that matches.
struct PixelLayout {
    QImage::Format format = QImage::Format_Invalid;
    int bytesPerLine = 0;
};

xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id)
                return visuals.data;
        }
    }
    return nullptr;
}

QImage::Format formatOf(int bitsPerPixel, const xcb_visualtype_t& visual) {
    const auto masks = std::tuple(visual.red_mask, visual.green_mask, visual.blue_mask);
    if (bitsPerPixel == 32 && masks == std::tuple(0xff0000u, 0xff00u, 0xffu))
        return QImage::Format_RGB32;
    if (bitsPerPixel == 32 && masks == std::tuple(0x3ff00000u, 0xffc00u, 0x3ffu))
        return QImage::Format_RGB30;
    if (bitsPerPixel == 16 && masks == std::tuple(0xf800u, 0x7e0u, 0x1fu))
        return QImage::Format_RGB16;
    return QImage::Format_Invalid;
}

std::optional<PixelLayout> layoutOf(const XcbConnection& connection, int width,
                                    const DrawableFormat& drawable) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_visualtype_t* visual = findVisual(connection.defaultScreen(), drawable.visual);
    // Pixels are read as host-order words, which is the server's order only on a like machine.
    const bool sameOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                           (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!visual || !sameOrder)
        return std::nullopt;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        const xcb_format_t& format = *formats.data;
        if (format.depth != drawable.depth)
            continue;
        const int pad = format.scanline_pad;
        const int bits = (width * format.bits_per_pixel + pad - 1) / pad * pad;
        PixelLayout layout{formatOf(format.bits_per_pixel, *visual), bits / 8};
        if (layout.format == QImage::Format_Invalid)
            return std::nullopt;
        return layout;
    }
    return std::nullopt;
}

// Descriptors travel only over a local socket; sending one over TCP would break the connection.
bool localConnection(xcb_connection_t* connection) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                         &length) == 0 &&
           address.ss_family == AF_UNIX;
}

bool shmUsable(xcb_connection_t* connection) {
    if (!localConnection(connection))
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    // Segments passed as file descriptors came with version 1.2.
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= 2));
}

struct SegmentMapping {
    void* address = nullptr;
    std::size_t length = 0;
};

void unmapSegment(void* mapping) {
    auto* segment = static_cast<SegmentMapping*>(mapping);
    ::munmap(segment->address, segment->length);
    delete segment;
}

// The segment itself becomes the image: its pages, which the server has just filled, are
// entered into our page tables in one call. A copy would first have to fault in as many fresh
// pages of our own, which on virtual machines costs more than the server's copy did.
std::optional<QImage> mapSegment(int fd, off_t offset, std::size_t size, QSize imageSize,
                                 const PixelLayout& layout) {
    const std::size_t length = std::size_t(offset) + size;
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    return QImage(static_cast<uchar*>(address) + offset, imageSize.width(), imageSize.height(),
                  layout.bytesPerLine, layout.format, unmapSegment,
                  new SegmentMapping{address, length});
}

// The caller's file, or a memfd segment: passed to the server by descriptor, nothing is left
// behind in the System V namespace should we die, and it works wherever the socket can carry
// descriptors.
std::optional<QImage> readThroughShm(xcb_connection_t* connection, xcb_drawable_t drawable,
                                     const QRect& rect, const PixelLayout& layout,
                                     ShmFile* into) {
    const std::size_t size = std::size_t(layout.bytesPerLine) * std::size_t(rect.height());
    const off_t offset = into ? into->offset : 0;
    const int fd =
        into ? ::dup(into->fd) : ::memfd_create("pixelmarque-screencapture", MFD_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // xcb closes the descriptor it sends, so it gets a copy.
    const int sent = ::ftruncate(fd, offset + off_t(size)) == 0 ? ::dup(fd) : -1;
    if (sent < 0) {
        ::close(fd);
        return std::nullopt;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    XcbReply<xcb_generic_error_t> refused(
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, sent, 0)));
    XcbReply<xcb_shm_get_image_reply_t> reply;
    if (!refused)
        reply.reset(xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, drawable, int16_t(rect.x()), int16_t(rect.y()),
                              uint16_t(rect.width()), uint16_t(rect.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment, uint32_t(offset)),
            nullptr));
    if (!refused)
        xcb_shm_detach(connection, segment);
    std::optional<QImage> image;
    if (reply)
        image = mapSegment(fd, offset, size, rect.size(), layout);
    ::close(fd);
    if (into)
        into->filled = image ? image->constBits() : nullptr;
    return image;
}

void freeReply(void* reply) {
    std::free(reply);
}

std::optional<QImage> readThroughGetImage(xcb_connection_t* connection, xcb_drawable_t drawable,
                                          const QRect& rect, const PixelLayout& layout) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()),
                      int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return std::nullopt;
    if (qsizetype(xcb_get_image_data_length(reply)) <
        qsizetype(layout.bytesPerLine) * rect.height()) {
        std::free(reply);
        return std::nullopt;
    }
    return QImage(xcb_get_image_data(reply), rect.width(), rect.height(), layout.bytesPerLine,
                  layout.format, freeReply, reply);
}

// The server leaves the padding byte of 24-bit pixels as it pleases; RGB32 wants it opaque.
void makeOpaque(QImage& image) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

std::optional<QImage> readRootImage(const XcbConnection& connection, const QRect& rect,
                                    bool allowShm, QString& error, ShmFile* into) {
    const xcb_screen_t* screen = connection.defaultScreen();
    return readDrawableImage(connection, {screen->root, screen->root_depth, screen->root_visual},
                             rect, allowShm, error, into);
}

std::optional<QImage> readDrawableImage(const XcbConnection& connection,
                                        const DrawableFormat& drawable, const QRect& rect,
                                        bool allowShm, QString& error, ShmFile* into) {
    const std::optional<PixelLayout> layout = layoutOf(connection, rect.width(), drawable);
    if (!layout) {
        error = QStringLiteral("le format des pixels de l'écran n'est pas pris en charge.");
        return std::nullopt;
    }
    xcb_connection_t* c = connection.get();
    std::optional<QImage> image;
    if (allowShm && shmUsable(c))
        image = readThroughShm(c, drawable.id, rect, *layout, into);
    if (!image)
        image = readThroughGetImage(c, drawable.id, rect, *layout);
    if (!image || image->isNull()) {
        error = QStringLiteral("la lecture de l'écran a échoué.");
        return std::nullopt;
    }
    if (image->format() == QImage::Format_RGB32) {
        makeOpaque(*image);
    } else {
        image = image->convertToFormat(QImage::Format_RGB32);
        // The file holds the server's pixels, not these.
        if (into)
            into->filled = nullptr;
    }
    return image;
}
