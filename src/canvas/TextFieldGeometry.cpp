// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/TextFieldGeometry.h"

#include <algorithm>
#include <cmath>

namespace TextFieldGeometry {

// Computes the label field's frame and strips the blanks around its text. A label at (70, 30) with
// content of 50 by 17.4 gets a frame at (68, 30), 74 wide and 20 high. Content narrower than 36
// gets the minimum width of 60.
QRectF frame(QPointF labelOrigin, QSizeF content) {
    return {labelOrigin.x() - leftInset, labelOrigin.y(),
            std::max(minimumWidth, content.width() + spareWidth),
            std::ceil(content.height()) + extraHeight};
}

namespace {

// The tab is tested by itself because Unicode classes it as a control character, not as a space
// separator.
bool isTrimmed(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    // Stopping at `begin` makes text of nothing but blanks come out empty.
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace TextFieldGeometry
