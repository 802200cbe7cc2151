// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The capture tool as a whole process on a 3840 x 2160 X screen showing a fixture: full-screen
// capture to a PNG file beside scrot, maim and ImageMagick's import doing the same, and the
// time from the tool's start to its selection overlay mapped, beside a minimal Qt program's start
// to a window like it (the yardstick, BM_CaptureStartToOverlay/yardstick), and to the overlay's
// first frame seen. The screen is an Xvfb of this program's own, so that nothing depends on the
// desktop the benchmark is started from.
#include "BenchFixtures.h"
#include "OverlayWatch.h"
#include "RootWallpaper.h"
#include "Yardstick.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Escape in the keymap Xvfb starts with (evdev rules, pc105).
constexpr uint8_t escapeKeycode = 9;

// Starts `args` with its output thrown away, with `extraEnvironment` ("NAME=value") added to
// ours; the child is stopped should we die first.
pid_t spawn(const std::vector<std::string>& args, int keepFd = -1,
            const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Built before the fork: the child only execs.
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    for (const std::string& variable : extraEnvironment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The same, adding the child's CPU time (user and system, all its threads) to `cpuMs`.
int waitExit(pid_t pid, double& cpuMs) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    cpuMs += ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool onPath(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// An Xvfb of our own at 4K, its wallpaper set from a fixture, and a connection that watches
// windows appear on it. Stopped by its PID when the program ends.
class BenchScreen {
public:
    static BenchScreen& instance() {
        static BenchScreen screen;
        return screen;
    }

    bool ready() const { return connection && !xcb_connection_has_error(connection); }
    xcb_connection_t* x() const { return connection; }
    xcb_window_t root() const { return screen->root; }
    const std::string& scratch() const { return folder; }

    // Shows `image` (screen-sized, RGB32) as the root window's background.
    bool showWallpaper(const QImage& image) {
        return bench::showWallpaper(connection, *screen, image);
    }

    QPoint pointer() {
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, screen->root), nullptr);
        const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
        std::free(reply);
        return at;
    }

    // The value of one pixel as the screen shows it, windows included.
    uint32_t pixel(QPoint at) {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                              int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
                                nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_image_data_length(reply) >= int(sizeof value))
            std::memcpy(&value, xcb_get_image_data(reply), sizeof value);
        std::free(reply);
        return value;
    }

    // Waits for a pixel to show something else than `before`: the first frame painted there.
    bool waitPixelChanged(QPoint at, uint32_t before, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (pixel(at) != before)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    void pressEscape() {
        xcb_test_fake_input(connection, XCB_KEY_PRESS, escapeKeycode, 0, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, escapeKeycode, 0, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    // Presses Escape until the tool has ended, for five seconds at most: its exit status, or -1
    // once it has been killed for not ending.
    int cancel(pid_t tool) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            pressEscape();
            std::this_thread::sleep_for(10ms);
            int raw = 0;
            if (::waitpid(tool, &raw, WNOHANG) == tool)
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
        }
        ::kill(tool, SIGKILL);
        waitExit(tool);
        return -1;
    }

    ~BenchScreen() {
        if (connection)
            xcb_disconnect(connection);
        if (server > 0) {
            ::kill(server, SIGTERM);
            waitExit(server);
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

private:
    BenchScreen() {
        std::string pattern = (std::filesystem::temp_directory_path() / "capturebench.XXXXXX");
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        server = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                        "3840x2160x24", "-nolisten", "tcp"},
                       pipe[1]);
        ::close(pipe[1]);
        char number[16] = {};
        pollfd watched{pipe[0], POLLIN, 0};
        if (::poll(&watched, 1, 10000) > 0 && ::read(pipe[0], number, sizeof number - 1) > 0) {
            // Appended rather than prefixed: GCC 12 warns wrongly about ":" + a temporary.
            std::string display = ":";
            display += std::to_string(std::atoi(number));
            ::setenv("DISPLAY", display.c_str(), 1);
            connection = xcb_connect(display.c_str(), nullptr);
            screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        }
        ::close(pipe[0]);
    }

    pid_t server = -1;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::string folder;
};

// Sets up the screen for one fixture; false (with the run marked skipped) when it cannot be.
bool prepare(benchmark::State& state, const char* file) {
    BenchScreen& screen = BenchScreen::instance();
    if (!screen.ready()) {
        state.SkipWithError("no Xvfb");
        return false;
    }
    if (!screen.showWallpaper(fixtureImage(file))) {
        state.SkipWithError("the fixture is not 3840x2160");
        return false;
    }
    return true;
}

// One whole process writing the full screen to a PNG file, timed from its start to its end;
// cpu_ms is its CPU time (user and system, all threads), the same for every tool whatever the
// machine's load does to the elapsed time.
void BM_CaptureFullScreen(benchmark::State& state, const char* file,
                          std::vector<std::string> command,
                          const std::vector<std::string>& environment) {
    if (!prepare(state, file))
        return;
    if (!onPath(command.front())) {
        state.SkipWithError((command.front() + " is not installed").c_str());
        return;
    }
    const std::string output = BenchScreen::instance().scratch() + "/capture.png";
    command.push_back(output);
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(output);
        state.ResumeTiming();
        const int status = waitExit(spawn(command, -1, environment), cpuMs);
        if (status != 0 || !std::filesystem::exists(output)) {
            state.SkipWithError((command.front() + " failed").c_str());
            return;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

// From the tool's start to its overlay mapped, then Escape until it has ended.
void BM_CaptureStartToOverlay(benchmark::State& state, const char* file) {
    if (!prepare(state, file))
        return;
    BenchScreen& screen = BenchScreen::instance();
    bench::OverlayWatch overlay;
    const std::string output = screen.scratch() + "/cancelled.png";
    for (auto _ : state) {
        const pid_t tool = spawn({PM_CAPTURE_TOOL, "-i", "-x", output});
        const bool shown = overlay.waitMapped(10s);
        state.PauseTiming();
        const int status = screen.cancel(tool);
        if (!shown || status != 0 || std::filesystem::exists(output) ||
            !overlay.waitUnmapped(10s)) {
            state.SkipWithError("the overlay did not show, or Escape did not cancel");
            return;
        }
        state.ResumeTiming();
    }
}

// From the tool's start to its overlay's first frame on screen, then Escape until it has ended.
// Mapping the window is not seeing it: the first frame is the frozen screen painted (dimmed)
// with whatever text it shows, whose fonts take time to load. Watched on the pointer's row,
// far from its magnifier and the hint, where the guide changes the pixel whatever else the
// frame shows.
void BM_CaptureStartToFirstFrame(benchmark::State& state, const char* file) {
    if (!prepare(state, file))
        return;
    BenchScreen& screen = BenchScreen::instance();
    const std::string output = screen.scratch() + "/cancelled.png";
    const QPoint watched(10, screen.pointer().y());
    const uint32_t before = screen.pixel(watched);
    for (auto _ : state) {
        const pid_t tool = spawn({PM_CAPTURE_TOOL, "-i", "-x", output});
        const bool shown = screen.waitPixelChanged(watched, before, 10s);
        state.PauseTiming();
        const int status = screen.cancel(tool);
        if (!shown || status != 0 || screen.pixel(watched) != before) {
            state.SkipWithError("the first frame did not show, or Escape did not cancel");
            return;
        }
        state.ResumeTiming();
    }
}

// The yardstick of the start to overlay: a minimal Qt program showing a window like the overlay,
// one that bypasses the window manager and covers the screen.
void BM_CaptureYardstick(benchmark::State& state, const char* file) {
    if (!prepare(state, file))
        return;
    bench::OverlayWatch overlay;
    const std::string error = bench::timeYardstick(
        state, {PM_WINDOW_YARDSTICK_PATH, "--overlay"}, [&] { return overlay.waitMapped(10s); },
        [&] { return overlay.waitUnmapped(10s); });
    if (!error.empty())
        state.SkipWithError(error.c_str());
}

void registerFullScreen(const std::string& tool, const BenchFixture& fixture,
                        const std::vector<std::string>& command,
                        const std::vector<std::string>& environment = {}) {
    benchmark::RegisterBenchmark(
        (std::string("BM_CaptureFullScreen") + tool + "/" + fixture.name).c_str(),
        BM_CaptureFullScreen, fixture.file, command, environment)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerAll() {
    benchmark::RegisterBenchmark("BM_CaptureStartToOverlay/yardstick", BM_CaptureYardstick,
                                 benchFixtures[0].file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const BenchFixture& fixture : benchFixtures) {
        // The 5K fixture does not fit the 4K screen.
        if (std::string(fixture.name).find("4k") == std::string::npos)
            continue;
        registerFullScreen("Ours", fixture, {PM_CAPTURE_TOOL, "-x", "-m"});
        // As the app runs it: its file is private, read once and deleted.
        registerFullScreen("OursPrivate", fixture, {PM_CAPTURE_TOOL, "-x", "-m"},
                           {"PIXELMARQUE_CAPTURE_FILE=private"});
        registerFullScreen("Scrot", fixture, {"scrot", "-o"});
        // The slower peers on one fixture only: import takes seconds on the textured one.
        if (std::string(fixture.name) == "desktop4k") {
            registerFullScreen("Maim", fixture, {"maim"});
            registerFullScreen("Import", fixture, {"import", "-window", "root"});
        }
        benchmark::RegisterBenchmark(
            (std::string("BM_CaptureStartToOverlay/") + fixture.name).c_str(),
            BM_CaptureStartToOverlay, fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            (std::string("BM_CaptureStartToFirstFrame/") + fixture.name).c_str(),
            BM_CaptureStartToFirstFrame, fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, registerAll);
}
