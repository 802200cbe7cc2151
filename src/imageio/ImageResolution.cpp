// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageResolution.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>

// Qt's readers cannot say that a file has no resolution (they fill in a screen default), so the
// field is read here from the bytes themselves. Every length and offset comes from an untrusted
// file: each is checked against the end of the data before anything is read through it.

namespace {

constexpr double metresPerInch = 0.0254;
constexpr double centimetresPerInch = 2.54;

const QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArrayView jpegStart("\xFF\xD8", 2);
const QByteArrayView bmpSignature("BM", 2);
const QByteArrayView tiffBigEndian("MM\0*", 4);
const QByteArrayView tiffLittleEndian("II*\0", 4);
const QByteArrayView jfifId("JFIF\0", 5);
const QByteArrayView exifId("Exif\0\0", 6);

// Unsigned integers at offsets of a byte range. A read that would leave the range gives 0; the
// parsers check with fits() first, this only keeps a slip from reading past the end.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes, bool bigEndian = true)
        : data(bytes)
        , bigEndianFields(bigEndian) {}

    bool fits(qsizetype at, qsizetype count) const {
        return at >= 0 && count >= 0 && count <= data.size() && at <= data.size() - count;
    }
    quint8 u8(qsizetype at) const { return static_cast<quint8>(read(at, 1)); }
    quint16 u16(qsizetype at) const { return static_cast<quint16>(read(at, 2)); }
    quint32 u32(qsizetype at) const { return read(at, 4); }
    QByteArrayView sliced(qsizetype at, qsizetype count) const {
        return fits(at, count) ? data.sliced(at, count) : QByteArrayView();
    }

private:
    quint32 read(qsizetype at, int width) const {
        if (!fits(at, width))
            return 0;
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const qsizetype index = at + (bigEndianFields ? i : width - 1 - i);
            value = value << 8 | static_cast<quint8>(data[index]);
        }
        return value;
    }

    QByteArrayView data;
    bool bigEndianFields;
};

// Writers store whole dots per metre or per centimetre, so 144 dpi comes back as 5669 per metre,
// 143.9926 dpi. When the stored number is what a writer rounding (or truncating) a whole dpi
// would have stored, that whole dpi is the answer.
double wholeDpiIfStoredAsSuch(double perUnit, double unitsPerInch) {
    const double dpi = perUnit * unitsPerInch;
    const double whole = std::round(dpi);
    const double stored = whole / unitsPerInch;
    return std::round(stored) == perUnit || std::floor(stored) == perUnit ? whole : dpi;
}

std::optional<double> pngDpi(QByteArrayView bytes) {
    const ByteReader png(bytes);
    qsizetype at = pngSignature.size();
    while (png.fits(at, 8)) {
        const qsizetype length = png.u32(at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        // Resolution after the image data does not count, as for libpng.
        if (type == "IDAT" || type == "IEND" || !png.fits(at + 8, length + 4))
            break;
        // libpng drops an ancillary chunk whose CRC is wrong; so does this.
        const QByteArrayView typeAndData = png.sliced(at + 4, 4 + length);
        if (type == "pHYs" && length == 9 &&
            crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                  uInt(typeAndData.size())) == png.u32(at + 8 + length)) {
            // Unit 1 is the metre; 0 says the numbers are only an aspect ratio.
            if (png.u8(at + 16) != 1)
                return std::nullopt;
            // PNG allows at most 2^31 - 1; anything above reads as negative, hence unusable.
            const auto perMetre = static_cast<qint32>(png.u32(at + 8));
            return wholeDpiIfStoredAsSuch(perMetre, metresPerInch);
        }
        at += 8 + length + 4;
    }
    return std::nullopt;
}

std::optional<double> rationalAt(const ByteReader& tiff, quint16 type, qsizetype at) {
    constexpr quint16 rational = 5;
    constexpr quint16 signedRational = 10;
    if ((type != rational && type != signedRational) || !tiff.fits(at, 8) || tiff.u32(at + 4) == 0)
        return std::nullopt;
    const quint32 numerator = tiff.u32(at);
    const quint32 denominator = tiff.u32(at + 4);
    if (type == rational)
        return double(numerator) / double(denominator);
    return double(static_cast<qint32>(numerator)) / double(static_cast<qint32>(denominator));
}

// XResolution and ResolutionUnit of the first directory of a TIFF structure (a TIFF file, or the
// body of an EXIF block, whose offsets count from its own header).
std::optional<double> tiffDpi(QByteArrayView bytes) {
    constexpr quint16 xResolution = 0x011A;
    constexpr quint16 resolutionUnit = 0x0128;
    constexpr quint16 shortType = 3;
    const bool bigEndian = bytes.startsWith(tiffBigEndian);
    if (!bigEndian && !bytes.startsWith(tiffLittleEndian))
        return std::nullopt;
    const ByteReader tiff(bytes, bigEndian);
    const qsizetype directory = tiff.u32(4);
    if (!tiff.fits(directory, 2))
        return std::nullopt;
    std::optional<double> perUnit;
    quint16 unit = 2; // inches, when the tag is missing
    const int entries = tiff.u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        if (!tiff.fits(entry, 12))
            return std::nullopt;
        const quint16 tag = tiff.u16(entry);
        const quint16 type = tiff.u16(entry + 2);
        if (tiff.u32(entry + 4) == 0)
            continue;
        if (tag == xResolution)
            perUnit = rationalAt(tiff, type, tiff.u32(entry + 8));
        else if (tag == resolutionUnit && type == shortType)
            unit = tiff.u16(entry + 8);
    }
    if (!perUnit)
        return std::nullopt;
    if (unit == 2)
        return *perUnit;
    if (unit == 3)
        return wholeDpiIfStoredAsSuch(*perUnit, centimetresPerInch);
    return std::nullopt; // 1: no absolute unit
}

// The density of a JFIF APP0 payload when it states one in dots per inch or per centimetre.
std::optional<double> jfifDpi(QByteArrayView payload) {
    const ByteReader jfif(payload);
    if (!payload.startsWith(jfifId) || !jfif.fits(0, 14))
        return std::nullopt;
    const quint8 units = jfif.u8(7);
    const quint16 density = jfif.u16(8);
    if (units == 1)
        return density;
    if (units == 2)
        return wholeDpiIfStoredAsSuch(density, centimetresPerInch);
    return std::nullopt; // 0: aspect ratio only
}

std::optional<double> jpegDpi(QByteArrayView bytes) {
    const ByteReader jpeg(bytes);
    QByteArrayView exif;
    qsizetype at = jpegStart.size();
    while (jpeg.fits(at, 2) && jpeg.u8(at) == 0xFF) {
        while (jpeg.fits(at, 2) && jpeg.u8(at + 1) == 0xFF)
            ++at; // fill bytes before a marker
        const quint8 marker = jpeg.u8(at + 1);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            break; // the scan starts here (or the data is broken): no header follows
        const qsizetype length = jpeg.u16(at);
        if (length < 2 || !jpeg.fits(at, length))
            break;
        const QByteArrayView payload = jpeg.sliced(at + 2, length - 2);
        if (marker == 0xE0) {
            if (const auto dpi = jfifDpi(payload))
                return dpi;
        } else if (marker == 0xE1 && exif.isEmpty() && payload.startsWith(exifId)) {
            exif = payload.sliced(exifId.size());
        }
        at += length;
    }
    return exif.isEmpty() ? std::nullopt : tiffDpi(exif);
}

// BITMAPINFOHEADER and its later versions; the old OS/2 header has no resolution.
std::optional<double> bmpDpi(QByteArrayView bytes) {
    const ByteReader bmp(bytes, false);
    if (!bmp.fits(14, 28) || bmp.u32(14) < 40)
        return std::nullopt;
    const auto perMetre = static_cast<qint32>(bmp.u32(38));
    if (perMetre == 0)
        return std::nullopt;
    return wholeDpiIfStoredAsSuch(perMetre, metresPerInch);
}

} // namespace

quint32 pixelsPerMetre(double dpi) {
    return quint32(std::clamp(std::round(dpi / metresPerInch), 1.0, double(INT_MAX)));
}

std::optional<double> storedHorizontalDpi(QByteArrayView bytes) {
    if (bytes.startsWith(bmpSignature))
        return bmpDpi(bytes);
    if (bytes.startsWith(pngSignature))
        return pngDpi(bytes);
    if (bytes.startsWith(jpegStart))
        return jpegDpi(bytes);
    if (bytes.startsWith(tiffBigEndian) || bytes.startsWith(tiffLittleEndian))
        return tiffDpi(bytes);
    return std::nullopt;
}
