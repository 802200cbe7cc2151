// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// A short white text on a dark rounded plate, readable on light and dark screens alike, sized
// for a screen's device pixel ratio. Fonts are per thread in Qt: make one on the thread that
// paints with it.
class OverlayLabel {
public:
    explicit OverlayLabel(double devicePixelRatio);

    QSize size(const QString& text) const;
    void paint(QPainter& painter, const QRect& rect, const QString& text) const;
    // The plate alone on a transparent image, to be drawn later, on any thread.
    QImage image(const QString& text) const;

private:
    QFont font;
    double scale;
};
