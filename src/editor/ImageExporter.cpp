// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ImageExporter.h"

#include "canvas/EditSession.h"
#include "editor/ClipboardImage.h"
#include "editor/ImageExport.h"
#include "editor/SavedFile.h"
#include "platform/posix/PrivateFolder.h"

// Carries a flattened image out of the session to the clipboard, a chosen file or a share file.
// Callers first take the image from image() and then hand it to copy(), save() or
// writeShareFile(), which dereference or forward it without a null check. The resolution is read
// from the session at each call, and the session is held by reference, so it must outlive the
// exporter.
ImageExporter::ImageExporter(EditSession& editSession)
    : session(editSession) {}

std::optional<ImageRef> ImageExporter::image() const {
    return exportableImage(session);
}

double ImageExporter::dpi() const {
    return exportDpi(session);
}

bool ImageExporter::copy(const ImageRef& image) const {
    return ClipboardImage::copy(image, dpi());
}

ImageExporter::SaveResult ImageExporter::save(const QString& path, const ImageRef& image) const {
    // Encoding comes first, so an image that cannot be encoded never touches the file at the path.
    const std::optional<QByteArray> bytes =
        ImageEncoder::encode(*image, imageTypeForName(path), dpi());
    if (!bytes)
        return {SaveResult::Status::notEncoded, {}};
    // A value here is the failure text; an empty optional means the file was written.
    if (std::optional<QString> failure = writeSavedFile(path, *bytes))
        return {SaveResult::Status::notWritten, std::move(*failure)};
    // The default result has the status saved and no failure text.
    return {};
}

std::optional<QString> ImageExporter::writeShareFile(const ImageRef& image,
                                                     const QString& name) const {
    const std::optional<QByteArray> png =
        ImageEncoder::encode(*image, ImageEncoder::ImageType::png, dpi());
    if (!png)
        return std::nullopt;
    // Without a private folder, or when the write fails, nothing is offered: there is no file
    // another program could read.
    const std::optional<QString> folder = privateFolder(QStringLiteral("PixelmarqueShare"));
    if (!folder)
        return std::nullopt;
    // The extension is always appended: "shot" becomes "shot.png", and "shot.png" would become
    // "shot.png.png".
    const QString path = *folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (writeSavedFile(path, *png))
        return std::nullopt;
    return path;
}
