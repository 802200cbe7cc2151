// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageLoader.h"
#include "imageio/ImageResolution.h"

#include "LoadedImageCheck.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the decoder and to the resolution reader. Run through scripts/fuzz.

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image format plugins (JPEG, GIF, TIFF...) load through the application object.
    static QCoreApplication app(*argc, *argv);
    // Broken input is the point here; Qt's warnings about it would only slow the run down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No copy: a read past the end of the fuzzer's buffer is then caught by AddressSanitizer.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    storedHorizontalDpi(bytes);
    const std::optional<LoadedImage> loaded = decodeImage(bytes, 1.0);
    if (!loaded)
        return 0;
    if (!keepsLoaderPromises(*loaded))
        std::abort();
    return 0;
}
