// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <unistd.h>

#include <utility>

// Owns one open file descriptor and closes it when it goes, so that no early return leaks one.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : value(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : value(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    void reset(int fd = -1) {
        if (value >= 0)
            ::close(value);
        value = fd;
    }
    // Closes now and tells whether the kernel accepted the close: a write to some file systems
    // fails only at close.
    bool close() { return value >= 0 && ::close(std::exchange(value, -1)) == 0; }
    int get() const { return value; }
    int release() { return std::exchange(value, -1); }
    bool isOpen() const { return value >= 0; }

private:
    int value = -1;
};
