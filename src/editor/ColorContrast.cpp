// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ColorContrast.h"

#include <QPalette>

#include <cmath>

namespace ColorContrast {

namespace {

// Undoes the sRGB transfer curve for one channel in 0 to 1, since luminance is a weighted sum of
// linear light: 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The lightness between `from` (contrast too low) and `to` (contrast enough) closest to `from`
// that still reaches `minimum`: contrast grows monotonically along that path.
QColor searchLightness(const QColor& hsl, double from, double to, const QColor& other,
                       double minimum) {
    const auto at = [&](double lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(lightness))
            .toRgb();
    };
    // Bisection: `to` starts as a lightness the caller has tested and moves only to ones that
    // pass, so the result reaches `minimum`. 24 halvings leave a gap below 0.0000001.
    for (int step = 0; step < 24; ++step) {
        const double middle = (from + to) / 2;
        if (ratio(at(middle), other) >= minimum)
            to = middle;
        else
            from = middle;
    }
    return at(to);
}

} // namespace

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor awayFrom(const QColor& color, const QColor& other, double minimum) {
    QColor opaque = color.toRgb();
    opaque.setAlpha(255);
    if (ratio(opaque, other) >= minimum)
        return opaque;
    const QColor hsl = opaque.toHsl();
    const double lightness = hsl.lightnessF();
    // A lighter `other` sends the colour towards black first; equal luminances fail the strict
    // comparison and go towards white.
    const bool darken = luminance(other) > luminance(opaque);
    const double ends[] = {darken ? 0.0 : 1.0, darken ? 1.0 : 0.0};
    for (const double end : ends) {
        const QColor extreme =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(end)).toRgb();
        // The end of a direction has its highest contrast, so if that fails no lightness on the
        // way can pass.
        if (ratio(extreme, other) >= minimum)
            return searchLightness(hsl, lightness, end, other, minimum);
    }
    // Reached for a middling `other`: at luminance 0.18 black gives 0.23 / 0.05 = 4.6 and white
    // 1.05 / 0.23 = 4.57, both short of a minimum of 5.5, so black is returned.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ratio(black, other) >= ratio(white, other) ? black : white;
}

QColor composite(const QColor& over, const QColor& under) {
    const QColor top = over.toRgb();
    const QColor bottom = under.toRgb();
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return static_cast<float>(a * t + (1 - a) * b); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor secondaryText(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    // Blended first because ratio() ignores alpha: half-transparent black on white would count as
    // 21, yet shows as a grey of about 4, which awayFrom() then darkens to 5.5.
    const QColor shown = composite(palette.color(QPalette::PlaceholderText), window);
    return awayFrom(shown, window, textTarget);
}

} // namespace ColorContrast
