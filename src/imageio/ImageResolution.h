// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>

#include <optional>

// The horizontal resolution an image file records for its first image, in dots per inch, read
// from the file's own bytes: the PNG pHYs chunk before the first IDAT; the JPEG JFIF density, or
// the EXIF XResolution when JFIF gives none; the XResolution of a TIFF file's first directory;
// a BMP's pixels per metre (0, which most writers store, meaning none).
// Nothing when the file records no resolution, records it without an absolute unit, the field is
// malformed, or the format keeps none. The value is returned as stored, also when zero or
// negative; judging it is the caller's business.
//
// Whole-number resolutions survive their trip through pixels per metre or per centimetre: a
// value that lies within the storage rounding of a whole dpi is returned as that whole dpi, so
// 144 dpi stored as 5669 pixels per metre reads back as 144, not 143.99.
std::optional<double> storedHorizontalDpi(QByteArrayView bytes);

// `dpi` as whole pixels per metre, the unit of PNG and BMP files, rounded as their readers expect
// to round it back; at least 1, at most 2^31 - 1.
quint32 pixelsPerMetre(double dpi);
