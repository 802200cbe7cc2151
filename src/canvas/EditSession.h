// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/EditHistory.h"
#include "model/Annotation.h"
#include "model/EditState.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>

// The document being edited, apart from any widget: the edit state, its undo history, the
// pending crop, and the two images derived from it (the flattened image, the blurred source).
// The canvas shows it and the editor exports from it; tests drive it alone.
class EditSession {
public:
    EditSession(ImageRef image, double pixelsPerPoint);

    // Every assignment drops the flattened image.
    const EditState& state() const { return editState; }
    void setState(EditState state);
    // The state with `item` added on top.
    EditState appended(Annotation item) const;

    // Records the current state before a change, so that undo comes back to it.
    void pushUndo();
    // Each moves to the state before (after), or returns false when there is nothing to undo
    // (redo). Undo also drops the pending crop.
    bool undo();
    bool redo();
    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }

    QSize imageSize() const;
    double pixelsPerPoint() const { return pointDensity; }

    // The base image with every annotation drawn in; the base image itself without any.
    // Computed once per state.
    ImageRef renderedImage();
    // Whether renderedImage() is ready without work.
    bool hasRenderedImage() const { return bool(composite); }

    // The blurred source blur rectangles reveal, computed once per base image (by identity: a
    // crop, or an undo or redo across one, brings another object; annotations never do).
    const QImage& blurred();
    // The blurred source as last computed, or nothing before the first call of blurred().
    const ImageRef& blurredImage() const { return blurredBase; }
    // How many times the blurred source has been computed; for diagnostics and tests.
    int blurredComputations() const { return blurCount; }

    std::optional<QRectF> pendingCrop() const { return crop; }
    void setPendingCrop(std::optional<QRectF> rect) { crop = rect; }
    // Cuts the flattened image to the pending crop and makes it the new base, with no
    // annotations, as one undoable step. The pending crop is dropped in any case. False when
    // nothing was cut (no crop pending, or a cut under two pixels).
    bool applyCrop();

private:
    EditState editState;
    EditHistory history;
    const double pointDensity;
    std::optional<QRectF> crop;

    ImageRef composite;
    ImageRef blurredBase;
    ImageRef blurredSource;
    int blurCount = 0;
};
