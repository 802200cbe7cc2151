// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ControlLook.h"

#include <QPushButton>

namespace ControlLook {

QFont largeFont(const QFont& base, QFont::Weight weight) {
    QFont font = base;
    // Overrides any point size in `base`; a QFont holds one or the other. The family stays.
    font.setPixelSize(largePixels);
    font.setWeight(weight);
    return font;
}

QFont smallFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(smallPixels);
    return font;
}

void makeProminent(QPushButton* button) {
    // Built on the button's current font, to keep its family. The height is only a floor, so a
    // taller label still fits.
    button->setFont(largeFont(button->font(), QFont::Medium));
    button->setMinimumHeight(prominentHeight);
}

} // namespace ControlLook
