# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# The two test suites, sourced by scripts/test and scripts/test-under-load so that both build the
# same thing: a normal build with warnings as errors, and an AddressSanitizer +
# UndefinedBehaviorSanitizer build.

suite_dirs=(build/test build/test-asan)

# As many compile jobs as there are cores, up to eight: two on a two-core machine, as before.
# Tests take half the cores, two to four at once: each whole-app test runs a display server and
# a window manager or a whole desktop, and the suite must also pass while they compete.
suite_cores=$(nproc)
suite_build_jobs=$((suite_cores < 8 ? suite_cores : 8))
suite_test_jobs=$((suite_cores / 2))
suite_test_jobs=$((suite_test_jobs < 2 ? 2 : suite_test_jobs > 4 ? 4 : suite_test_jobs))

# Configures and builds the suite in `dir`, one of suite_dirs.
suite_build() {
    local dir=$1 options
    case $dir in
    build/test) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_BENCH=ON) ;;
    build/test-asan) options=(-DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON -DPM_BENCH=OFF) ;;
    *) echo "suite_build: no suite in $dir" >&2 && return 1 ;;
    esac
    cmake -S . -B "$dir" -G Ninja -DPM_WERROR=ON "${options[@]}" >/dev/null
    cmake --build "$dir" -j"$suite_build_jobs"
}

# Runs the built suite in `dir`.
suite_run() {
    ctest --test-dir "$1" --output-on-failure -j"$suite_test_jobs"
}
