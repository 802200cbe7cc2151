// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/ImageEncoder.h"
#include "model/EditState.h"

#include <QString>

#include <optional>

class EditSession;

// The ways an edited image leaves the editor, with no widget: the flattened image of a session
// to the clipboard, to a file, or to a private file for sharing. The controller adds the dialogs,
// the alerts and the feedback.
class ImageExporter {
public:
    explicit ImageExporter(EditSession& session);

    // The session's flattened image, or nothing when flattening failed while there were
    // annotations (see exportableImage()).
    std::optional<ImageRef> image() const;

    // 72 dots per inch for each point of the session.
    double dpi() const;

    // PNG then TIFF on the clipboard, with the session's resolution.
    bool copy(const ImageRef& image) const;

    struct SaveResult {
        enum class Status { saved, notEncoded, notWritten };
        Status status = Status::saved;
        QString failure; // with notWritten: a short French description
    };
    // Encodes in the format the name asks for (JPEG for .jpg and .jpeg, PNG otherwise) and
    // writes the file whole or not at all.
    SaveResult save(const QString& path, const ImageRef& image) const;

    // A PNG named `name`.png in the per-user private share folder, for another program to read:
    // its path, or nothing when there is no such folder or the file cannot be made.
    std::optional<QString> writeShareFile(const ImageRef& image, const QString& name) const;

private:
    EditSession& session;
};
