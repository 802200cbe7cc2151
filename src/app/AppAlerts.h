// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

class QString;

// Runs the app's modal alert: "Pixelmarque" above a French message the user can select and copy,
// with one OK button, wide enough for its title. Returns once the user has dismissed it.
void runAlert(const QString& message);
