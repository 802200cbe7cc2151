// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <variant>

// The one rule for symbolic links at a path the app replaces or reads for the user: a link owned
// by another user is never followed, as the kernel refuses to in shared sticky folders
// (protected_symlinks), and the user's own link to a regular file is followed, as other editors
// do. A save through a link thus replaces the file the link names and the link stays a link.
struct LinkRefusal {
    enum class Why {
        foreignOwner,   // a link in the chain belongs to someone else
        dangling,       // the chain ends at nothing
        notRegularFile, // the chain ends at a folder, a device, a pipe or a socket
        unreadable,     // a link could not be examined or read; `error` says why
    };
    Why why;
    QString link;  // the link the rule stopped at
    int error = 0; // for `unreadable`
};

// The path that the rule lets the app use for `path`: `path` itself when it is no link (or does
// not exist), otherwise the end of the chain of the user's own links. Relative links are resolved
// from the folder they sit in.
std::variant<QString, LinkRefusal> followOwnLinks(const QString& path);

// The refusal as a French sentence for an alert, naming the link.
QString describe(const LinkRefusal& refusal);
