// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"

#include <QString>
#include <QStringView>

#include <optional>

// A key combination as GNOME's keybinding settings spell it ("<Control><Shift>2"), reduced to
// what tells two spellings of one combination apart: the modifiers, whatever their alias and
// order, and the key name, whatever its case.
class GnomeAccelerator {
public:
    enum Modifier : unsigned { control = 1, shift = 2, alt = 4, super = 8, hyper = 16, other = 32 };

    // Nothing for text that is no combination: empty, "disabled", an unknown or unclosed
    // modifier, a missing key.
    static std::optional<GnomeAccelerator> parse(QStringView text);
    // Ctrl+Shift (and Alt) with the digit's key.
    static GnomeAccelerator of(const HotKeyCombination& combination);

    // GNOME's own spelling: "<Control><Shift>2", "<Control><Shift><Alt>3".
    QString text() const;

    friend bool operator==(const GnomeAccelerator&, const GnomeAccelerator&) = default;

private:
    GnomeAccelerator(unsigned modifiers, QString key);

    unsigned modifiers = 0;
    QString key; // folded to lower case
};
