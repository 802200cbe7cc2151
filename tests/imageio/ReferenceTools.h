// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// What the image tests take their files and reference readings from: outside programs, and Qt's
// reader, which the loader used for every format before it had decoders of its own.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace reference {

// Runs `program` to its end with `input` on its standard input; its standard output, or nothing
// when it cannot start, crashes or exits with an error.
inline std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                     const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(20000))
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs ImageMagick's convert with `arguments` and the output file last; the file's bytes.
inline QByteArray imageMagick(const QStringList& arguments, const QString& suffix) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out." + suffix);
    return run("convert", arguments + QStringList{path}) ? fileBytes(path) : QByteArray();
}

// Qt's writer at its default settings (for PNG, libpng's default level and filters): the file's
// bytes, empty where it fails.
inline QByteArray qtWrite(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? buffer.data() : QByteArray();
}

// Qt's reader on `bytes`, the stored pixels as they are (no EXIF rotation), in the format it
// chooses; a null image where it fails.
inline QImage qtRead(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace reference
