// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>
#include <vector>

// Who reads the capture file decides how it is written. A file named on the command line is for
// a person: a PNG within a few percent of the size other programs write. The app's own capture
// file is private, read once and deleted straight away, so only the time to write and read it
// counts: the same pixels and resolution as a plain 32-bit BMP (imageio/BmpImage.h), the
// screen's pixels as they lie in memory behind a 64-byte header, which costs neither side any
// compression, filtering or checksum, and which the app takes as its image without a copy. The
// file is flushed to disk only for a person: the app reads it from the page cache and deletes
// it. The app says so with PIXELMARQUE_CAPTURE_FILE=private in the tool's environment; the
// arguments stay those of the command line.
enum class CaptureFileUse { kept, readOnceByApp };

// The variable's value as a use: readOnceByApp for "private", kept for anything else or unset.
CaptureFileUse captureFileUse(QByteArrayView variable);
// The same, read from this process's environment.
CaptureFileUse captureFileUseFromEnvironment();

// The file's bytes, in pieces to be written one after the other: for a person the whole PNG; for
// the app the BMP header, then the image's own rows (a picture too large for a BMP, past 4 GiB,
// gets the fastest PNG instead).
struct CaptureBytes {
    QByteArray head;
    QImage rows; // null, or RGB32 rows without padding between them

    std::vector<QByteArrayView> pieces() const;
};

// The file of `image` at `dpi` for `use`, or nothing when encoding fails.
std::optional<CaptureBytes> encodeCapture(const QImage& image, double dpi, CaptureFileUse use);
