// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QSize>

// Whether an image of this size is one the loader decodes: the largest screenshots, no bombs.
// Checked against a header's stated size before any pixel is read.
bool isDecodableSize(QSize size);

// The largest file the loader reads: the largest decodable image stored as plainly as any format
// stores it (16384 × 16384 pixels of 16-bit RGBA, 2 GiB) with room for metadata beside it. A
// larger file holds no image the loader would decode, and is refused before it is read.
inline constexpr qint64 maxImageFileBytes = (qint64(2) << 30) + (qint64(64) << 20);
