// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <variant>

// What KWin's screenshot service (org.kde.KWin.ScreenShot2) says about the raw pixels it writes
// into the pipe it was handed: their size, row stride, QImage format and the scale of the
// screen they were taken on.
struct KWinPixelLayout {
    int width = 0;
    int height = 0;
    int stride = 0;
    QImage::Format format = QImage::Format_Invalid;
    double scale = 1.0;

    std::int64_t byteCount() const { return std::int64_t(stride) * height; }
};

// Reads the layout from the reply's results. Only the formats KWin writes (32-bit ones) are
// taken, in bounds no screen layout reaches, with a stride that holds a row: the numbers come
// from another process. Returns the layout, or a one-line French message.
std::variant<KWinPixelLayout, QString> readKWinLayout(const QVariantMap& results);

// The picture (Format_RGB32, untagged) made of `bytes`, which must be exactly what the layout
// says, cut to `opaqueBounds` when `trimShadow`; or a one-line French message.
std::variant<QImage, QString> kwinPicture(const KWinPixelLayout& layout, const QByteArray& bytes,
                                          bool trimShadow);

// The part of a window's picture that is the window: KWin draws the window with its shadow,
// whose pixels are all translucent, so the window is the bounding rectangle of the opaque ones.
// The whole picture when it has no alpha channel or no opaque pixel.
QRect opaqueBounds(const QImage& picture);

// How the tool takes an error KWin's service answers with.
enum class KWinRefusal {
    unavailable, // no such service or method, or not allowed to us: the portal may still be
    cancelled,   // the user ended the picking: no picture, nothing to report
    failed,      // anything else: reported
};
KWinRefusal classifyKWinError(const QString& errorName);
