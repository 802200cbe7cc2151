// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Sizing of the inline label editor and the clean-up of what was typed into it.
namespace TextFieldGeometry {

inline constexpr double leftInset = 2;   // the field starts this far left of the label
inline constexpr double spareWidth = 24; // room for the next characters before the field grows
inline constexpr double minimumWidth = 60;
inline constexpr double extraHeight = 2;

// The field's frame in y-up view coordinates for a label whose origin is at `labelOrigin` (view
// coordinates) and whose text (or placeholder) measures `content`.
QRectF frame(QPointF labelOrigin, QSizeF content);

// `text` without leading and trailing space separators and tabs; line breaks are kept.
QString trimmed(const QString& text);

} // namespace TextFieldGeometry
