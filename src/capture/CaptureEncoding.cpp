// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureEncoding.h"

#include "imageio/EmbeddedProfile.h"
#include "imageio/PngEncoder.h"

#include <QColorSpace>

CaptureFileUse captureFileUse(QByteArrayView variable) {
    return variable == QByteArrayView("private") ? CaptureFileUse::readOnceByApp
                                                 : CaptureFileUse::kept;
}

CaptureFileUse captureFileUseFromEnvironment() {
    return captureFileUse(qgetenv("PIXELMARQUE_CAPTURE_FILE"));
}

std::optional<QByteArray> encodeCapture(const QImage& image, double dpi, CaptureFileUse use) {
    // Screenshots are untagged, so this is empty, as for any file the app saves from them.
    const EmbeddedProfile profile = embeddedProfile(image.colorSpace());
    return PngEncoder::encode(image, dpi, PngEncoder::automaticParts, profile,
                              use == CaptureFileUse::readOnceByApp
                                  ? PngEncoder::Compression::fast
                                  : PngEncoder::Compression::small);
}
