// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The whole app on the desktop this runs in (tests/rigs/run-in-desktop.sh gnome|kde|sway|x11,
// each on a 1920 x 1080 screen), every benchmark named after it ("/gnome", "/kde", "/sway",
// "/x11"). A window counts as shown once the desktop lists it (DesktopWindows.h).
// - BM_DesktopStartToShown: the yardstick, WindowYardstick (a minimal Qt window program) from
//   its start to its window shown, on the desktop's own Qt platform.
// - BM_DesktopRequestToOverlay: from `pixelmarque capture area`, handed to the running app, to
//   the selection overlay shown. On Wayland the tool asks the Screenshot portal for the picture
//   first and shows the overlay over it; the app waits 0.15 s of it on purpose.
// - BM_DesktopRequestToEditor: from `pixelmarque capture screen` to the editor of the capture
//   shown; the app waits 0.25 s of it on purpose.
// - BM_DesktopPortal (Wayland only): the Screenshot portal's own time, the call the tool makes
//   made alone, to its answer; what is left of the two above once it is taken off is ours.
// Each benchmark runs one timed pass a repetition; between passes, untimed, the overlay is
// cancelled with Escape or the editor closed, and the app's capture tool waited for until it
// has ended. The desktop's list is looked at every few milliseconds (DesktopWindows::interval),
// the yardstick's window the same way, so the ratios to it carry that look's cost on both sides.
#include "ChildProcess.h"
#include "DesktopWindows.h"
#include "PortalTimer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

using namespace bench;

namespace {

bool anyFailed = false;

void fail(benchmark::State& state, const std::string& why) {
    anyFailed = true;
    state.SkipWithError(why.c_str());
}

const std::string overlayTitle = "pixelmarque-screencapture";

// The Qt platform the programs use on this desktop, as their users' sessions would pick it.
std::string qtPlatform() {
    return desktopName() == "x11" ? "xcb" : "wayland";
}

// The app, started once per benchmark with the session's environment; its runtime folder is
// the rig's own, so the app becomes the instance there.
struct Session {
    std::unique_ptr<DesktopWindows> windows = desktopWindows();
    ReadyProcess app{ReadyProcess::Runtime::session, {{"QT_QPA_PLATFORM", qtPlatform()}}};
};

// The desktop and the app both up, or the reason they are not.
std::string startSession(Session& session) {
    if (!session.windows || !session.windows->ok())
        return "the desktop's window list is out of reach (" + desktopName() + ")";
    if (!session.app.start(PM_APP_PATH, 30s))
        return "pixelmarque did not start";
    return {};
}

std::set<std::string> idsOf(DesktopWindows& windows) {
    std::set<std::string> ids;
    if (const auto shown = windows.list())
        for (const ShownWindow& window : *shown)
            ids.insert(window.id);
    return ids;
}

void BM_DesktopStartToShown(benchmark::State& state) {
    const std::unique_ptr<DesktopWindows> windows = desktopWindows();
    if (!windows || !windows->ok()) {
        fail(state, "the desktop's window list is out of reach");
        return;
    }
    const std::vector<std::string> env = environmentWith({{"QT_QPA_PLATFORM", qtPlatform()}});
    for (auto _ : state) {
        const pid_t pid = spawn({PM_WINDOW_YARDSTICK_PATH}, env);
        const auto ours = [pid](const ShownWindow& window) {
            return window.pid == pid && window.width > 0;
        };
        const bool shown = pid > 0 && windows->waitFor(ours, 20s);
        state.PauseTiming();
        stop(pid);
        if (!shown) {
            fail(state, "the yardstick's window was not shown within 20 s");
            break;
        }
        if (!windows->waitNone(ours, 10s)) {
            fail(state, "the yardstick's window stayed after it was stopped");
            break;
        }
        state.ResumeTiming();
    }
}

// Whether a child of the app runs the capture tool, read from /proc: the app's own children
// only, never the machine's processes.
bool toolRuns(pid_t app) {
    const std::string tool =
        std::filesystem::path(PM_APP_PATH).parent_path() / "pixelmarque-screencapture";
    std::ifstream children("/proc/" + std::to_string(app) + "/task/" + std::to_string(app) +
                           "/children");
    for (pid_t child = 0; children >> child;) {
        std::error_code unreadable;
        const std::filesystem::path exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", unreadable);
        if (!unreadable && exe == tool)
            return true;
    }
    return false;
}

// The app takes the next request once its tool has ended, and its windows have come back (the
// stand-in for a tray, where the desktop has none, leaves the screen while it captures).
bool settle(pid_t app) {
    const auto deadline = Clock::now() + 20s;
    while (toolRuns(app))
        if (Clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    return true;
}

// Escape until the overlay is gone: the keyboard may reach it a moment after it is shown.
bool cancelOverlay(DesktopWindows& windows, const ShownWindow& overlay) {
    const auto same = [&](const ShownWindow& window) { return window.id == overlay.id; };
    for (int attempt = 0; attempt < 50; ++attempt) {
        windows.pressEscape(overlay);
        if (windows.waitNone(same, 200ms))
            return true;
    }
    return false;
}

void BM_DesktopRequestToOverlay(benchmark::State& state) {
    Session session;
    if (const std::string error = startSession(session); !error.empty()) {
        fail(state, error);
        return;
    }
    const pid_t app = session.app.id();
    settle(app);
    for (auto _ : state) {
        const std::set<std::string> before = idsOf(*session.windows);
        const pid_t launcher = session.app.launch(PM_APP_PATH, {"capture", "area"});
        const auto isOverlay = [&](const ShownWindow& window) {
            return !before.contains(window.id) && window.title == overlayTitle && window.width > 0;
        };
        const std::optional<ShownWindow> overlay = session.windows->waitFor(isOverlay, 30s);
        state.PauseTiming();
        const int exit = exitCode(launcher, 5s);
        if (!overlay || exit != 0) {
            fail(state, "no overlay within 30 s of pixelmarque capture area, exit " +
                            std::to_string(exit));
            break;
        }
        if (!cancelOverlay(*session.windows, *overlay)) {
            fail(state, "Escape did not cancel the capture");
            break;
        }
        if (!settle(app)) {
            fail(state, "the capture tool still ran 20 s after Escape");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_DesktopRequestToEditor(benchmark::State& state) {
    Session session;
    if (const std::string error = startSession(session); !error.empty()) {
        fail(state, error);
        return;
    }
    const pid_t app = session.app.id();
    settle(app);
    for (auto _ : state) {
        const std::set<std::string> before = idsOf(*session.windows);
        const pid_t launcher = session.app.launch(PM_APP_PATH, {"capture", "screen"});
        // An editor: a window of the app's titled as one and larger than the stand-in for a
        // tray, which also comes back after a capture.
        const auto isEditor = [&](const ShownWindow& window) {
            return !before.contains(window.id) && window.title == "Pixelmarque" &&
                   window.width > 400 && (window.pid == 0 || window.pid == app);
        };
        const std::optional<ShownWindow> editor = session.windows->waitFor(isEditor, 60s);
        state.PauseTiming();
        const int exit = exitCode(launcher, 5s);
        if (!editor || exit != 0) {
            fail(state, "no editor within 60 s of pixelmarque capture screen, exit " +
                            std::to_string(exit));
            break;
        }
        session.windows->close(*editor);
        const std::string id = editor->id;
        if (!session.windows->waitNone([&](const ShownWindow& w) { return w.id == id; }, 20s)) {
            fail(state, "the editor stayed 20 s after it was asked to close");
            break;
        }
        if (!settle(app)) {
            fail(state, "the capture tool still ran 20 s after the editor showed");
            break;
        }
        state.ResumeTiming();
    }
}

// The portal's own file, which only the rig's home holds: removed between calls, so that each
// call writes the same way (GNOME numbers its files, KDE names them by the second).
void removePortalFile(const QString& uri) {
    const QFileInfo file(QUrl(uri).toLocalFile());
    const QString home = QDir::homePath();
    const QString folder = file.absolutePath();
    if (file.isFile() && !file.isSymLink() &&
        (folder == home || folder == home + QStringLiteral("/Pictures")))
        QFile::remove(file.absoluteFilePath());
}

void BM_DesktopPortal(benchmark::State& state) {
    for (auto _ : state) {
        const PortalAnswer answer = callScreenshotPortal(30s);
        state.PauseTiming();
        if (answer.response != 0 || !answer.error.isEmpty()) {
            fail(state, "the Screenshot portal answered " + std::to_string(answer.response) + " " +
                            answer.error.toStdString());
            break;
        }
        removePortalFile(answer.uri);
        // KDE's back-end names its files by the second: two calls in one would share one.
        std::this_thread::sleep_for(desktopName() == "kde" ? 1000ms : 100ms);
        state.ResumeTiming();
    }
}

void add(const std::string& name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark((name + "/" + desktopName()).c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv) {
    // The portal's answers come through Qt's event loop.
    QCoreApplication app(argc, argv);
    add("BM_DesktopStartToShown", BM_DesktopStartToShown);
    add("BM_DesktopRequestToOverlay", BM_DesktopRequestToOverlay);
    add("BM_DesktopRequestToEditor", BM_DesktopRequestToEditor);
    if (desktopName() != "x11")
        add("BM_DesktopPortal", BM_DesktopPortal);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // An errored benchmark would otherwise pass its smoke run unnoticed.
    return anyFailed ? 1 : 0;
}
