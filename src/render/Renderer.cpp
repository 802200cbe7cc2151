// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/Renderer.h"
#include "render/LabelPainter.h"

#include <QPainter>

#include <algorithm>

namespace Renderer {
namespace {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// clang 14 does not deduce aggregate template arguments yet.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

void drawHighlight(const HighlightAnnotation& highlight, QPainter& painter) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(highlight.rect, highlightColor());
    painter.restore();
}

void drawBlur(const BlurAnnotation& blur, QPainter& painter, const QImage& blurred,
              QSizeF imageSize) {
    if (blurred.isNull())
        return;
    painter.save();
    painter.setClipRect(blur.rect, Qt::IntersectClip);
    // Drawn without the y-up transform: the image's rows are stored top first, and a flipped
    // transform would send even a 1:1 draw through the slow transformed path.
    const QRectF target = painter.transform().mapRect(QRectF(QPointF(0, 0), imageSize));
    painter.resetTransform();
    painter.drawImage(target, blurred);
    painter.restore();
}

} // namespace

QColor highlightColor() {
    static const QColor color = QColor::fromRgbF(1.0f, 0.92f, 0.12f, 1.0f);
    return color;
}

QColor haloColor(const QColor& color) {
    return LabelPainter::haloColor(color);
}

TextAttributes textAttributes(const QColor& color, double size) {
    return {LabelPainter::referenceFont(), size, color};
}

HaloAttributes haloAttributes(const QColor& color, double size) {
    return {LabelPainter::referenceFont(), size, haloColor(color), LabelPainter::haloWidthPercent};
}

QRectF textBounds(const QString& string, QPointF origin, const QColor& color, double size) {
    const QSizeF box = LabelPainter::referenceBox(textAttributes(color, size).font, string);
    return {origin, box * (size / LabelPainter::referencePixelSize)};
}

QTransform imageToPixels(double height) {
    return QTransform(1, 0, 0, -1, 0, height);
}

void draw(const Annotation& annotation, QPainter& painter, const QImage& blurred,
          QSizeF imageSize) {
    std::visit(Overloaded{
                   [&](const HighlightAnnotation& a) { drawHighlight(a, painter); },
                   [&](const BlurAnnotation& a) { drawBlur(a, painter, blurred, imageSize); },
                   [&](const TextAnnotation& a) { LabelPainter::paint(a, painter); },
               },
               annotation);
}

ImageRef render(const EditState& state, const QImage& blurred) {
    if (!state.base || state.base->isNull())
        return state.base;
    const QImage& base = *state.base;
    // Starting from a premultiplied copy of the base is drawing it in normal mode onto
    // transparent pixels, without the blend. Grey and indexed images become RGB here.
    QImage canvas = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return state.base;
    canvas.detach();
    if (canvas.isNull() || canvas.constBits() == base.constBits())
        return state.base;

    QPainter painter(&canvas);
    if (!painter.isActive())
        return state.base;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(imageToPixels(base.height()));
    const QSizeF imageSize(base.width(), base.height());
    for (const Annotation& item : state.items) {
        if (const auto* label = std::get_if<TextAnnotation>(&item)) {
            painter.resetTransform();
            LabelPainter::paintCached(*label, painter, imageSize.height());
            painter.setTransform(imageToPixels(imageSize.height()));
        } else {
            draw(item, painter, blurred, imageSize);
        }
    }
    painter.end();
    return makeImageRef(std::move(canvas));
}

} // namespace Renderer
