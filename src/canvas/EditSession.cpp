// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/EditSession.h"

#include "canvas/BusyCursor.h"
#include "render/Renderer.h"

// Holds the edited state with its history, its pending crop and two cached images. setState drops
// the flattened image, while the blurred one lasts until the base image changes, so editing
// annotations does not blur again. For an ordinary edit the caller calls pushUndo before setState;
// applyCrop does both itself.
EditSession::EditSession(ImageRef image, double pixelsPerPoint)
    : editState{std::move(image), {}}
    , pointDensity(pixelsPerPoint) {}

void EditSession::setState(EditState state) {
    editState = std::move(state);
    composite.reset();
}

EditState EditSession::appended(Annotation item) const {
    EditState next = editState;
    next.items.push_back(std::move(item));
    return next;
}

void EditSession::pushUndo() {
    history.push(editState);
}

bool EditSession::undo() {
    std::optional<EditState> previous = history.undo(editState);
    if (!previous)
        return false;
    // Reached only when there was a step to undo; otherwise the pending crop stays.
    crop.reset();
    setState(std::move(*previous));
    return true;
}

bool EditSession::redo() {
    std::optional<EditState> next = history.redo(editState);
    if (!next)
        return false;
    setState(std::move(*next));
    return true;
}

QSize EditSession::imageSize() const {
    return editState.base ? editState.base->size() : QSize(0, 0);
}

ImageRef EditSession::renderedImage() {
    if (composite)
        return composite;
    if (editState.items.empty())
        composite = editState.base;
    else
        composite = Renderer::render(editState, blurred());
    return composite;
}

const QImage& EditSession::blurred() {
    if (!blurredBase || blurredSource != editState.base) {
        // Made during a paint or an export, with the event loop held up until it is done.
        const BusyCursor busy(imageSize());
        blurredBase = Renderer::makeBlurred(editState.base);
        blurredSource = editState.base;
        ++blurCount;
    }
    // Gives the returned reference something lasting to refer to when there is no blurred image.
    static const QImage none;
    return blurredBase ? *blurredBase : none;
}

bool EditSession::applyCrop() {
    if (!crop)
        return false;
    const ImageRef flattened = renderedImage();
    std::optional<QImage> cropped;
    if (flattened)
        cropped = Renderer::crop(*flattened, *crop);
    // The pending crop is used up even if cutting fails, but state and history then stay as they
    // were.
    crop.reset();
    if (!cropped)
        return false;
    // The annotations are now part of the pixels, so the new list starts empty. Undo brings back
    // the old base with its annotations still separate.
    EditState next{makeImageRef(std::move(*cropped)), {}};
    pushUndo();
    setState(std::move(next));
    return true;
}
