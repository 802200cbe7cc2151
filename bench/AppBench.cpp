// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The whole app as a person meets it, on a real X server (run through run-in-xsession.sh):
// - BM_StartToReady: from starting the program to its tray icon being up (the systemd readiness
//   message), then its resident memory once idle; the yardstick is a minimal Qt tray program.
// - BM_OpenToShown: from `pixelmarque open` of a 4K screenshot, handed to the running instance,
//   to the editor window being mapped.
// - BM_TwentyEditors: twenty editors on 4K screenshots at once, and the memory given back once
//   they are closed.
// - BM_RequestToOverlay: from `pixelmarque capture area`, handed to the running instance, to the
//   capture tool's selection overlay being mapped; the app waits 0.15 s of it on purpose.
#include "BenchFixtures.h"
#include "ChildProcess.h"
#include "WindowWatch.h"

#include <cstdio>
#include <optional>

#include <poll.h>
#include <xcb/xcb.h>

using namespace bench;

namespace {

bool anyFailed = false;

void fail(benchmark::State& state, const std::string& why) {
    anyFailed = true;
    state.SkipWithError(why.c_str());
}

// A program started with a runtime folder of its own (so the app becomes the instance) and
// waited for until it announced readiness; stopped by its PID at the end.
class Started {
public:
    Started()
        : notify(runtime.path() + "/notify")
        , env(environmentWith(
              {{"XDG_RUNTIME_DIR", runtime.path()}, {"NOTIFY_SOCKET", notify.path()}})) {}
    ~Started() { stop(pid); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Starts the program and waits for its readiness message.
    bool start(const char* program) {
        pid = spawn({program}, env);
        return pid > 0 && notify.waitReady(10s);
    }
    // Runs the program once more with these arguments, in the same environment: a later
    // launch that hands its request over. Returns the launcher's PID.
    pid_t launch(const char* program, const std::vector<std::string>& args) const {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        return spawn(all, env);
    }
    pid_t id() const { return pid; }

private:
    ScratchDir runtime;
    NotifySocket notify;
    std::vector<std::string> env;
    pid_t pid = -1;
};

void BM_StartToReady(benchmark::State& state, const char* program) {
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Started> process(std::in_place);
        state.ResumeTiming();
        const bool ready = process->start(program);
        state.PauseTiming();
        if (!ready) {
            fail(state, std::string(program) + " sent no READY=1 within 10 s");
            break;
        }
        std::this_thread::sleep_for(1s); // idle, as after start-up
        const std::optional<double> resident = rssMib(process->id());
        if (!resident) {
            fail(state, std::string(program) + " ended before its memory was read");
            break;
        }
        rss += *resident;
        process.reset();
        state.ResumeTiming();
    }
    state.counters["rss_mib"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
}

// Launches `pixelmarque open` with these files; the launcher's PID.
pid_t launchOpen(const Started& app, const std::vector<std::string>& files) {
    std::vector<std::string> args{"open"};
    args.insert(args.end(), files.begin(), files.end());
    return app.launch(PM_APP_PATH, args);
}

// Once the editors were shown or the wait gave up: empty when the launcher handed its request
// over and only editors appeared, else what went wrong.
std::string checkOpened(bool shown, pid_t launcher, WindowWatch& watch) {
    const int exit = launcher > 0 ? exitCode(launcher, 5s) : -1;
    if (!shown)
        return "editors not shown within 60 s";
    if (exit != 0)
        return "pixelmarque open exited with " + std::to_string(exit);
    for (const WindowWatch::TopLevel& window : watch.mapped())
        if (watch.title(window.client) != "Pixelmarque")
            return "a window titled '" + watch.title(window.client) + "' appeared";
    return {};
}

// Opens editors outside any timing.
std::string openEditors(const Started& app, WindowWatch& watch,
                        const std::vector<std::string>& files) {
    const pid_t launcher = launchOpen(app, files);
    return checkOpened(watch.waitMapped(files.size(), 60s), launcher, watch);
}

// Closes every editor that was shown and waits until they are gone.
std::string closeEditors(WindowWatch& watch) {
    for (const WindowWatch::TopLevel& window : watch.mapped())
        watch.close(window.client);
    const bool closed = watch.waitAllUnmapped(10s);
    watch.reset();
    return closed ? std::string() : "editors still shown 10 s after closing";
}

void BM_OpenToShown(benchmark::State& state, const char* file) {
    WindowWatch watch;
    Started app;
    if (!watch.ok() || !app.start(PM_APP_PATH)) {
        fail(state, "no X server, or pixelmarque did not start");
        return;
    }
    const std::vector<std::string> files{fixturePath(file).toStdString()};
    watch.reset();
    for (auto _ : state) {
        const pid_t launcher = launchOpen(app, files);
        const bool shown = watch.waitMapped(1, 60s);
        state.PauseTiming();
        std::string error = checkOpened(shown, launcher, watch);
        if (error.empty())
            error = closeEditors(watch);
        if (!error.empty()) {
            fail(state, error);
            break;
        }
        state.ResumeTiming();
    }
}

void BM_TwentyEditors(benchmark::State& state, const char* file) {
    WindowWatch watch;
    Started app;
    if (!watch.ok() || !app.start(PM_APP_PATH)) {
        fail(state, "no X server, or pixelmarque did not start");
        return;
    }
    const std::vector<std::string> one{fixturePath(file).toStdString()};
    const std::vector<std::string> twenty(20, one.front());
    // One editor opened and closed first: what stays after it (image plug-ins, fonts, icon
    // caches) is paid once per process, not per editor.
    watch.reset();
    std::string error = openEditors(app, watch, one);
    if (error.empty())
        error = closeEditors(watch);
    if (!error.empty()) {
        fail(state, "the first editor: " + error);
        return;
    }
    std::this_thread::sleep_for(1s);
    double before = 0, open = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<double> idle = rssMib(app.id());
        state.ResumeTiming();
        const pid_t launcher = launchOpen(app, twenty);
        const bool shown = watch.waitMapped(twenty.size(), 60s);
        state.PauseTiming();
        const std::optional<double> opened = rssMib(app.id());
        error = checkOpened(shown, launcher, watch);
        if (error.empty())
            error = closeEditors(watch);
        if (!error.empty()) {
            fail(state, error);
            break;
        }
        std::this_thread::sleep_for(1s);
        const std::optional<double> closed = rssMib(app.id());
        if (!idle || !opened || !closed) {
            fail(state, "the app ended before its memory was read");
            break;
        }
        before += *idle;
        open += *opened;
        after += *closed;
        state.ResumeTiming();
    }
    using benchmark::Counter;
    state.counters["before_mib"] = Counter(before, Counter::kAvgIterations);
    state.counters["rss_mib"] = Counter(open, Counter::kAvgIterations);
    state.counters["after_close_mib"] = Counter(after, Counter::kAvgIterations);
}

// Sees the capture tool's overlay come and go: it bypasses the window manager, so it is the one
// override-redirect top-level mapped while no menu is open.
class OverlayWatch {
public:
    OverlayWatch()
        : connection(xcb_connect(nullptr, nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~OverlayWatch() { xcb_disconnect(connection); }
    OverlayWatch(const OverlayWatch&) = delete;
    OverlayWatch& operator=(const OverlayWatch&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection); }
    bool waitMapped(std::chrono::milliseconds timeout) { return wait(true, timeout); }
    bool waitUnmapped(std::chrono::milliseconds timeout) { return wait(false, timeout); }

private:
    bool wait(bool mapped, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY &&
                    reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
                    overlay = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                else if (type == XCB_UNMAP_NOTIFY &&
                         reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == overlay)
                    overlay = XCB_NONE;
                std::free(event);
            }
            if ((overlay != XCB_NONE) == mapped)
                return true;
            pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&watched, 1, 5);
        }
        return false;
    }

    xcb_connection_t* connection;
    xcb_window_t overlay = XCB_NONE;
};

// Escape until the overlay is gone: its keyboard grab may come a moment after it is mapped.
bool cancelOverlay(OverlayWatch& overlay) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        exitCode(spawn({"/usr/bin/xdotool", "key", "Escape"}, environmentWith({})), 5s);
        if (overlay.waitUnmapped(100ms))
            return true;
    }
    return false;
}

void BM_RequestToOverlay(benchmark::State& state) {
    OverlayWatch overlay;
    Started app;
    if (!overlay.ok() || !app.start(PM_APP_PATH)) {
        fail(state, "no X server, or pixelmarque did not start");
        return;
    }
    for (auto _ : state) {
        const pid_t launcher = app.launch(PM_APP_PATH, {"capture", "area"});
        const bool shown = overlay.waitMapped(10s);
        state.PauseTiming();
        const int exit = exitCode(launcher, 5s);
        if (!shown || exit != 0) {
            fail(state, "no overlay within 10 s of pixelmarque capture area, exit " +
                            std::to_string(exit));
            break;
        }
        if (!cancelOverlay(overlay)) {
            fail(state, "Escape did not cancel the capture");
            break;
        }
        // The app takes the next request once the tool has ended.
        std::this_thread::sleep_for(300ms);
        state.ResumeTiming();
    }
}

const char* const fixture4k = benchFixtures[0].file;

} // namespace

BENCHMARK_CAPTURE(BM_StartToReady, yardstick, PM_YARDSTICK_PATH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartToReady, pixelmarque, PM_APP_PATH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenToShown, desktop4k, fixture4k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TwentyEditors, desktop4k, fixture4k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RequestToOverlay)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "AppBench needs an X server: run it through "
                             "tests/rigs/run-in-xsession.sh\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // An errored benchmark would otherwise pass its smoke run unnoticed.
    return anyFailed ? 1 : 0;
}
