// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// Processes the benchmarks start and watch: spawning with a changed environment, the systemd
// readiness message, resident memory, stopping by PID, a private scratch folder, and a CPU load
// of their own.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A mkdtemp folder (mode 0700) in memory, as a desktop session's runtime folder is (logind
// mounts it as tmpfs; the test rigs' lies on whatever holds /tmp): in /dev/shm where it is
// writable, else under $XDG_RUNTIME_DIR, else /tmp; removed at the end. The app writes its
// capture files there, whose cost depends on it.
class ScratchDir {
public:
    ScratchDir() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                 : runtime && *runtime           ? runtime
                                                                 : "/tmp";
        std::string pattern = base + "/appbench.XXXXXX";
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return folder; }

private:
    std::string folder;
};

// A datagram socket at a path of ours, on which a started program announces "READY=1".
class NotifySocket {
public:
    explicit NotifySocket(std::string socketPath)
        : where(std::move(socketPath)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (where.size() >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~NotifySocket() {
        if (fd >= 0)
            ::close(fd);
    }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    const std::string& path() const { return where; }

    // True once a datagram holding the line READY=1 arrived within `timeout`.
    bool waitReady(std::chrono::milliseconds timeout) const {
        const auto deadline = Clock::now() + timeout;
        while (fd >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd watched{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t size = ::recv(fd, buffer, sizeof buffer, 0);
            if (size > 0 && hasLine(std::string_view(buffer, size), "READY=1"))
                return true;
        }
        return false;
    }

private:
    static bool hasLine(std::string_view text, std::string_view line) {
        for (;;) {
            const std::size_t end = text.find('\n');
            if (text.substr(0, end) == line)
                return true;
            if (end == std::string_view::npos)
                return false;
            text.remove_prefix(end + 1);
        }
    }

    std::string where;
    int fd = -1;
};

// Our environment with some variables set to other values.
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& set) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (!set.contains(line.substr(0, line.find('='))))
            result.push_back(line);
    }
    for (const auto& [name, value] : set)
        result.push_back(name + "=" + value);
    return result;
}

// Starts `args[0]` with `env`, its standard output discarded; -1 on failure. The child gets
// SIGTERM when this process dies, so an aborted benchmark leaves nothing running.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& line : env)
        envp.push_back(const_cast<char*>(line.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits up to `timeout` for a child to end: its waitpid status, or nothing while it runs.
inline std::optional<int> waitEnd(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        if (Clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
}

// The exit code of a child that ends within `timeout`; -1 when it runs on or died of a signal.
inline int exitCode(pid_t pid, std::chrono::milliseconds timeout) {
    const std::optional<int> status = waitEnd(pid, timeout);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Stops a child by its PID: SIGTERM, then SIGKILL after two seconds.
inline void stop(pid_t pid) {
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
        return;
    if (!waitEnd(pid, 2s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// The resident set of a process in MiB, from /proc; nothing when the process is gone (or is a
// zombie, which has no VmRSS line), never a made-up figure.
inline std::optional<double> rssMib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            if (!(status >> kib))
                return std::nullopt;
            return kib / 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}

// Every core kept busy by stress-ng for as long as this lives, the load a busy run measures
// under. stress-ng leads a process group of its own, whose id is its PID: it and its workers are
// stopped through that id, and the group waited for until it is empty, also when a run ends on
// an error. Should this process die first, stress-ng gets SIGTERM and takes its workers along.
class CpuLoad {
public:
    CpuLoad()
        : workers(std::max(1u, std::thread::hardware_concurrency())) {
        const std::string count = std::to_string(workers);
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execl("/usr/bin/stress-ng", "stress-ng", "--cpu", count.c_str(), "--quiet",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // On both sides of the fork: whichever runs first, the group exists before it is used.
        if (pid > 0)
            ::setpgid(pid, pid);
    }
    ~CpuLoad() {
        if (pid <= 0)
            return;
        ::kill(-pid, SIGTERM);
        if (!waitEnd(pid, 5s)) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // Workers that outlived their leader are reaped by init; wait until none is left.
        const auto deadline = Clock::now() + 5s;
        while (::kill(-pid, 0) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ::kill(-pid, SIGKILL);
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    // True once stress-ng has started a worker per core, within `timeout`.
    bool waitBusy(std::chrono::milliseconds timeout) const {
        const auto deadline = Clock::now() + timeout;
        while (pid > 0 && Clock::now() < deadline) {
            std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                                   "/children");
            unsigned count = 0;
            for (pid_t child = 0; children >> child;)
                ++count;
            if (count >= workers)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    unsigned workers;
    pid_t pid = -1;
};

// A program started with our environment but for `set`, and waited for until it announces
// readiness on a NOTIFY_SOCKET of its own; stopped by its PID at the end. With Runtime::own it
// also gets a runtime folder of its own, so that the app becomes the instance there; with
// Runtime::session it shares the session's, as a user's later launches do.
class ReadyProcess {
public:
    enum class Runtime { own, session };

    explicit ReadyProcess(Runtime runtime, std::map<std::string, std::string> set = {})
        : notify(scratch.path() + "/notify") {
        set["NOTIFY_SOCKET"] = notify.path();
        if (runtime == Runtime::own)
            set["XDG_RUNTIME_DIR"] = scratch.path();
        env = environmentWith(set);
    }
    ~ReadyProcess() { stop(pid); }
    ReadyProcess(const ReadyProcess&) = delete;
    ReadyProcess& operator=(const ReadyProcess&) = delete;

    // Starts the program and waits for its readiness message.
    bool start(const std::string& program, std::chrono::milliseconds timeout) {
        pid = spawn({program}, env);
        return pid > 0 && notify.waitReady(timeout);
    }
    // Runs the program once more with these arguments, in the same environment: a later
    // launch that hands its request over. Returns the launcher's PID.
    pid_t launch(const std::string& program, const std::vector<std::string>& args) const {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        return spawn(all, env);
    }
    pid_t id() const { return pid; }

private:
    ScratchDir scratch;
    NotifySocket notify;
    std::vector<std::string> env;
    pid_t pid = -1;
};

} // namespace bench
