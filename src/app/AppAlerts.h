// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

class QString;

// Runs the app's modal alert: "Pixelmarque" above a fixed French message, with one OK button.
// Returns once the user has dismissed it.
void runAlert(const QString& message);
