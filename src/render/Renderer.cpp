#include "Renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace Renderer {
namespace {

// Glyph outlines are taken at this pixel size and scaled to the label's size: QFont sizes are
// whole pixels, or points tied to the paint device's resolution, while labels are sized in
// fractional image pixels. Unhinted outlines scale exactly.
constexpr int referencePixelSize = 1024;

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};

QFont boldSystemFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    font.setPixelSize(referencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A label laid out at the reference size in a y-down frame whose origin is the top-left corner
// of its layout box. Lines after a line break stack downwards.
struct LabelLayout {
    QSizeF box; // at the reference size
    QPainterPath glyphs;
};

QSizeF layoutBox(const QFont& font, const QString& string)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = string.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const qreal height = metrics.ascent() + metrics.descent() + (lines.size() - 1) * metrics.lineSpacing();
    return {width, height};
}

LabelLayout layoutLabel(const QFont& font, const QString& string)
{
    const QFontMetricsF metrics(font);
    LabelLayout layout{layoutBox(font, string), {}};
    qreal baseline = metrics.ascent();
    for (const QString& line : string.split(QLatin1Char('\n'))) {
        layout.glyphs.addText(QPointF(0, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    return layout;
}

void drawHighlight(const HighlightAnnotation& highlight, QPainter& painter)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(highlight.rect, highlightColor());
    painter.restore();
}

void drawBlur(const BlurAnnotation& blur, QPainter& painter, const QImage& blurred, QSizeF imageSize)
{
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

void drawText(const TextAnnotation& text, QPainter& painter)
{
    if (text.string.isEmpty() || !(text.size > 0))
        return;
    const HaloAttributes halo = haloAttributes(text.color, text.size);
    const TextAttributes fill = textAttributes(text.color, text.size);
    const LabelLayout layout = layoutLabel(fill.font, text.string);
    const double scale = text.size / referencePixelSize;

    painter.save();
    // From the label's y-down reference frame to image coordinates: the box's top-left corner
    // lies at origin.y + height.
    painter.translate(text.origin.x(), text.origin.y() + layout.box.height() * scale);
    painter.scale(scale, -scale);
    QPen pen(halo.strokeColor, halo.strokeWidth / 100.0 * referencePixelSize);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(layout.glyphs, pen);
    painter.fillPath(layout.glyphs, fill.foreground);
    painter.restore();
}

} // namespace

QColor highlightColor()
{
    static const QColor color = QColor::fromRgbF(1.0f, 0.92f, 0.12f, 1.0f);
    return color;
}

QColor haloColor(const QColor& color)
{
    const QColor rgb = color.spec() == QColor::Invalid ? color : color.toRgb();
    const float r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const float brightness = std::max({r, g, b});
    const float smallest = std::min({r, g, b});
    const float saturation = brightness > 0 ? (brightness - smallest) / brightness : 0;
    const bool light = brightness > 0.75f && saturation < 0.5f;
    return light ? QColor::fromRgbF(0, 0, 0, 0.8f) : QColor::fromRgbF(1, 1, 1, 0.95f);
}

TextAttributes textAttributes(const QColor& color, double size)
{
    return {boldSystemFont(), size, color};
}

HaloAttributes haloAttributes(const QColor& color, double size)
{
    return {boldSystemFont(), size, haloColor(color), 8.0};
}

QRectF textBounds(const QString& string, QPointF origin, const QColor& color, double size)
{
    const QSizeF box = layoutBox(textAttributes(color, size).font, string);
    return {origin, box * (size / referencePixelSize)};
}

QTransform imageToPixels(double height) { return QTransform(1, 0, 0, -1, 0, height); }

void draw(const Annotation& annotation, QPainter& painter, const QImage& blurred, QSizeF imageSize)
{
    std::visit(Overloaded{
                   [&](const HighlightAnnotation& a) { drawHighlight(a, painter); },
                   [&](const BlurAnnotation& a) { drawBlur(a, painter, blurred, imageSize); },
                   [&](const TextAnnotation& a) { drawText(a, painter); },
               },
               annotation);
}

ImageRef render(const EditState& state, const QImage& blurred)
{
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
    for (const Annotation& item : state.items)
        draw(item, painter, blurred, imageSize);
    painter.end();
    return makeImageRef(std::move(canvas));
}

} // namespace Renderer
