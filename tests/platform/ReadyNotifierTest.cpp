// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/ReadyNotifier.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Binds a datagram socket to a path or, for "@name", to an abstract name.
int bindDatagram(const QByteArray& name) {
    // Non-blocking, so that recv() in notifies() returns at once with an error when no notice was
    // sent, instead of hanging the test.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // The "@" only stands for the leading zero byte that marks an abstract name to the kernel, so
    // it is replaced after the copy.
    const bool abstract = name.startsWith('@');
    if (abstract)
        address.sun_path[0] = '\0';
    // A path counts its closing zero byte, while in an abstract name each counted byte belongs to
    // the name. "/ab" therefore gives the offset plus 4, and "@ab" the offset plus 3.
    const auto size =
        socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (abstract ? 0 : 1));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class ReadyNotifierTest : public QObject {
    Q_OBJECT
private slots:
    void notifies_data() {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("socket path") << false;
        QTest::newRow("abstract name") << true;
    }
    void notifies() {
        QFETCH(bool, abstract);
        QTemporaryDir runtime;
        // Abstract names are not tied to a folder, so the process id keeps test runs side by side
        // apart.
        const QByteArray name = abstract
                                    ? "@pixelmarque-ready-test-" + QByteArray::number(::getpid())
                                    : QFile::encodeName(runtime.filePath("notify"));
        const int fd = bindDatagram(name);
        QVERIFY(fd >= 0);
        qputenv("NOTIFY_SOCKET", name);
        const ReadyNotifier notifier = ReadyNotifier::takeFromEnvironment();
        // Programs started later must not speak for us.
        QVERIFY(!qEnvironmentVariableIsSet("NOTIFY_SOCKET"));
        QVERIFY(notifier.notifyReady());
        char notice[64] = {};
        // A failed recv() gives -1. The comparison below turns that into an empty notice, which
        // does not match, rather than a negative length.
        const ssize_t size = ::recv(fd, notice, sizeof notice, 0);
        ::close(fd);
        QCOMPARE(QByteArray(notice, int(std::max<ssize_t>(size, 0))), QByteArray("READY=1"));
    }

    void nobodyAsked() {
        qunsetenv("NOTIFY_SOCKET");
        // Having nobody to tell counts as success, unlike a socket that was named but cannot be
        // reached.
        QVERIFY(ReadyNotifier::takeFromEnvironment().notifyReady());
    }

    void unusableSocketFails_data() {
        QTest::addColumn<QByteArray>("socket");
        QTest::newRow("relative path") << QByteArray("run/notify");
        QTest::newRow("nobody listening") << QByteArray("/nonexistent/notify");
        // 201 bytes in all, more than the 108 that a socket address holds on Linux.
        QTest::newRow("too long") << "/" + QByteArray(200, 'n');
    }
    void unusableSocketFails() {
        QFETCH(QByteArray, socket);
        QVERIFY(!ReadyNotifier(socket).notifyReady());
    }
};

QTEST_GUILESS_MAIN(ReadyNotifierTest)
#include "ReadyNotifierTest.moc"
