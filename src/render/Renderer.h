// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/Annotation.h"
#include "model/EditState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// Stateless drawing, flattening, blurring and cropping of edit states. Every geometry
// argument is in image coordinates (pixels, origin lower-left, y up).
namespace Renderer {

// The opaque yellow of highlights, sRGB (1.0, 0.92, 0.12).
QColor highlightColor();

// What a label's glyphs are filled with.
struct TextAttributes {
    QFont font;      // the bold system font at a reference pixel size, scaled to `size` when drawn
    double size = 0; // em size in the units of the target (image pixels in a bitmap)
    QColor foreground;
};

// What a label's halo is stroked with: the glyph outlines traced, not filled, with a line
// `strokeWidth` percent of the size wide.
struct HaloAttributes {
    QFont font;
    double size = 0;
    QColor strokeColor;
    double strokeWidth = 8.0;
};

TextAttributes textAttributes(const QColor& color, double size);
HaloAttributes haloAttributes(const QColor& color, double size);

// Black at 0.8 for light colours (brightness > 0.75 and saturation < 0.5), white at 0.95 otherwise.
QColor haloColor(const QColor& color);

// The label's layout box: lower-left corner at `origin`, as wide as the laid-out string and as
// high as the font's line box.
QRectF textBounds(const QString& string, QPointF origin, const QColor& color, double size);

// Draws one annotation. The painter's transform must map image coordinates (y up) to the device;
// it may scale and translate but not rotate. `blurred` has the base image's pixel size.
void draw(const Annotation& annotation, QPainter& painter, const QImage& blurred, QSizeF imageSize);

// The painter transform that maps image coordinates of an image `height` pixels high onto the
// image's own pixels (rows stored top first).
QTransform imageToPixels(double height);

// A new bitmap of the base image with every annotation drawn over it in order. Falls back to the
// base image itself when no bitmap can be made.
ImageRef render(const EditState& state, const QImage& blurred);

// The base image pixellated into squares of max(max(W, H) / 110, 8) pixels on a grid anchored at
// the lower-left corner, each square the colour sampled at its centre, then softened by a Gaussian
// of standard deviation 0.6 × the square size. Returns the input itself on failure.
ImageRef makeBlurred(const ImageRef& image);

// The square size makeBlurred uses for an image of this size; the blur's standard deviation is
// 0.6 times that.
double blurBlockSize(QSize imageSize);

// `rect` made integral, cut to the image and converted to row order; nothing when the result is
// under 2 pixels wide or high.
std::optional<QImage> crop(const QImage& image, const QRectF& rect);

} // namespace Renderer
