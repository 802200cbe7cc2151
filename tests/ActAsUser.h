// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <unistd.h>

// Root writes through every permission bit; while this lives, the process acts as nobody, so
// that write protection means what it means for a user.
class ActAsUser {
public:
    ActAsUser() {
        if (::geteuid() == 0)
            switched = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~ActAsUser() {
        if (switched && ::seteuid(0) == 0)
            ::setegid(0);
    }
    ActAsUser(const ActAsUser&) = delete;
    ActAsUser& operator=(const ActAsUser&) = delete;

private:
    bool switched = false;
};
