// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <vector>

// A file the user asked to open that gave no image, and why: the short French phrase of
// readImageFile().
struct LoadFailure {
    QString path;
    QString reason;
};

// The alert's text for the files of one request that could not be opened: "Impossible de lire
// l'image." first, then one line per file naming it, in order, with its reason (a file named twice
// is told once). A file is named by its name alone unless another file of the list has the same
// name; such files are named by their whole path, with the home folder written "~".
QString loadFailureMessage(const std::vector<LoadFailure>& failures);
