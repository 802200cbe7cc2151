// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/EditorIcons.h"
#include "editor/TintedIconEngine.h"

#include <QString>

namespace {

// Both pointers refer to string literals, so the pair can be returned and kept freely.
struct IconNames {
    const char* theme;
    const char* bundled;
};

IconNames namesFor(EditorIcon icon) {
    switch (icon) {
    case EditorIcon::text:
        return {"insert-text", "text"};
    case EditorIcon::highlight:
        return {"draw-highlight", "highlighter"};
    case EditorIcon::blur:
        return {"blurfx", "blur"};
    case EditorIcon::crop:
        return {"transform-crop", "crop"};
    case EditorIcon::applyCrop:
        return {"dialog-ok-apply", "check-circle"};
    case EditorIcon::undo:
        return {"edit-undo", "undo"};
    case EditorIcon::redo:
        return {"edit-redo", "redo"};
    case EditorIcon::share:
        return {"document-share", "share"};
    case EditorIcon::save:
        return {"document-save", "save"};
    case EditorIcon::copy:
        return {"edit-copy", "copy"};
    }
    // Reached for a value without a case of its own: the empty theme name selects no particular
    // theme icon, and the copy drawing stands in.
    return {"", "copy"};
}

QIcon sourceIcon(EditorIcon icon) {
    const IconNames names = namesFor(icon);
    const QIcon bundled(
        QStringLiteral(":/pixelmarque/icons/%1.svg").arg(QLatin1String(names.bundled)));
    // The theme is asked first and the bundled drawing is its fallback: blur looks for "blurfx",
    // then uses :/pixelmarque/icons/blur.svg.
    return QIcon::fromTheme(QLatin1String(names.theme), bundled);
}

} // namespace

QIcon editorIcon(EditorIcon icon) {
    // The QIcon takes ownership of the engine. Passing no colour is what separates this overload
    // from the one below, which fixes it.
    return QIcon(new TintedIconEngine(sourceIcon(icon)));
}

QIcon editorIcon(EditorIcon icon, const QColor& color) {
    return QIcon(new TintedIconEngine(sourceIcon(icon), color));
}
