// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/JpegEncoder.h"

#include "imageio/ImageOpacity.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <jpeglib.h>

namespace {

// Everything libjpeg touches, outside the function that calls setjmp, so nothing it reads after
// a longjmp is an indeterminate local.
struct JpegJob {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf failure;
    unsigned char* buffer = nullptr; // malloc'ed by jpeg_mem_dest
    unsigned long size = 0;
};

// libjpeg's default would print and exit the process.
[[noreturn]] void leaveOnError(j_common_ptr cinfo) {
    std::longjmp(static_cast<JpegJob*>(cinfo->client_data)->failure, 1);
}

void ignoreMessage(j_common_ptr) {}

// QRgb pixels as they lie in memory, the unused byte skipped by libjpeg itself.
constexpr J_COLOR_SPACE rgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The most profile bytes APP2 markers hold: 255 of them, each of 65519 bytes after its tag and
// numbering. libjpeg would number a 256th marker 0.
constexpr qsizetype maxProfileBytes = 255 * 65519;

// A libjpeg error leaves this function by longjmp, so it holds no object with a destructor.
bool compress(JpegJob& job, const QImage& image, UINT16 density, int quality,
              const QByteArray& profile) {
    if (setjmp(job.failure))
        return false;
    jpeg_create_compress(&job.cinfo);
    jpeg_mem_dest(&job.cinfo, &job.buffer, &job.size);
    job.cinfo.image_width = JDIMENSION(image.width());
    job.cinfo.image_height = JDIMENSION(image.height());
    job.cinfo.input_components = 4;
    job.cinfo.in_color_space = rgb32Layout;
    jpeg_set_defaults(&job.cinfo);
    jpeg_set_quality(&job.cinfo, quality, TRUE);
    job.cinfo.write_JFIF_header = TRUE;
    job.cinfo.density_unit = 1; // dots per inch
    job.cinfo.X_density = density;
    job.cinfo.Y_density = density;
    jpeg_start_compress(&job.cinfo, TRUE);
    // Split into markers as ICC.1 Annex B tells, right after the JFIF header.
    if (!profile.isEmpty() && profile.size() <= maxProfileBytes)
        jpeg_write_icc_profile(&job.cinfo, reinterpret_cast<const JOCTET*>(profile.constData()),
                               unsigned(profile.size()));
    while (job.cinfo.next_scanline < job.cinfo.image_height) {
        JSAMPROW rows[16];
        const int count = std::min<int>(16, int(job.cinfo.image_height - job.cinfo.next_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(image.constScanLine(int(job.cinfo.next_scanline) + i));
        jpeg_write_scanlines(&job.cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&job.cinfo);
    return true;
}

// JPEG has no alpha. Over white, a transparent area looks as it did on the light background
// the user most likely saw it on, rather than turning black.
QImage opaqueRgb32(const QImage& image) {
    const QImage::Format format = image.format();
    const bool argb32 =
        format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
    // Opaque ARGB pixels lie in memory exactly as RGB32 ones; libjpeg skips the alpha byte.
    if (format == QImage::Format_RGB32 || (argb32 && isOpaque(image)))
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_RGB32);
    if (premultiplied.isNull() || out.isNull())
        return {};
    for (int y = 0; y < out.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Premultiplied colour plus white times (1 - alpha), exact in integers.
            const QRgb p = from[x];
            const int white = 255 - qAlpha(p);
            to[x] = qRgb(std::min(255, qRed(p) + white), std::min(255, qGreen(p) + white),
                         std::min(255, qBlue(p) + white));
        }
    }
    return out;
}

} // namespace

namespace JpegEncoder {

std::optional<QByteArray> encode(const QImage& source, double dpi, int quality,
                                 const EmbeddedProfile& profile) {
    if (source.isNull() || !std::isfinite(dpi) || dpi <= 0)
        return std::nullopt;
    try {
        const QImage image = opaqueRgb32(source);
        if (image.isNull())
            return std::nullopt;
        JpegJob job{};
        job.cinfo.err = jpeg_std_error(&job.errors);
        job.errors.error_exit = leaveOnError;
        job.errors.output_message = ignoreMessage;
        job.cinfo.client_data = &job;
        const auto density = UINT16(std::clamp(std::round(dpi), 1.0, 65535.0));
        const bool written = compress(job, image, density, quality, profile.icc);
        jpeg_destroy_compress(&job.cinfo);
        std::optional<QByteArray> result;
        try {
            if (written)
                result = QByteArray(reinterpret_cast<const char*>(job.buffer), qsizetype(job.size));
        } catch (const std::exception&) {
        }
        std::free(job.buffer);
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace JpegEncoder
