// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OutputPicture.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

double scaleOf(const OutputPicture& output) {
    return double(output.pixels.width()) / output.logical.width();
}

// Where a logical rectangle falls in a picture of the layout from `origin` at `scale`; edges are
// rounded on their own so that neighbouring outputs meet without a gap or an overlap.
QRect placed(const QRect& logical, QPoint origin, double scale) {
    const auto at = [scale](int value) { return int(std::lround(value * scale)); };
    const QPoint topLeft(at(logical.left() - origin.x()), at(logical.top() - origin.y()));
    const QPoint end(at(logical.left() - origin.x() + logical.width()),
                     at(logical.top() - origin.y() + logical.height()));
    return {topLeft, end - QPoint(1, 1)};
}

QImage resized(const QImage& pixels, QSize size) {
    if (pixels.size() == size)
        return pixels;
    const bool whole = size.width() % pixels.width() == 0 && size.height() % pixels.height() == 0;
    return pixels.scaled(size, Qt::IgnoreAspectRatio,
                         whole ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace

QImage uprightOutput(const QImage& buffer, int transform, bool yInverted) {
    QImage image = yInverted ? buffer.mirrored(false, true) : buffer;
    if (transform < 0 || transform > 7)
        return image;
    // The compositor turned the picture anticlockwise to fill the buffer, then mirrored it for
    // the flipped transforms: undo the turn, then the mirror.
    if (const int quarterTurns = transform % 4; quarterTurns != 0)
        image = image.transformed(QTransform().rotate(90.0 * quarterTurns));
    return transform >= 4 ? image.mirrored(true, false) : image;
}

std::optional<ScreenShot> stitchOutputs(const std::vector<OutputPicture>& outputs) {
    std::vector<const OutputPicture*> usable;
    QRect layout;
    double scale = 0;
    for (const OutputPicture& output : outputs) {
        if (output.pixels.isNull() || output.logical.isEmpty())
            continue;
        usable.push_back(&output);
        layout |= output.logical;
        scale = std::max(scale, scaleOf(output));
    }
    if (usable.empty())
        return std::nullopt;
    ScreenShot shot;
    const QRect whole = placed(layout, layout.topLeft(), scale);
    shot.image = QImage(whole.size(), QImage::Format_RGB32);
    shot.image.fill(Qt::black);
    QPainter painter(&shot.image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const OutputPicture* output : usable) {
        const QRect rect = placed(output->logical, layout.topLeft(), scale);
        painter.drawImage(rect.topLeft(), resized(output->pixels, rect.size()));
        shot.screens.push_back(
            {output->name, rect, scale, shot.screens.empty(), scale / scaleOf(*output)});
    }
    painter.end();
    return shot;
}
