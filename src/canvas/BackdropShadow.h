// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// The soft shadow under the image: black at half opacity, blurred by 12 points and dropped 2
// points. It is computed once per image size and drawn as four strips around the image (which
// covers the rest), so a paint costs little more than the strips' area.
class BackdropShadow {
public:
    // Draws the shadow around `imageRect` (widget coordinates, whole pixels).
    void paint(QPainter& painter, const QRect& imageRect);

private:
    QImage shadow; // the image's size extended by the padding on every side
    QSize shadowFor;
};
