// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/EditHistory.h"

// Undo and redo mirror each other: each takes the newest snapshot from one stack and puts the
// caller's current state on the other.
void EditHistory::push(const EditState& current) {
    // Tested before the append: at 100 entries the new one makes 101, and dropping the oldest
    // restores 100.
    const bool full = undoStack.size() >= limit;
    undoStack.push_back(current);
    if (full)
        undoStack.pop_front();
    redoStack.clear();
}

std::optional<EditState> EditHistory::undo(const EditState& current) {
    if (undoStack.empty())
        return std::nullopt;
    EditState previous = std::move(undoStack.back());
    undoStack.pop_back();
    redoStack.push_back(current);
    return previous;
}

std::optional<EditState> EditHistory::redo(const EditState& current) {
    if (redoStack.empty())
        return std::nullopt;
    EditState next = std::move(redoStack.back());
    redoStack.pop_back();
    undoStack.push_back(current);
    return next;
}
