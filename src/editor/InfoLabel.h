// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QLabel>
#include <QStringList>

class QFontMetricsF;

// The bottom bar's information line, in small secondary text. When narrowed it gives way
// before any button does: the text goes on a second line (the bar has room for two), and only
// what does not fit there either is cut with an ellipsis, the whole text then in its tool tip.
// text() always holds the whole text.
class InfoLabel : public QLabel {
    Q_OBJECT

public:
    explicit InfoLabel(QWidget* parent = nullptr);

    // `text` laid out in at most two lines of `width`. Lines break at spaces after the em dash
    // (the image size stays whole) and never before a separator ("·", "—"); a second line too
    // long for `width` ends in an ellipsis.
    static QStringList lines(const QString& text, const QFontMetricsF& metrics, double width);

    // The lines shown at the current width, and whether they hold the whole text.
    QStringList shownLines() const;
    bool showsWholeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int twoLinesHeight() const;
};
