// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// sway's windows, read through its IPC socket ($SWAYSOCK): the tree holds a view from the
// moment sway maps it until it is unmapped. Escape comes from wtype's virtual keyboard, into the
// view sway focuses.
#include "DesktopWindows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::uint32_t runCommand = 0;
constexpr std::uint32_t getTree = 4;
constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};

bool sendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

void collectViews(const QJsonObject& node, std::vector<ShownWindow>& views) {
    // sway puts a view in its tree when it maps it, and takes it out when it unmaps it; one
    // that is mapped but hidden (on another workspace, or between states) counts too.
    if (node.contains(QStringLiteral("pid"))) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        views.push_back({std::to_string(node.value(QStringLiteral("id")).toInteger()),
                         pid_t(node.value(QStringLiteral("pid")).toInteger()),
                         node.value(QStringLiteral("name")).toString().toStdString(),
                         rect.value(QStringLiteral("width")).toInt(),
                         rect.value(QStringLiteral("height")).toInt()});
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectViews(child.toObject(), views);
}

class SwayWindows final : public DesktopWindows {
public:
    SwayWindows() {
        const char* path = std::getenv("SWAYSOCK");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (!path || std::strlen(path) >= sizeof address.sun_path)
            return;
        std::strcpy(address.sun_path, path);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~SwayWindows() override {
        if (fd >= 0)
            ::close(fd);
    }
    SwayWindows(const SwayWindows&) = delete;
    SwayWindows& operator=(const SwayWindows&) = delete;

    bool ok() const override { return fd >= 0; }

    std::optional<std::vector<ShownWindow>> list() override {
        const std::optional<QByteArray> tree = ask(getTree, {});
        if (!tree)
            return std::nullopt;
        std::vector<ShownWindow> views;
        collectViews(QJsonDocument::fromJson(*tree).object(), views);
        return views;
    }

    void pressEscape(const ShownWindow& window) override {
        ask(runCommand, "[con_id=" + QByteArray::fromStdString(window.id) + "] focus");
        // Each wtype brings a keyboard of its own, whose keymap the client must have read
        // before a key of it counts: a key sent at once is lost.
        exitCode(spawn({"/usr/bin/wtype", "-s", "200", "-k", "Escape"}, environmentWith({})), 5s);
    }

    void close(const ShownWindow& window) override {
        ask(runCommand, "[con_id=" + QByteArray::fromStdString(window.id) + "] kill");
    }

private:
    // One request and its reply's payload.
    std::optional<QByteArray> ask(std::uint32_t type, const QByteArray& payload) {
        if (fd < 0)
            return std::nullopt;
        char header[sizeof magic + 8];
        std::memcpy(header, magic, sizeof magic);
        const auto size = std::uint32_t(payload.size());
        std::memcpy(header + sizeof magic, &size, 4);
        std::memcpy(header + sizeof magic + 4, &type, 4);
        if (!sendAll(fd, header, sizeof header) || !sendAll(fd, payload.data(), payload.size()) ||
            !readAll(fd, header, sizeof header))
            return std::nullopt;
        std::uint32_t replySize = 0;
        std::memcpy(&replySize, header + sizeof magic, 4);
        QByteArray reply(qsizetype(replySize), Qt::Uninitialized);
        if (!readAll(fd, reply.data(), replySize))
            return std::nullopt;
        return reply;
    }

    int fd = -1;
};

} // namespace

std::unique_ptr<DesktopWindows> swayWindows() {
    return std::make_unique<SwayWindows>();
}

} // namespace bench
