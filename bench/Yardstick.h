// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// The yardstick the window benchmarks are read against: WindowYardstick, a minimal Qt program,
// timed from its start to its window mapped, in the same run, on the same screen and under the
// same load as what it judges. Two machines of one kind can differ by more than half in how fast
// any Qt program starts; a ratio to this carries from one to the other where milliseconds do not.

#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// Starts the yardstick for each iteration, times it until `shown()` holds, then stops it by its
// PID and waits for `gone()`, untimed. Empty when every iteration went through, else what went
// wrong; the caller reports it.
template <class Shown, class Gone>
std::string timeYardstick(benchmark::State& state, const std::vector<std::string>& command,
                          Shown shown, Gone gone) {
    // On X through Qt's xcb back-end, as the programs it judges, whatever the caller runs on.
    const std::vector<std::string> env = environmentWith({{"QT_QPA_PLATFORM", "xcb"}});
    for (auto _ : state) {
        const pid_t pid = spawn(command, env);
        const bool mapped = pid > 0 && shown();
        state.PauseTiming();
        stop(pid);
        if (!mapped)
            return "the yardstick's window was not mapped within 10 s";
        if (!gone())
            return "the yardstick's window stayed after it was stopped";
        state.ResumeTiming();
    }
    return {};
}

} // namespace bench
