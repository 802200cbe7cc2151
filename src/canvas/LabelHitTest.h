// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/Annotation.h"

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>
#include <vector>

namespace LabelHitTest {

// How far around its bounds a label can still be grabbed, in image pixels.
inline constexpr double grabMargin = 4;

// Whether `point` lies in `rect` with the minimum edges inside and the maximum edges outside.
bool containsHalfOpen(const QRectF& rect, QPointF point);

// The index of the topmost text label whose bounds, widened by the grab margin, contain
// `point` (unclamped image coordinates). Highlights and blurs are never hit.
std::optional<std::size_t> labelAt(const std::vector<Annotation>& items, QPointF point);

} // namespace LabelHitTest
