#pragma once

// The outside programs the image tests take their files and reference readings from.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace outside {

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

// Runs ImageMagick's convert with `arguments` and the output file last; the file's bytes.
inline QByteArray imageMagick(const QStringList& arguments, const QString& suffix) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out." + suffix);
    if (!run("convert", arguments + QStringList{path}))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace outside
