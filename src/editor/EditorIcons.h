// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QIcon>

// The editor's icons: the freedesktop theme's icon of that name when the theme has it, else our
// own monochrome drawing of the same thing, so every button shows an icon on any machine.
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
    copied,
};

QIcon editorIcon(EditorIcon icon);
