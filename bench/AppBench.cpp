// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The whole app as a person meets it, on a real 3840 x 2160 X screen showing a 4K screenshot as
// its background (run through run-in-xsession.sh --screen 3840x2160):
// - BM_StartToReady: from starting the program to its tray icon being up (the systemd readiness
//   message), then its resident memory once idle; the yardstick is a minimal Qt tray program.
// - BM_StartToMapped: the yardsticks of the window benchmarks, a minimal Qt program from its
//   start to its window mapped: a managed window ("window"), and one bypassing the window
//   manager as the capture overlay does ("overlay"); "-busy" with every core loaded.
// - BM_OpenToShown: from `pixelmarque open` of a 4K screenshot, handed to the running instance,
//   to the editor window being mapped.
// - BM_TwentyEditors: twenty editors on 4K screenshots at once, and the memory given back once
//   they are closed, beside the bytes of the twenty decoded pictures.
// - BM_RequestToOverlay: from `pixelmarque capture area`, handed to the running instance, to the
//   capture tool's selection overlay being mapped; the app waits 0.15 s of it on purpose.
// - BM_RequestToEditor: from `pixelmarque capture screen`, handed to the running instance, to the
//   editor of the 4K capture being mapped; the app waits 0.25 s of it before starting the tool.
//   "-busy" with every core loaded by a stress-ng of its own.
// - BM_PeerFullScreen: flameshot and scrot writing the same screen to a PNG file, each a whole
//   process from its start to its end; quiet and busy.
#include "BenchFixtures.h"
#include "ChildProcess.h"
#include "OverlayWatch.h"
#include "RootWallpaper.h"
#include "WindowWatch.h"
#include "Yardstick.h"

#include <QImageReader>

#include <cstdio>
#include <filesystem>
#include <optional>

#include <xcb/xcb.h>

using namespace bench;

namespace {

bool anyFailed = false;

void fail(benchmark::State& state, const std::string& why) {
    anyFailed = true;
    state.SkipWithError(why.c_str());
}

void BM_StartToReady(benchmark::State& state, const char* program) {
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<ReadyProcess> process(std::in_place, ReadyProcess::Runtime::own);
        state.ResumeTiming();
        const bool ready = process->start(program, 10s);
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
pid_t launchOpen(const ReadyProcess& app, const std::vector<std::string>& files) {
    std::vector<std::string> args{"open"};
    args.insert(args.end(), files.begin(), files.end());
    return app.launch(PM_APP_PATH, args);
}

// Once the editors were shown or the wait gave up: empty when the launcher (`pixelmarque open`
// or `capture`) handed its request over and only editors appeared, else what went wrong.
std::string checkOpened(bool shown, pid_t launcher, WindowWatch& watch) {
    const int exit = launcher > 0 ? exitCode(launcher, 5s) : -1;
    if (!shown)
        return "editors not shown within 60 s";
    if (exit != 0)
        return "the launcher exited with " + std::to_string(exit);
    for (const WindowWatch::TopLevel& window : watch.mapped())
        if (watch.title(window.client) != "Pixelmarque")
            return "a window titled '" + watch.title(window.client) + "' appeared";
    return {};
}

// Opens editors outside any timing.
std::string openEditors(const ReadyProcess& app, WindowWatch& watch,
                        const std::vector<std::string>& files) {
    const pid_t launcher = launchOpen(app, files);
    return checkOpened(watch.waitMapped(files.size(), 60s), launcher, watch);
}

// Closes every editor that was shown and waits until they are gone.
std::string closeEditors(WindowWatch& watch) {
    for (const WindowWatch::TopLevel& window : watch.mapped())
        watch.close(window.client);
    const bool closed = watch.waitAllUnmapped(60s);
    watch.reset();
    return closed ? std::string() : "editors still shown 60 s after closing";
}

// Whether a run measures on a quiet machine or with every core loaded.
enum class Load { quiet, busy };

// For a busy run, a load of its own, running once this returns true; stopped when `load` goes.
bool loadFor(benchmark::State& state, Load wanted, std::optional<CpuLoad>& load) {
    if (wanted == Load::quiet)
        return true;
    if (load.emplace().waitBusy(5s))
        return true;
    fail(state, "stress-ng did not start its workers within 5 s");
    return false;
}

// Times a request handed to the running app, from the launcher's start to one editor mapped;
// then closes it, untimed.
void timeRequestToEditor(benchmark::State& state, const std::vector<std::string>& request,
                         Load wanted) {
    std::optional<CpuLoad> load;
    if (!loadFor(state, wanted, load))
        return;
    WindowWatch watch;
    ReadyProcess app(ReadyProcess::Runtime::own);
    if (!watch.ok() || !app.start(PM_APP_PATH, 10s)) {
        fail(state, "no X server, or pixelmarque did not start");
        return;
    }
    watch.reset();
    for (auto _ : state) {
        const pid_t launcher = app.launch(PM_APP_PATH, request);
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

void BM_OpenToShown(benchmark::State& state, const char* file) {
    timeRequestToEditor(state, {"open", fixturePath(file).toStdString()}, Load::quiet);
}

// The app takes a capture of the whole screen, then opens it in an editor.
void BM_RequestToEditor(benchmark::State& state, Load load) {
    timeRequestToEditor(state, {"capture", "screen"}, load);
}

void BM_StartToMapped(benchmark::State& state, bool overlay, Load wanted) {
    std::optional<CpuLoad> load;
    if (!loadFor(state, wanted, load))
        return;
    std::string error;
    if (overlay) {
        OverlayWatch watch;
        error = timeYardstick(
            state, {PM_WINDOW_YARDSTICK_PATH, "--overlay"}, [&] { return watch.waitMapped(10s); },
            [&] { return watch.waitUnmapped(10s); });
    } else {
        WindowWatch watch;
        watch.reset();
        error = timeYardstick(
            state, {PM_WINDOW_YARDSTICK_PATH}, [&] { return watch.waitMapped(1, 10s); },
            [&] {
                const bool gone = watch.waitAllUnmapped(10s);
                watch.reset();
                return gone;
            });
    }
    if (!error.empty())
        fail(state, error);
}

enum class Peer { flameshot, scrot };

// A peer writing the whole screen to a PNG file in `folder`.
std::vector<std::string> peerCommand(Peer peer, const std::string& folder) {
    if (peer == Peer::flameshot)
        return {"/usr/bin/flameshot", "full", "-p", folder};
    return {"/usr/bin/scrot", "-o", folder + "/capture.png"};
}

void BM_PeerFullScreen(benchmark::State& state, Peer peer, Load wanted) {
    std::optional<CpuLoad> load;
    if (!loadFor(state, wanted, load))
        return;
    const ScratchDir scratch;
    // flameshot names the file itself and takes whatever follows a dot in the folder's name
    // for the format: the folder it writes to has none.
    const std::filesystem::path folder = scratch.path() + "/shots";
    const std::vector<std::string> command = peerCommand(peer, folder);
    const std::vector<std::string> env = environmentWith({});
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        state.ResumeTiming();
        const pid_t pid = spawn(command, env);
        const std::optional<int> status = waitEnd(pid, 60s);
        state.PauseTiming();
        if (!status)
            stop(pid);
        const bool wrote = std::distance(std::filesystem::directory_iterator(folder),
                                         std::filesystem::directory_iterator()) == 1;
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || !wrote) {
            fail(state, command.front() + " failed, or wrote no file");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_TwentyEditors(benchmark::State& state, const char* file) {
    WindowWatch watch;
    ReadyProcess app(ReadyProcess::Runtime::own);
    if (!watch.ok() || !app.start(PM_APP_PATH, 10s)) {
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
    // What twenty decoded pictures take, 4 bytes a pixel: the memory figures are read beside it.
    const QSize pixels = QImageReader(fixturePath(file)).size();
    const double images = double(twenty.size()) * pixels.width() * pixels.height() * 4 / (1 << 20);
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
    state.counters["images_mib"] = images;
}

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
    ReadyProcess app(ReadyProcess::Runtime::own);
    if (!overlay.ok() || !app.start(PM_APP_PATH, 10s)) {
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

// Every run in milliseconds of real time.
template <class... Args> void add(const char* name, Args&&... args) {
    benchmark::RegisterBenchmark(name, std::forward<Args>(args)...)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerAll() {
    add("BM_StartToReady/yardstick", BM_StartToReady, PM_YARDSTICK_PATH);
    add("BM_StartToReady/pixelmarque", BM_StartToReady, PM_APP_PATH);
    add("BM_StartToMapped/window", BM_StartToMapped, false, Load::quiet);
    add("BM_StartToMapped/overlay", BM_StartToMapped, true, Load::quiet);
    add("BM_OpenToShown/desktop4k", BM_OpenToShown, fixture4k);
    add("BM_TwentyEditors/desktop4k", BM_TwentyEditors, fixture4k);
    add("BM_RequestToOverlay", BM_RequestToOverlay);
    add("BM_RequestToEditor/screen", BM_RequestToEditor, Load::quiet);
    add("BM_PeerFullScreen/flameshot", BM_PeerFullScreen, Peer::flameshot, Load::quiet);
    add("BM_PeerFullScreen/scrot", BM_PeerFullScreen, Peer::scrot, Load::quiet);
    // The same with every core busy: reported beside the quiet figures, not held to a limit.
    add("BM_StartToMapped/window-busy", BM_StartToMapped, false, Load::busy);
    add("BM_RequestToEditor/screen-busy", BM_RequestToEditor, Load::busy);
    add("BM_PeerFullScreen/flameshot-busy", BM_PeerFullScreen, Peer::flameshot, Load::busy);
    add("BM_PeerFullScreen/scrot-busy", BM_PeerFullScreen, Peer::scrot, Load::busy);
}

} // namespace

int main(int argc, char** argv) {
    xcb_connection_t* connection = std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    // Held for the whole run: the background stays as long as the connection that set it.
    const bool shown =
        connection && !xcb_connection_has_error(connection) &&
        showWallpaper(connection, *xcb_setup_roots_iterator(xcb_get_setup(connection)).data,
                      fixtureImage(fixture4k));
    if (!shown) {
        std::fprintf(stderr, "AppBench needs a 3840 x 2160 X screen: run it through "
                             "tests/rigs/run-in-xsession.sh --screen 3840x2160\n");
        if (connection)
            xcb_disconnect(connection);
        return 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xcb_disconnect(connection);
    // An errored benchmark would otherwise pass its smoke run unnoticed.
    return anyFailed ? 1 : 0;
}
