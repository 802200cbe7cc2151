// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/JpegDecoder.h"

#include "imageio/DecodeLimits.h"

#include <QColorSpace>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs; the warning codes.
#include <jerror.h>

namespace {

// Everything libjpeg touches, outside the function that calls setjmp, so nothing it reads after
// a longjmp is an indeterminate local and no destructor is skipped.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf failure;
    QImage image;
    JOCTET* profile = nullptr; // malloc'ed by jpeg_read_icc_profile
    unsigned int profileSize = 0;
};

[[noreturn]] void leave(j_common_ptr cinfo) {
    std::longjmp(static_cast<JpegJob*>(cinfo->client_data)->failure, 1);
}

// Level -1 is a warning about the data, higher levels are traces. libjpeg goes on after these
// two with grey in place of what is missing: the file, or the data before a marker, ended
// before the image was complete. Any other warning (stray bytes before a marker, for one)
// leaves an image decoded from all of its data.
void onMessage(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level == -1 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        leave(cinfo);
}

void ignoreOutput(j_common_ptr) {}

// QRgb pixels as they lie in memory. The variants with alpha, unlike the X ones, promise 0xff
// in the fourth byte, which RGB32 requires.
constexpr J_COLOR_SPACE rgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// CMYK as Adobe stores it, inverted, converted as Qt's reader does.
void cmykToRgb32(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(row);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* cmyk = row + 4 * x;
            const int k = cmyk[3];
            out[x] = qRgb(k * cmyk[0] / 255, k * cmyk[1] / 255, k * cmyk[2] / 255);
        }
    }
}

// The JFIF density as Qt's reader records it: in dots per inch (1) or per centimetre (2).
void recordDensity(const jpeg_decompress_struct& cinfo, QImage& image) {
    if (cinfo.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * cinfo.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * cinfo.Y_density / 2.54));
    } else if (cinfo.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * cinfo.X_density));
        image.setDotsPerMeterY(int(100. * cinfo.Y_density));
    }
}

// A libjpeg error or a cut leaves this function by longjmp, so it holds no object with a
// destructor.
bool decompress(JpegJob& job, QByteArrayView bytes) {
    if (setjmp(job.failure))
        return false;
    jpeg_create_decompress(&job.cinfo);
    jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&job.cinfo, JPEG_APP0 + 2, 0xFFFF); // ICC profile chunks
    if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // A JPEG's sides are 16-bit numbers.
    if (!isDecodableSize(QSize(int(job.cinfo.image_width), int(job.cinfo.image_height))))
        return false;
    jpeg_read_icc_profile(&job.cinfo, &job.profile, &job.profileSize);
    const J_COLOR_SPACE stored = job.cinfo.jpeg_color_space;
    const bool cmyk = stored == JCS_CMYK || stored == JCS_YCCK;
    job.cinfo.out_color_space = cmyk ? JCS_CMYK : rgb32Layout;
    job.image =
        QImage(int(job.cinfo.image_width), int(job.cinfo.image_height), QImage::Format_RGB32);
    if (job.image.isNull())
        return false;
    recordDensity(job.cinfo, job.image);
    jpeg_start_decompress(&job.cinfo);
    if (job.cinfo.output_components != 4 || job.cinfo.output_width != job.cinfo.image_width ||
        job.cinfo.output_height != job.cinfo.image_height)
        return false;
    uchar* const pixels = job.image.bits();
    const qsizetype stride = job.image.bytesPerLine();
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = job.cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, job.cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + stride * qsizetype(first + i);
        jpeg_read_scanlines(&job.cinfo, rows, count);
    }
    // Reads on to the end marker, where a file cut after the last row still ends early.
    jpeg_finish_decompress(&job.cinfo);
    if (cmyk)
        cmykToRgb32(job.image);
    return true;
}

} // namespace

namespace JpegDecoder {

QImage decode(QByteArrayView bytes) {
    JpegJob job{};
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = leave;
    job.errors.emit_message = onMessage;
    job.errors.output_message = ignoreOutput;
    job.cinfo.client_data = &job;
    bool decoded = false;
    try {
        decoded = decompress(job, bytes);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    jpeg_destroy_decompress(&job.cinfo);
    if (decoded && job.profile) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(job.profile), qsizetype(job.profileSize)));
        if (space.isValid())
            job.image.setColorSpace(space);
    }
    std::free(job.profile);
    return decoded ? std::move(job.image) : QImage();
}

} // namespace JpegDecoder
