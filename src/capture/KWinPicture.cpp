// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/KWinPicture.h"

#include <QColorSpace>

#include <algorithm>

namespace {

// Far beyond any layout of screens (16384 × 16384 at 4 bytes is 1 GiB), small enough that a
// stray answer cannot make the tool allocate without bound.
constexpr int maxSide = 16384;

QString badAnswer(const QString& why) {
    return QStringLiteral("KWin a répondu par une image inutilisable (%1).").arg(why);
}

// A missing key gives an invalid QVariant, whose conversion reports failure, so absent and
// non-numeric values are refused like zero and negative ones.
std::optional<int> positive(const QVariantMap& results, const char* key) {
    const QVariant value = results.value(QLatin1String(key));
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    // The limit is four times maxSide, 65536, because this also reads the stride, which counts
    // bytes at 4 per pixel; the caller holds width and height to maxSide itself. Testing the
    // 64-bit number first keeps the narrowing to int below from wrapping.
    if (!isNumber || number <= 0 || number > qlonglong(maxSide) * 4)
        return std::nullopt;
    return int(number);
}

// Each format here takes 4 bytes per pixel, which the stride check in readKWinLayout counts on: a
// format of another depth cannot simply be added.
bool isTakenFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

std::variant<KWinPixelLayout, QString> readKWinLayout(const QVariantMap& results) {
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw"))
        return badAnswer(QStringLiteral("type « %1 »")
                             .arg(results.value(QStringLiteral("type")).toString().left(40)));
    const std::optional<int> width = positive(results, "width");
    const std::optional<int> height = positive(results, "height");
    const std::optional<int> stride = positive(results, "stride");
    if (!width || !height || !stride || *width > maxSide || *height > maxSide)
        return badAnswer(QStringLiteral("dimensions"));
    bool isNumber = false;
    const uint format = results.value(QStringLiteral("format")).toUInt(&isNumber);
    KWinPixelLayout layout{*width, *height, *stride, QImage::Format(format), 1.0};
    if (!isNumber || format >= QImage::NImageFormats || !isTakenFormat(layout.format))
        return badAnswer(QStringLiteral("format %1").arg(format));
    // A row 1920 pixels wide needs at least 7680 bytes; a longer stride is accepted as padding.
    if (layout.stride < layout.width * 4)
        return badAnswer(QStringLiteral("pas de ligne"));
    // Unlike the other fields, a bad scale does not refuse the picture: missing, unreadable (read
    // as 0), NaN or outside 0.25 to 16, it becomes 1.0.
    const double scale = results.value(QStringLiteral("scale"), 1.0).toDouble();
    layout.scale = scale >= 0.25 && scale <= 16 ? scale : 1.0;
    return layout;
}

QRect opaqueBounds(const QImage& picture) {
    const QRect whole = picture.rect();
    if (!picture.hasAlphaChannel())
        return whole;
    // One layout for all the alpha formats, so that each pixel can be read as a QRgb whatever its
    // byte order was.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inside out, so the first opaque pixel sets all four; a right still at -1
    // after the loops means none was found.
    int left = argb.width(), right = -1, top = argb.height(), bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return whole;
    // Both corners are inclusive: opaque columns 10 to 109 make a width of 100.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::variant<QImage, QString> kwinPicture(const KWinPixelLayout& layout, const QByteArray& bytes,
                                          bool trimShadow) {
    // This must come before the view, which takes the buffer's length on trust: when KWin closes
    // the pipe early, fewer bytes arrive and the last rows would be read past their end.
    if (bytes.size() != layout.byteCount())
        return badAnswer(
            QStringLiteral("%1 octets reçus sur %2").arg(bytes.size()).arg(layout.byteCount()));
    // A view over the bytes first; the conversion makes the copy the picture keeps.
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), layout.width,
                      layout.height, layout.stride, layout.format);
    // The bounds are taken while the alpha is still there; the conversion to RGB32 drops it.
    const QRect kept = trimShadow ? opaqueBounds(view) : view.rect();
    // copy() gives the picture its own memory even when the format is already RGB32, so it does
    // not depend on `bytes` afterwards.
    QImage picture = view.copy(kept).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return QStringLiteral("mémoire insuffisante pour l'image de KWin.");
    // As every other grabber: the screen's pixels, untagged, taken as sRGB.
    picture.setColorSpace(QColorSpace());
    return picture;
}

// Names are compared whole and case-sensitively; an unlisted or empty one counts as failed, the
// only outcome for which the grabber sets an error message.
KWinRefusal classifyKWinError(const QString& errorName) {
    static const char* const unavailableNames[] = {
        "org.kde.KWin.ScreenShot2.Error.NoAuthorized", "org.freedesktop.DBus.Error.ServiceUnknown",
        "org.freedesktop.DBus.Error.UnknownMethod",    "org.freedesktop.DBus.Error.UnknownObject",
        "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.AccessDenied",
        "org.freedesktop.DBus.Error.NameHasNoOwner",
    };
    for (const char* name : unavailableNames) {
        if (errorName == QLatin1String(name))
            return KWinRefusal::unavailable;
    }
    if (errorName == QLatin1String("org.kde.KWin.ScreenShot2.Error.Cancelled"))
        return KWinRefusal::cancelled;
    return KWinRefusal::failed;
}
