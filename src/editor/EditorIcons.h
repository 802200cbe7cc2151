// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QColor>
#include <QIcon>

// The editor's icons: the freedesktop theme's icon of that name when the theme has it, else our
// own monochrome drawing of the same thing, so every button shows an icon on any machine. Either
// is drawn as a one-colour symbol, in the colour of the button's text, so that it reads on any
// palette, light or dark.
enum class EditorIcon {
    text,
    highlight,
    blur,
    crop,
    applyCrop,
    undo,
    redo,
    share,
    save,
    copy,
};

// Drawn in the application palette's button text colour, followed when the palette changes.
QIcon editorIcon(EditorIcon icon);
// Drawn in `color`, for a button whose text has a colour of its own.
QIcon editorIcon(EditorIcon icon, const QColor& color);
