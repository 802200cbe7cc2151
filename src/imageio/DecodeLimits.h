#pragma once

#include <QSize>

// Whether an image of this size is one the loader decodes: the largest screenshots, no bombs.
// Checked against a header's stated size before any pixel is read.
bool isDecodableSize(QSize size);
