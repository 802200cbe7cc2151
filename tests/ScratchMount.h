// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

// A file system of the test's own, mounted over a fresh temporary folder and detached when it
// goes: a small tmpfs to fill up, or a read-only view of a folder. Mounting needs root, which
// the tests run as.
class ScratchMount {
public:
    // A tmpfs of `bytes`, empty. Null when it cannot be mounted.
    static std::unique_ptr<ScratchMount> tmpfs(qint64 bytes) {
        auto scratch = std::unique_ptr<ScratchMount>(new ScratchMount);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("pixelmarque-test", scratch->native().constData(), "tmpfs", 0,
                    options.constData()) != 0)
            return nullptr;
        scratch->mounted = true;
        return scratch;
    }

    // `folder` seen read-only. Null when it cannot be mounted.
    static std::unique_ptr<ScratchMount> readOnlyView(const QString& folder) {
        auto scratch = std::unique_ptr<ScratchMount>(new ScratchMount);
        const QByteArray at = scratch->native();
        if (::mount(QFile::encodeName(folder).constData(), at.constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            return nullptr;
        scratch->mounted = true;
        if (::mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
            0)
            return nullptr;
        return scratch;
    }

    ~ScratchMount() {
        if (mounted)
            ::umount2(native().constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    QString path() const { return folder.path(); }
    QString filePath(const QString& name) const { return folder.filePath(name); }

    // Writes a file that takes every block left. True once the file system is full.
    bool fill() const {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t written = 0;
        while ((written = ::write(fd, block, sizeof block)) > 0) {
        }
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    ScratchMount() = default;
    QByteArray native() const { return QFile::encodeName(folder.path()); }

    QTemporaryDir folder;
    bool mounted = false;
};
