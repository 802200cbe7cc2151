// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PixelMemory.h"

#include <sys/mman.h>

PixelMemory allocatePixelMemory(std::size_t size) {
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t length = (size + hugePage - 1) / hugePage * hugePage;
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
    // Only advice: where the kernel gives no huge pages, small ones work as before.
    ::madvise(address, length, MADV_HUGEPAGE);
    return {address, length};
}

void releasePixelMemory(void* memory) {
    auto* pixels = static_cast<PixelMemory*>(memory);
    ::munmap(pixels->address, pixels->length);
    delete pixels;
}
