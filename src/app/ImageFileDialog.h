// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <optional>

// Lets the user choose one existing image file, listing only the formats the decoder reads.
// Nothing when the dialog is cancelled.
std::optional<QString> chooseImageFile();
