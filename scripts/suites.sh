# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# The two test suites, sourced by scripts/test and scripts/test-under-load so that both build the
# same thing: a normal build with warnings as errors, and an AddressSanitizer +
# UndefinedBehaviorSanitizer build.

suite_dirs=(build/test build/test-asan)

# Configures and builds the suite in `dir`, one of suite_dirs.
suite_build() {
    local dir=$1 options
    case $dir in
    build/test) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_BENCH=ON) ;;
    build/test-asan) options=(-DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON -DPM_BENCH=OFF) ;;
    *) echo "suite_build: no suite in $dir" >&2 && return 1 ;;
    esac
    cmake -S . -B "$dir" -G Ninja -DPM_WERROR=ON "${options[@]}" >/dev/null
    cmake --build "$dir" -j2
}

# Runs the built suite in `dir`.
suite_run() {
    ctest --test-dir "$1" --output-on-failure -j2
}
