// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/InfoLabel.h"
#include "editor/ColorContrast.h"
#include "editor/ControlLook.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The bounds test comes first because callers pass the index after a space, which may equal the
// text's size.
bool startsWithSeparator(const QString& text, qsizetype at) {
    return at < text.size() && (text[at] == QChar(0x00B7) || text[at] == QChar(0x2014));
}

// Positions where a second line may begin: after a run of spaces past the first em dash.
QList<qsizetype> breakPoints(const QString& text) {
    QList<qsizetype> points;
    const qsizetype dash = text.indexOf(QChar(0x2014));
    // Without a dash the whole text is searched. "A — B · C" gives 4 and 8, the positions of B and
    // C; the space at 5 is passed over because the middle dot follows it.
    for (qsizetype i = dash < 0 ? 0 : dash + 1; i < text.size(); ++i) {
        // In a run of spaces only the last one counts, so the second line never starts with a
        // space.
        if (text[i] != QLatin1Char(' ') || (i + 1 < text.size() && text[i + 1] == ' '))
            continue;
        // A space at the very end gives no break, as the second line would be empty.
        if (!startsWithSeparator(text, i + 1) && i + 1 < text.size())
            points.append(i + 1);
    }
    return points;
}

} // namespace

InfoLabel::InfoLabel(QWidget* parent)
    : QLabel(parent) {
    setFont(ControlLook::smallFont(font()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QStringList InfoLabel::lines(const QString& text, const QFontMetricsF& metrics, double width) {
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QString first;
    QString rest = text;
    // Greedy fill: the last head that fits wins. Each head extends the one before, so the search
    // stops at the first that is too wide.
    for (const qsizetype point : breakPoints(text)) {
        const QString head = text.left(point).trimmed();
        if (metrics.horizontalAdvance(head) > width)
            break;
        first = head;
        rest = text.mid(point);
    }
    // No break point, or even the shortest head is too wide: a single line, cut at the right.
    if (first.isEmpty())
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    return {first, metrics.elidedText(rest, Qt::ElideRight, width)};
}

// Painting and the tool tip both get their lines here, so they agree on what is cut.
QStringList InfoLabel::shownLines() const {
    return lines(text(), QFontMetricsF(font()), contentsRect().width());
}

bool InfoLabel::showsWholeText() const {
    const QStringList shown = shownLines();
    // A single line differs from the text only when it was elided.
    if (shown.size() == 1)
        return shown.front() == text();
    // Joining the lines would not restore the text, since the spaces at the break are trimmed; the
    // two ends are compared instead, and a closing ellipsis counts as a cut.
    return text().startsWith(shown[0]) && text().endsWith(shown[1]) &&
           !shown[1].endsWith(QChar(0x2026));
}

int InfoLabel::twoLinesHeight() const {
    const QMargins margins = contentsMargins();
    return static_cast<int>(std::ceil(2 * QFontMetricsF(font()).lineSpacing())) + margins.top() +
           margins.bottom();
}

QSize InfoLabel::sizeHint() const {
    // The height is that of two lines even when one is shown, so wrapping does not change the
    // height asked for.
    return {QLabel::sizeHint().width(), twoLinesHeight()};
}

QSize InfoLabel::minimumSizeHint() const {
    // The zero width lets a layout narrow the label as far as it needs.
    return {0, twoLinesHeight()};
}

bool InfoLabel::event(QEvent* event) {
    // The tool tip is decided when asked for, at the width the label has then.
    if (event->type() == QEvent::ToolTip)
        setToolTip(showsWholeText() ? QString() : text());
    // The base class shows the tip, so it must be set before this call; an empty one shows
    // nothing.
    return QLabel::event(event);
}

void InfoLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ColorContrast::secondaryText(palette()));
    const QFontMetricsF metrics(font());
    const QStringList shown = shownLines();
    const QRectF area = contentsRect();
    const double lineHeight = metrics.lineSpacing();
    // Centres the block of lines vertically: in a height of 40 with lines of 15, one line starts
    // at 12.5 and two at 5.
    double top = area.top() + (area.height() - shown.size() * lineHeight) / 2;
    for (const QString& line : shown) {
        // drawText() at a point takes the baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(area.left(), top + metrics.ascent()), line);
        top += lineHeight;
    }
}
