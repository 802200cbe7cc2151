// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/LabelPainter.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace LabelPainter {
namespace {

// The first baseline sits one ascent below y = 0 and later ones follow at lineSpacing, the metrics
// referenceBox also uses, so the outlines line up with the box that places them.
QPainterPath referenceGlyphs(const QFont& font, const QString& string) {
    const QFontMetricsF metrics(font);
    QPainterPath glyphs;
    qreal baseline = metrics.ascent();
    for (const QString& line : string.split(QLatin1Char('\n'))) {
        glyphs.addText(QPointF(0, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    return glyphs;
}

// Strokes and fills the label's glyphs in a y-down frame whose origin is the top-left corner of
// the layout box, scaled from the reference size by the painter's transform.
void paintReferenceFrame(const TextAnnotation& label, const QFont& font, QPainter& painter) {
    const QPainterPath glyphs = referenceGlyphs(font, label.string);
    // At 8 percent of 1024 the pen is 81.92 units wide, half of it on either side of the outline.
    QPen pen(haloColor(label.color), haloWidthPercent / 100.0 * referencePixelSize);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(glyphs, pen);
    // Filled last, so that the glyphs cover the inner half of the halo.
    painter.fillPath(glyphs, label.color);
}

bool drawable(const TextAnnotation& label) {
    return !label.string.isEmpty() && label.size > 0 && std::isfinite(label.size) &&
           std::isfinite(label.origin.x()) && std::isfinite(label.origin.y());
}

struct Sprite {
    QImage image;
    QPoint offset; // from the floor of the box's top-left corner to the sprite's top-left pixel
};

// Pre-composited labels: halo then glyphs over transparency, which drawn over the image gives
// what drawing both over it would, since "over" is associative. Keyed by everything that
// changes the pixels, the position's fraction of a pixel included, so a hit is exact.
class SpriteCache {
public:
    const Sprite* find(const QString& key) { return cache.object(key); }
    // The cache owns what it stores and may delete older sprites to make room, so a returned
    // pointer holds only until the next insert. A sprite that costs more than the limit is deleted
    // at once and gives null.
    const Sprite* insert(const QString& key, Sprite sprite) {
        // At least 1, so that tiny sprites still count towards the limit; 100 × 50 pixels of 4
        // bytes cost 19.
        const qsizetype cost = std::max<qsizetype>(1, sprite.image.sizeInBytes() / 1024);
        auto* stored = new Sprite(std::move(sprite));
        return cache.insert(key, stored, cost) ? stored : nullptr;
    }
    std::mutex mutex;

private:
    QCache<QString, Sprite> cache{32 * 1024}; // KiB
};

SpriteCache& spriteCache() {
    static SpriteCache cache;
    return cache;
}

Sprite makeSprite(const TextAnnotation& label, const QFont& font, QSizeF box, QPointF fraction) {
    const double scale = label.size / referencePixelSize;
    // Half of the halo's 8 percent lies outside the glyphs, hence 0.04, which must follow
    // haloWidthPercent; 2 more pixels leave room for antialiasing. Size 60 gives 3 + 2 = 5.
    const int margin = static_cast<int>(std::ceil(0.04 * label.size)) + 2;
    const QSize size(static_cast<int>(std::ceil(box.width() * scale + fraction.x())) + 2 * margin,
                     static_cast<int>(std::ceil(box.height() * scale + fraction.y())) + 2 * margin);
    Sprite sprite{QImage(size, QImage::Format_ARGB32_Premultiplied), QPoint(-margin, -margin)};
    if (sprite.image.isNull())
        return sprite;
    sprite.image.fill(Qt::transparent);
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translated before scaling, so that margin and fraction count in sprite pixels, not reference
    // units.
    painter.translate(margin + fraction.x(), margin + fraction.y());
    painter.scale(scale, scale);
    paintReferenceFrame(label, font, painter);
    return sprite;
}

} // namespace

QColor haloColor(const QColor& color) {
    const QColor rgb = color.spec() == QColor::Invalid ? color : color.toRgb();
    const float r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const float brightness = std::max({r, g, b});
    const float smallest = std::min({r, g, b});
    // Black has brightness 0 and would divide by zero. (1, 1, 0.6) has saturation 0.4 and gets the
    // black halo, (1, 1, 0) has saturation 1 and gets the white one.
    const float saturation = brightness > 0 ? (brightness - smallest) / brightness : 0;
    const bool light = brightness > 0.75f && saturation < 0.5f;
    return light ? QColor::fromRgbF(0, 0, 0, 0.8f) : QColor::fromRgbF(1, 1, 1, 0.95f);
}

QFont referenceFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    font.setPixelSize(referencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSizeF referenceBox(const QFont& font, const QString& string) {
    const QFontMetricsF metrics(font);
    const QStringList lines = string.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // split gives at least one entry, even for an empty string, so this is never negative.
    const qreal extraLines = static_cast<qreal>(lines.size() - 1);
    return {width, metrics.ascent() + metrics.descent() + extraLines * metrics.lineSpacing()};
}

void paint(const TextAnnotation& label, QPainter& painter) {
    if (!drawable(label))
        return;
    const QFont font = referenceFont();
    const double scale = label.size / referencePixelSize;
    const QSizeF box = referenceBox(font, label.string);
    painter.save();
    // The box's top-left corner lies at origin.y + height in y-up coordinates.
    painter.translate(label.origin.x(), label.origin.y() + box.height() * scale);
    // The negative y factor stands the y-down glyph frame upright in y-up coordinates.
    painter.scale(scale, -scale);
    paintReferenceFrame(label, font, painter);
    painter.restore();
}

void paintCached(const TextAnnotation& label, QPainter& pixelPainter, double imageHeight) {
    if (!drawable(label))
        return;
    const QFont font = referenceFont();
    const QSizeF box = referenceBox(font, label.string);
    // Counted from the top row down: image height 600, origin.y 100 and a scaled box height of 50
    // give 450.
    const QPointF topLeft(label.origin.x(), imageHeight - label.origin.y() -
                                                box.height() * label.size / referencePixelSize);
    // floor, unlike truncation, keeps the fraction in [0, 1) for negative positions too: -3.25
    // splits into -4 and 0.75.
    const QPointF whole(std::floor(topLeft.x()), std::floor(topLeft.y()));
    if (std::abs(whole.x()) > 1e7 || std::abs(whole.y()) > 1e7)
        return;
    const QPointF fraction = topLeft - whole;
    // 17 digits tell any two doubles apart, and the multi-argument arg fills every place in one
    // pass, so a "%2" typed in a label stays text.
    const QString key =
        QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(label.string, QString::number(label.size, 'g', 17),
                 QString::number(label.color.rgba64(), 16), QString::number(fraction.x(), 'g', 17),
                 QString::number(fraction.y(), 'g', 17), font.family());

    SpriteCache& cache = spriteCache();
    // Held until the sprite is drawn, since an insert from another thread could delete it.
    std::lock_guard lock(cache.mutex);
    const Sprite* sprite = cache.find(key);
    Sprite uncached;
    if (!sprite) {
        uncached = makeSprite(label, font, box, fraction);
        // Inserts a copy that shares its pixels, so uncached can still be drawn when the cache
        // refuses it.
        sprite = cache.insert(key, uncached);
        if (!sprite)
            sprite = &uncached; // larger than the whole cache
    }
    pixelPainter.drawImage(whole.toPoint() + sprite->offset, sprite->image);
}

} // namespace LabelPainter
