// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/EmbeddedProfile.h"

#include <QColorSpace>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <new>

namespace {

constexpr qsizetype headerBytes = 128;
constexpr qsizetype maxNameBytes = 79;

// PNG keywords allow Latin-1 letters and single inner spaces only; anything else is left out,
// and a description with nothing left gets a plain name.
QByteArray pngName(const QString& description) {
    QByteArray name;
    for (const QChar c : description) {
        const char16_t u = c.unicode();
        if (c.isSpace()) {
            if (!name.isEmpty() && !name.endsWith(' '))
                name += ' ';
        } else if ((u > 0x20 && u < 0x7f) || (u >= 0xa1 && u <= 0xff)) {
            name += char(u);
        }
        if (name.size() == maxNameBytes)
            break;
    }
    while (name.endsWith(' '))
        name.chop(1);
    return name.isEmpty() ? QByteArrayLiteral("ICC profile") : name;
}

// The profile as long as its header says, without any bytes a JPEG writer padded it with (Qt
// keeps those); empty when the header is not that of a profile of RGB data.
QByteArray rgbProfile(QByteArray icc) {
    if (icc.size() < headerBytes || icc.mid(16, 4) != "RGB " || icc.mid(36, 4) != "acsp")
        return {};
    const quint32 stated = qFromBigEndian<quint32>(icc.constData());
    if (stated < headerBytes || stated > quint32(std::min(icc.size(), maxEmbeddedProfileBytes)))
        return {};
    icc.truncate(qsizetype(stated));
    return icc;
}

// sRGB as PNG writers state it for readers that ignore the sRGB chunk (gamma 1 / 0.45455 with
// sRGB's chromaticities, which ImageMagick writes into every file) is sRGB too.
bool isSRgb(const QColorSpace& space) {
    static const QColorSpace statedAsGamma(QColorSpace::Primaries::SRgb,
                                           QColorSpace::TransferFunction::Gamma, 2.2f);
    return space == QColorSpace::SRgb || space == statedAsGamma;
}

} // namespace

// A space made from a profile gives back that profile's own bytes, so a file opened with one
// leaves with the very same profile. A space Qt made up from a PNG's other gAMA and cHRM chunks
// gets a profile Qt writes for it, which JPEG can carry as well as PNG.
EmbeddedProfile embeddedProfile(const QColorSpace& space) {
    if (!space.isValid() || isSRgb(space))
        return {};
    // Without memory for a copy, the file goes out untagged rather than not at all.
    try {
        QByteArray icc = rgbProfile(space.iccProfile());
        if (icc.isEmpty())
            return {};
        return {std::move(icc), pngName(space.description())};
    } catch (const std::bad_alloc&) {
        return {};
    }
}
