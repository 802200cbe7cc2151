// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/Annotation.h"

#include <QImage>

#include <memory>
#include <vector>

// An immutable bitmap shared by reference. Its identity (the pointer) is what caches key on:
// a state that needs other pixels always gets another image object.
using ImageRef = std::shared_ptr<const QImage>;

inline ImageRef makeImageRef(QImage image) {
    return std::make_shared<const QImage>(std::move(image));
}

// The document of one editor: the base image and the annotations drawn over it, first at the
// bottom. Copying a state copies the list and shares the base image.
struct EditState {
    ImageRef base;
    std::vector<Annotation> items;
};
