// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/SaveName.h"

namespace {

struct Split {
    QString folders; // up to and with the last slash
    QString file;
};

Split split(const QString& name) {
    const qsizetype slash = name.lastIndexOf(u'/');
    return {name.left(slash + 1), name.mid(slash + 1)};
}

// Where the extension's dot is in a file name, or -1. Leading dots hide a file; they start no
// extension.
qsizetype extensionDot(const QString& file) {
    qsizetype leading = 0;
    while (leading < file.size() && file[leading] == u'.')
        ++leading;
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot >= leading ? dot : -1;
}

bool isFileName(const QString& file) {
    return !file.isEmpty() && file != QLatin1String(".") && file != QLatin1String("..");
}

} // namespace

QString extensionOf(const QString& name) {
    const QString file = split(name).file;
    const qsizetype dot = isFileName(file) ? extensionDot(file) : -1;
    return dot < 0 ? QString() : file.mid(dot + 1);
}

QString withExtension(const QString& name, const QString& extension) {
    Split parts = split(name);
    if (!isFileName(parts.file))
        return name;
    const qsizetype dot = extensionDot(parts.file);
    if (dot >= 0)
        parts.file.truncate(dot);
    return parts.folders + parts.file + u'.' + extension;
}

QString nameForFormat(const QString& name, ImageEncoder::ImageType type) {
    const QString extension = extensionOf(name).toLower();
    if (type == ImageEncoder::ImageType::jpeg) {
        if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
            return name;
        return withExtension(name, QStringLiteral("jpg"));
    }
    return extension == QLatin1String("png") ? name : withExtension(name, QStringLiteral("png"));
}
