// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/gnome/GnomeAccelerator.h"

#include <array>
#include <utility>

namespace {

// The modifier names GTK's and mutter's parsers accept, in any case. <Primary> is Control
// everywhere but macOS; Meta and Mod1 land on the same modifier as Alt with every usual keymap,
// so a binding spelled with them holds our key too.
constexpr std::array<std::pair<const char*, unsigned>, 15> modifierNames{{
    {"primary", GnomeAccelerator::control},
    {"control", GnomeAccelerator::control},
    {"ctrl", GnomeAccelerator::control},
    {"ctl", GnomeAccelerator::control},
    {"shift", GnomeAccelerator::shift},
    {"shft", GnomeAccelerator::shift},
    {"alt", GnomeAccelerator::alt},
    {"mod1", GnomeAccelerator::alt},
    {"meta", GnomeAccelerator::alt},
    {"super", GnomeAccelerator::super},
    {"mod4", GnomeAccelerator::super},
    {"hyper", GnomeAccelerator::hyper},
    {"mod2", GnomeAccelerator::other},
    {"mod3", GnomeAccelerator::other},
    {"mod5", GnomeAccelerator::other},
}};

std::optional<unsigned> modifierNamed(QStringView name) {
    for (const auto& [known, modifier] : modifierNames)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return modifier;
    return std::nullopt;
}

} // namespace

GnomeAccelerator::GnomeAccelerator(unsigned modifierMask, QString keyName)
    : modifiers(modifierMask)
    , key(std::move(keyName)) {}

std::optional<GnomeAccelerator> GnomeAccelerator::parse(QStringView text) {
    unsigned mask = 0;
    QStringView rest = text.trimmed();
    while (rest.startsWith(u'<')) {
        const qsizetype end = rest.indexOf(u'>');
        if (end < 0)
            return std::nullopt;
        const std::optional<unsigned> modifier = modifierNamed(rest.sliced(1, end - 1));
        // <Release> and the like make another kind of binding, never one of ours.
        if (!modifier)
            return std::nullopt;
        mask |= *modifier;
        rest = rest.sliced(end + 1).trimmed();
    }
    if (rest.isEmpty() || rest.contains(u'<') || rest.contains(u' ') ||
        (mask == 0 && rest.compare(u"disabled", Qt::CaseInsensitive) == 0))
        return std::nullopt;
    return GnomeAccelerator(mask, rest.toString().toLower());
}

GnomeAccelerator GnomeAccelerator::of(const HotKeyCombination& combination) {
    return GnomeAccelerator(control | shift | (combination.alt ? alt : 0u),
                            QString::number(combination.digit));
}

QString GnomeAccelerator::text() const {
    QString spelled;
    if (modifiers & control)
        spelled += QStringLiteral("<Control>");
    if (modifiers & shift)
        spelled += QStringLiteral("<Shift>");
    if (modifiers & alt)
        spelled += QStringLiteral("<Alt>");
    if (modifiers & super)
        spelled += QStringLiteral("<Super>");
    if (modifiers & hyper)
        spelled += QStringLiteral("<Hyper>");
    return spelled + key;
}
