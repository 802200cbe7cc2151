// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// ICC profiles for the colour tests, and the profile an outside reader finds in a file.

#include <QByteArray>
#include <QColorSpace>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <optional>

namespace icc {

// Qt's Display P3 profile with another creator in its header. Qt takes it for Display P3 all the
// same, but a profile Qt made up again from the colour space would not be these bytes.
inline QByteArray markedDisplayP3() {
    QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    profile.replace(80, 4, "PMQT");
    return profile;
}

// `profile` followed by zeros up to `size` bytes, its header stating the new size: as valid as
// before, only larger.
inline QByteArray grown(QByteArray profile, qsizetype size) {
    profile.append(QByteArray(size - profile.size(), '\0'));
    qToBigEndian(quint32(size), profile.data());
    return profile;
}

// `profile` with `padding` zeros after it that its header does not count, as some JPEG writers
// leave them.
inline QByteArray padded(const QByteArray& profile, qsizetype padding) {
    return profile + QByteArray(padding, '\0');
}

// A minimal grey display profile (white point, a gamma 2.2 curve, a description). Qt 6.4 accepts
// it as a colour space, which then holds no RGB profile.
inline QByteArray greyProfile() {
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const QByteArray d50 = u32(0xF6D6) + u32(0x10000) + u32(0xD32D);
    QByteArray description = "desc" + u32(0) + u32(5) + QByteArray("Grey\0", 5);
    description += QByteArray(4 + 4 + 2 + 1 + 67, '\0');
    description += QByteArray((4 - description.size() % 4) % 4, '\0');
    const QByteArray whitePoint = "XYZ " + u32(0) + d50;
    const QByteArray curve = "curv" + u32(0) + u32(1) + QByteArray("\x02\x33\0\0", 4);
    const QByteArray tags[][2] = {{"desc", description}, {"wtpt", whitePoint}, {"kTRC", curve}};
    QByteArray table = u32(3), data;
    quint32 offset = 128 + 4 + 3 * 12;
    for (const auto& [signature, body] : tags) {
        table += signature + u32(offset) + u32(quint32(body.size()));
        data += body;
        offset += quint32(body.size());
    }
    QByteArray header = u32(offset) + u32(0) + u32(0x02100000) + "mntrGRAYXYZ ";
    header += QByteArray(12, '\0') + "acsp" + QByteArray(24, '\0') + u32(0) + d50;
    header += QByteArray(128 - header.size(), '\0');
    return header + table + data;
}

// The ICC profile exiftool finds in a file, empty when there is none; nothing when exiftool
// cannot run.
inline std::optional<QByteArray> profileIn(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-b"), QStringLiteral("-icc_profile"), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace icc
