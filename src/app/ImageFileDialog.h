// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <optional>

class FileChooser;

// Lets the user choose one existing image file, listing only the formats the decoder reads: in
// the desktop's own dialog when `desktop` is given, otherwise in Qt's. Application-modal either
// way; returns once the dialog has ended. Nothing when the dialog is cancelled or fails, and
// nothing, after an alert, when the choice is not a file of this computer.
std::optional<QString> chooseImageFile(FileChooser* desktop);
