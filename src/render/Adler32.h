#pragma once

#include <cstddef>
#include <cstdint>

// zlib's Adler-32 of `data` continued from `adler` (start from 1), sixteen bytes at a time where
// the processor allows: on filtered screenshots zlib's byte loop costs a noticeable share of a
// PNG encoding.
uint32_t adler32Update(uint32_t adler, const unsigned char* data, std::size_t length);
