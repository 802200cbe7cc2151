// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>

class QColorSpace;

// The ICC profile an exported file carries so that its pixels keep meaning the colours they meant
// in the opened file. Nothing changes the pixels: the profile only says what they are.
struct EmbeddedProfile {
    QByteArray icc;  // the whole profile; empty for none
    QByteArray name; // PNG's name for it: 1 to 79 printable Latin-1 characters, single spaces

    bool isEmpty() const { return icc.isEmpty(); }
};

// Every reader built on libpng drops a larger profile, and JPEG holds at most 255 × 65519 bytes.
inline constexpr qsizetype maxEmbeddedProfileBytes = 8'000'000;

// The profile for pixels in `space`, or none when the pixels are sRGB or untagged (screenshots,
// which every reader takes as sRGB anyway), when the profile is not one for RGB data (our files
// are RGB), or when it is malformed or larger than maxEmbeddedProfileBytes.
EmbeddedProfile embeddedProfile(const QColorSpace& space);
