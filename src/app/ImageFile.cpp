// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/ImageFile.h"

#include "imageio/DecodeLimits.h"
#include "platform/posix/RegularFileReader.h"

#include <new>

namespace {

// What the first bytes show to be wrong, if anything.
std::optional<QString> headProblem(const QByteArray& head) {
    switch (judgeImageHead(head)) {
    case ImageHead::notAnImage:
        return QStringLiteral("ce n'est pas une image");
    case ImageHead::tooLarge:
        return QStringLiteral("image trop grande");
    // Passing here promises nothing: the full decoding may still fail.
    case ImageHead::mayDecode:
        break;
    }
    return std::nullopt;
}

// The file opened and its first bytes judged, or the reason it cannot be an image.
std::variant<RegularFileReader, QString> openImageFile(const QString& path) {
    std::variant<RegularFileReader, ReadFailure> opened =
        RegularFileReader::open(path, maxImageFileBytes);
    if (const auto* failure = std::get_if<ReadFailure>(&opened))
        return describe(*failure);
    auto& reader = std::get<RegularFileReader>(opened);
    if (std::optional<QString> problem = headProblem(reader.head(imageHeadBytes)))
        return std::move(*problem);
    // `reader` is a reference into `opened`, so without the explicit move the return would not
    // move it out.
    return std::move(reader);
}

} // namespace

std::variant<LoadedImage, QString> readImageFile(const QString& path, double minPixelsPerPoint,
                                                 ImageFileOwner owner) {
    std::variant<RegularFileReader, QString> opened = openImageFile(path);
    if (auto* reason = std::get_if<QString>(&opened))
        return std::move(*reason);
    const RegularFileReader& reader = std::get<RegularFileReader>(opened);
    try {
        // The capture tool's plain BMP then becomes the image without a copy; anything else is
        // decoded from the mapping, and a file the mapping does not give is read as usual.
        const std::shared_ptr<const QByteArrayView> mapped =
            owner == ImageFileOwner::app ? reader.mapFromMemory() : nullptr;
        std::optional<LoadedImage> loaded;
        if (mapped) {
            loaded = decodeImage(*mapped, mapped, minPixelsPerPoint);
        } else {
            std::variant<QByteArray, ReadFailure> bytes = reader.readAll();
            if (const auto* failure = std::get_if<ReadFailure>(&bytes))
                return describe(*failure);
            loaded = decodeImage(std::get<QByteArray>(bytes), minPixelsPerPoint);
        }
        if (!loaded)
            return QStringLiteral("image endommagée ou d'un format non pris en charge");
        return std::move(*loaded);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("mémoire insuffisante pour décoder l'image");
    }
}

// Stops before readAll(), and the opened file is dropped on return. A later readImageFile() opens
// the path anew and judges it again, so a file changed in between is not decoded on the strength
// of this answer.
std::optional<QString> checkImageFile(const QString& path) {
    std::variant<RegularFileReader, QString> opened = openImageFile(path);
    if (auto* reason = std::get_if<QString>(&opened))
        return std::move(*reason);
    return std::nullopt;
}
