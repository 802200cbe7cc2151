// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/LoadFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// A name may hold line breaks and other control characters; shown as they are, they would
// break the one-line-per-file layout.
QString printable(QString name) {
    std::replace_if(
        name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; },
        QChar::ReplacementCharacter);
    return name;
}

QString homeShortened(const QString& path) {
    const QString home = QDir::homePath();
    if (home.size() > 1 && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

// What the line calls the file: its name alone while that tells it from the others.
QString shownName(const QString& path, const std::vector<LoadFailure>& all) {
    const QString name = QFileInfo(path).fileName();
    const auto sameName = [&](const LoadFailure& other) {
        return other.path != path && QFileInfo(other.path).fileName() == name;
    };
    if (name.isEmpty() || std::any_of(all.begin(), all.end(), sameName))
        return printable(homeShortened(path));
    return printable(name);
}

} // namespace

QString loadFailureMessage(const std::vector<LoadFailure>& failures) {
    QString message = QStringLiteral("Impossible de lire l'image.");
    QStringList lines;
    for (const LoadFailure& failure : failures) {
        const QString line = QStringLiteral("«\u00a0") + shownName(failure.path, failures) +
                             QStringLiteral("\u00a0»\u00a0: ") + failure.reason + u'.';
        // The same file named twice in one request is told once.
        if (!lines.contains(line))
            lines.append(line);
    }
    for (const QString& line : lines)
        message += u'\n' + line;
    return message;
}
