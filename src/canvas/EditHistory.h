// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/EditState.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// The undo and redo stacks of one canvas: whole snapshots of the edit state, which share their
// base images, so a snapshot costs a copy of the annotation list only.
class EditHistory {
public:
    // The undo stack never grows beyond this; a push past it forgets the oldest snapshot.
    static constexpr std::size_t limit = 100;

    // Records `current` before an undoable edit replaces it, and forgets everything undone.
    void push(const EditState& current);

    // The state to return to, with `current` kept for redo; nothing when there is none.
    std::optional<EditState> undo(const EditState& current);

    // The state undone last, with `current` kept for undo; nothing when there is none. Neither
    // trims the undo stack nor forgets the other redo entries.
    std::optional<EditState> redo(const EditState& current);

    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    std::size_t undoCount() const { return undoStack.size(); }
    std::size_t redoCount() const { return redoStack.size(); }

private:
    std::deque<EditState> undoStack;  // oldest first
    std::vector<EditState> redoStack; // the most recently undone last
};
