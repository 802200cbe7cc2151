// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <cstddef>

// Memory for a large image's pixels, asked of the kernel in pages of 2 MiB (transparent huge
// pages, where it offers them) rather than taken from malloc in pages of 4 KiB. A 4K image spans
// 8,000 small pages, and first touching each costs a page fault: on a virtual machine about 15 us
// of CPU each, more than decoding or copying the pixels themselves.
struct PixelMemory {
    void* address = nullptr; // nullptr when the kernel refused
    std::size_t length = 0;
};

PixelMemory allocatePixelMemory(std::size_t size);

// Gives the memory back. Takes a `new PixelMemory`, and deletes it: QImage's cleanup function
// for an image made over that memory.
void releasePixelMemory(void* memory);
