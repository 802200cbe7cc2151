// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/ToolOutput.h"

#include <algorithm>

namespace {

void keep(QByteArray& line, QByteArrayList& completed, QByteArray& last) {
    if (!line.trimmed().isEmpty())
        last = line;
    completed.append(line);
    line.clear();
}

} // namespace

QByteArrayList ToolOutput::add(const QByteArray& bytes) {
    QByteArrayList completed;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        // A line past the limit is cut there; the rest of it, up to its line feed, is dropped.
        const qsizetype room = std::max<qsizetype>(lineLimit - partial.size(), 0);
        partial.append(bytes.constData() + from, std::min(stop - from, room));
        if (end < 0)
            break;
        keep(partial, completed, last);
        from = end + 1;
    }
    return completed;
}

QString ToolOutput::reason() const {
    const QByteArray& line = partial.trimmed().isEmpty() ? last : partial;
    QString text = QString::fromUtf8(line).simplified();
    const QString name = QStringLiteral("pixelmarque-screencapture : ");
    if (text.startsWith(name))
        text.remove(0, name.size());
    return text;
}
