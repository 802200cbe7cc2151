// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/LibpngDecoder.h"

#include "imageio/DecodeLimits.h"
#include "imageio/Premultiply.h"

#include <QColorSpace>
#include <QPointF>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

// Everything the reading touches, outside the function that calls setjmp, so nothing it reads
// after a longjmp is an indeterminate local and no destructor is skipped.
struct PngJob {
    QByteArrayView bytes;
    qsizetype at = 0;
    bool readingEnd = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    bool transparent = false;
    QColorSpace colourSpace;
    QImage image;
    std::vector<png_bytep> rows;
};

// libpng leaves this by longjmp through png_error, so it holds no object with a destructor.
void readBytes(png_structp png, png_bytep out, size_t length) {
    auto& job = *static_cast<PngJob*>(png_get_io_ptr(png));
    const auto left = size_t(job.bytes.size() - job.at);
    // Qt's reader makes up the end chunk's checksum where a writer left it out, and such files
    // keep opening.
    if (job.readingEnd && length == 4 && left < 4) {
        static constexpr png_byte endChecksum[] = {0xAE, 0x42, 0x60, 0x82};
        std::memcpy(out, endChecksum, sizeof endChecksum);
        job.at = job.bytes.size();
        return;
    }
    if (length > left)
        png_error(png, "the file ends before the image does");
    std::memcpy(out, job.bytes.data() + job.at, length);
    job.at += qsizetype(length);
}

// libpng's default prints them.
void ignoreWarning(png_structp, png_const_charp) {}

// Whether some pixel can be less than opaque: an alpha channel, a palette entry that tRNS makes
// translucent, or a colour key that samples of this depth can equal. A key out of range matches
// nothing, as pypng reads it; libpng would compare its low bits only.
bool canBeTransparent(png_structp png, png_infop info, int colourType, int depth) {
    if (colourType & PNG_COLOR_MASK_ALPHA)
        return true;
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    if (!png_get_tRNS(png, info, &alphas, &count, &key))
        return false;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        return alphas && std::any_of(alphas, alphas + count, [](png_byte a) { return a < 255; });
    const int top = (1 << depth) - 1;
    if (!key)
        return false;
    if (colourType == PNG_COLOR_TYPE_GRAY)
        return key->gray <= top;
    return key->red <= top && key->green <= top && key->blue <= top;
}

// What Qt's reader records: an ICC profile it can parse, else sRGB, else the file's gamma with
// its chromaticities (sRGB's when it has none). Recorded, never applied to the pixels. Asked
// through png_get_valid, which, unlike the getters, says no for every colour chunk once one of
// them is inconsistent with the others.
QColorSpace colourSpace(png_structp png, png_infop info) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_valid(png, info, PNG_INFO_iCCP) &&
        png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
        QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileSize)));
        if (space.isValid()) {
            if (space.description().isEmpty())
                space.setDescription(QString::fromLatin1(name));
            return space;
        }
    }
    int intent = -1;
    if (png_get_valid(png, info, PNG_INFO_sRGB) && png_get_sRGB(png, info, &intent) &&
        intent >= 0 && intent <= 3)
        return QColorSpace::SRgb;
    double fileGamma = 0;
    if (!png_get_valid(png, info, PNG_INFO_gAMA) || !png_get_gAMA(png, info, &fileGamma) ||
        !(float(fileGamma) > 0))
        return {};
    const float gamma = 1.0f / float(fileGamma);
    double white[2], red[2], green[2], blue[2];
    if (png_get_valid(png, info, PNG_INFO_cHRM) &&
        png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1],
                     &blue[0], &blue[1])) {
        const QColorSpace space(QPointF(white[0], white[1]), QPointF(red[0], red[1]),
                                QPointF(green[0], green[1]), QPointF(blue[0], blue[1]),
                                QColorSpace::TransferFunction::Gamma, gamma);
        if (space.isValid())
            return space;
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
}

// Checks the size, asks libpng for rows of QRgb pixels (8-bit samples, grey and palette expanded
// to RGB, the fourth byte alpha, tRNS included, or 0xff) and allocates them. libpng may leave
// this by longjmp: no object with a destructor lives here.
bool prepare(PngJob& job) {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colourType, nullptr, nullptr,
                 nullptr);
    // libpng has refused sides over a million pixels, so both fit an int.
    if (!isDecodableSize(QSize(int(width), int(height))))
        return false;
    job.transparent = canBeTransparent(job.png, job.info, colourType, depth);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(job.png);
    else if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(job.png);
    if (job.transparent && !(colourType & PNG_COLOR_MASK_ALPHA))
        png_set_tRNS_to_alpha(job.png);
    if (depth == 16)
        png_set_scale_16(job.png); // rounds to the nearest
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(job.png);
    if (littleEndian)
        png_set_bgr(job.png);
    else
        png_set_swap_alpha(job.png);
    // Ignored where there is alpha.
    png_set_filler(job.png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    if (png_get_rowbytes(job.png, job.info) != 4 * size_t(width) ||
        png_get_bit_depth(job.png, job.info) != 8)
        return false;
    job.image = QImage(int(width), int(height),
                       job.transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (job.image.isNull())
        return false;
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = job.image.scanLine(int(y));
    return true;
}

// The first image, and the chunks after it up to IEND, as Qt's reader reads them.
bool read(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_read_fn(job.png, &job, readBytes);
    // As Qt's reader: files whose deflate streams claim a smaller window than they use open.
    png_set_option(job.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_read_info(job.png, job.info);
    // Before any transformation is set, as Qt's reader does.
    job.colourSpace = colourSpace(job.png, job.info);
    if (!prepare(job))
        return false;
    png_read_image(job.png, job.rows.data());
    job.readingEnd = true;
    png_read_end(job.png, job.endInfo);
    return true;
}

} // namespace

namespace LibpngDecoder {

QImage decode(QByteArrayView bytes) {
    PngJob job;
    job.bytes = bytes;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!job.png)
        return {};
    bool decoded = false;
    try {
        job.info = png_create_info_struct(job.png);
        job.endInfo = png_create_info_struct(job.png);
        decoded = job.info && job.endInfo && read(job);
        if (decoded) {
            job.image.setColorSpace(job.colourSpace);
            // Zero, for no density in metres, leaves QImage's default, as with Qt's reader.
            job.image.setDotsPerMeterX(int(png_get_x_pixels_per_meter(job.png, job.info)));
            job.image.setDotsPerMeterY(int(png_get_y_pixels_per_meter(job.png, job.info)));
        }
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    png_destroy_read_struct(&job.png, &job.info, &job.endInfo);
    if (!decoded)
        return {};
    if (job.transparent)
        premultiplyInPlace(job.image);
    return std::move(job.image);
}

} // namespace LibpngDecoder
