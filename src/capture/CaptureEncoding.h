// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>

// Who reads the capture file decides how it is written. A file named on the command line is for
// a person: a PNG within a few percent of the size other programs write. The app's own capture
// file is private, read once and deleted straight away, so only the time to write and read it
// counts: the same pixels and resolution, deflated at the fastest level (about a tenth larger).
// Storing them uncompressed was measured too and costs more: writing 25 MB into the page cache
// and reading it back outweighs deflating it. The app says so with PIXELMARQUE_CAPTURE_FILE=private
// in the tool's environment; the arguments stay those of the command line.
enum class CaptureFileUse { kept, readOnceByApp };

// The variable's value as a use: readOnceByApp for "private", kept for anything else or unset.
CaptureFileUse captureFileUse(QByteArrayView variable);
// The same, read from this process's environment.
CaptureFileUse captureFileUseFromEnvironment();

// The PNG file of `image` at `dpi` for `use`, or nothing when encoding fails.
std::optional<QByteArray> encodeCapture(const QImage& image, double dpi, CaptureFileUse use);
