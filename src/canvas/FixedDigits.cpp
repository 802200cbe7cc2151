// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/FixedDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace FixedDigits {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Calls `run(piece, isDigit)` for each digit alone and for each stretch of other characters,
// which stay together so that they are shaped as the font means them to be.
template <typename Run> void forEachPiece(const QString& text, Run run) {
    qsizetype start = 0;
    while (start < text.size()) {
        if (isDigit(text[start])) {
            run(text.mid(start, 1), true);
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !isDigit(text[end]))
            ++end;
        run(text.mid(start, end - start), false);
        start = end;
    }
}

} // namespace

double digitCell(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

double width(const QString& text, const QFontMetricsF& metrics) {
    const double cell = digitCell(metrics);
    double total = 0;
    forEachPiece(text, [&](const QString& piece, bool digit) {
        total += digit ? cell : metrics.horizontalAdvance(piece);
    });
    return total;
}

void draw(QPainter& painter, QPointF baseline, const QString& text, const QFontMetricsF& metrics) {
    const double cell = digitCell(metrics);
    double x = baseline.x();
    forEachPiece(text, [&](const QString& piece, bool digit) {
        const double advance = metrics.horizontalAdvance(piece);
        const double offset = digit ? (cell - advance) / 2 : 0;
        painter.drawText(QPointF(x + offset, baseline.y()), piece);
        x += digit ? cell : advance;
    });
}

} // namespace FixedDigits
