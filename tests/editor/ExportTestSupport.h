// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Points HOME, the configuration folder and the runtime folder into `home`, with a Desktop and
// a private runtime folder, so exports never touch the real ones.
inline void useSandboxHome(const QTemporaryDir& home) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What an outside reader says about a file: ImageMagick's identify with a format string.
inline QString identify(const QString& path, const char* format) {
    QProcess process;
    process.start(QStringLiteral("identify"),
                  {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                   QStringLiteral("-format"), QString::fromLatin1(format), path});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The horizontal resolution an outside reader finds, rounded to whole dots per inch.
inline int dpi(const QString& path) {
    const QString value = identify(path, "%x").section(QLatin1Char(' '), 0, 0);
    return qRound(value.toDouble());
}

inline QString writeTemp(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// An editor over a white 200 × 100 image at 2 pixels per point with one highlight, shown.
inline std::unique_ptr<EditorWindowController> annotatedEditor(int* closes) {
    auto editor = newEditor(200, 100, 2);
    editor->onClose = [closes](EditorWindowController*) { ++*closes; };
    EditState state = editor->canvas()->state();
    state.items.push_back(HighlightAnnotation{QRectF(0, 0, 100, 100)}); // the left half
    editor->canvas()->setState(state);
    showEditor(*editor);
    return editor;
}
