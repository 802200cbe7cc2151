// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/EditorPlacement.h"

namespace {

QPoint centred(QSize frame, QRect available) {
    QRect placed(QPoint(0, 0), frame);
    placed.moveCenter(available.center());
    return placed.topLeft();
}

} // namespace

QPoint EditorPlacement::position(QSize frame, QRect available, std::optional<QRect> newestOpen,
                                 int step) {
    // The newest editor's centre decides whether it belongs to this area, so one that merely
    // overhangs an edge still continues the cascade.
    if (!newestOpen || !available.contains(newestOpen->center()))
        return centred(frame, available);
    // With the default step of 28, a newest editor at (100, 60) gives (128, 88).
    const QRect next(newestOpen->topLeft() + QPoint(step, step), frame);
    if (available.contains(next))
        return next.topLeft();
    const QRect restart(available.topLeft(), frame);
    if (available.contains(restart))
        return restart.topLeft();
    return centred(frame, available);
}
