// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/InstanceChannel.h"
#include "InstanceMessages.h"
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

QByteArray frame(const QByteArray& body) {
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

// Runs `work` on its own thread, the way a second launch runs in its own process, while the
// test's event loop serves the instance.
template <typename T> class InThread {
public:
    explicit InThread(std::function<T()> work)
        : thread([this, work = std::move(work)] {
            value = work();
            finished = true;
        }) {}
    ~InThread() { thread.join(); }
    InThread(const InThread&) = delete;
    InThread& operator=(const InThread&) = delete;

    bool isFinished() const { return finished; }
    std::optional<T> result(int timeoutMs = 8000) {
        if (!QTest::qWaitFor([this] { return finished.load(); }, timeoutMs))
            return std::nullopt;
        return value;
    }

private:
    std::atomic<bool> finished{false};
    T value{};
    std::thread thread; // last, so that it starts once the rest exists
};

// A path, or "@name" in the abstract namespace.
sockaddr_un addressOf(const QByteArray& name, socklen_t& size) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (name.startsWith('@'))
        address.sun_path[0] = '\0';
    size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) +
                     (name.startsWith('@') ? 0 : 1));
    return address;
}

// Sends raw bytes to the instance and returns what came back before it closed: the ack, or
// nothing.
QByteArray exchange(const QByteArray& name, const QByteArray& bytes, int waitMs = 4000) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t size = 0;
    const sockaddr_un address = addressOf(name, size);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        char c = 0;
        pollfd in{fd, POLLIN, 0};
        while (::poll(&in, 1, waitMs) == 1 && ::recv(fd, &c, 1, 0) == 1)
            answer += c;
    }
    ::close(fd);
    return answer;
}

// The exit status of a forked child (-1 when it did not exit), while the test's event loop keeps
// serving.
int childStatus(pid_t child) {
    int status = 0;
    const bool ended =
        QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 8000);
    if (!ended || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

constexpr uid_t kNobody = 65534;

} // namespace

class InstanceChannelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<InstanceServer> server;
    std::vector<InstanceMessage> received;
    int abstractNames = 0;

    // The instance of a fresh session, elected and serving in this test's event loop.
    InstanceAddress startInstance() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        serve(electInstance(address, {}, true));
        return address;
    }

    void serve(const Election& election) {
        QCOMPARE(election.outcome, Election::Outcome::elected);
        QVERIFY(election.listeningSocket >= 0);
        server = std::make_unique<InstanceServer>(election.listeningSocket);
        connect(server.get(), &InstanceServer::messageReceived, this,
                [this](const InstanceMessage& m) { received.push_back(m); });
    }

    // A name of the abstract namespace that no other test run uses.
    QByteArray abstractName() {
        return "@pixelmarque-test-" + QByteArray::number(::getpid()) + "-" +
               QByteArray::number(++abstractNames);
    }

private slots:
    // Every test runs in a session of its own.
    void init() {
        runtime = std::make_unique<QTemporaryDir>(); // made 0700
        QVERIFY(runtime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        received.clear();
    }
    void cleanup() {
        server.reset();
        runtime.reset();
    }

    void addressOfTheSession() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        const QString folder = runtime->filePath("pixelmarque");
        QCOMPARE(QFile::decodeName(address.socket), folder + "/instance");
        QCOMPARE(QFile::decodeName(address.lock), folder + "/instance.lock");
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, 0); // no group nor other bits
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Without a runtime folder we can trust, the abstract name and a lock in /tmp.
    void addressWithoutPrivateFolder_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no XDG_RUNTIME_DIR") << "unset";
        QTest::newRow("relative XDG_RUNTIME_DIR") << "relative";
        QTest::newRow("folder open to others") << "open";
        QTest::newRow("folder is a link") << "link";
    }
    void addressWithoutPrivateFolder() {
        QFETCH(QString, setup);
        const QString folder = runtime->filePath("pixelmarque");
        if (setup == "unset")
            qunsetenv("XDG_RUNTIME_DIR");
        if (setup == "relative")
            qputenv("XDG_RUNTIME_DIR", "run/user");
        if (setup == "open")
            QVERIFY(QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder), 0755) == 0);
        if (setup == "link") {
            QTemporaryDir elsewhere;
            QVERIFY(QFile::link(elsewhere.path(), folder));
        }
        const InstanceAddress address = InstanceAddress::forThisSession();
        const QByteArray uid = QByteArray::number(::geteuid());
        QCOMPARE(address.socket, "@pixelmarque-" + uid);
        QCOMPARE(address.lock, "/tmp/pixelmarque-" + uid + ".lock");
    }

    void handOffDelivered() {
        const InstanceAddress address = startInstance();
        const InstanceMessage sent = message(AppRequest::Action::open, CaptureKind::area,
                                             {"/home/ana/a.png", "/b.png"}, "startup-id-7");
        InThread<HandOffResult> launch(
            [&] { return handOff(address.socket, encodeInstanceMessage(sent)); });
        QCOMPARE(launch.result(), HandOffResult::delivered);
        QVERIFY(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received[0], sent);
    }

    void noInstanceAnsweredQuickly() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(handOff(address.socket, encodeInstanceMessage({})), HandOffResult::noInstance);
        QCOMPARE(handOff(abstractName(), encodeInstanceMessage({})), HandOffResult::noInstance);
        // Without a display, a launch that finds nobody must not start listening.
        const Election election = electInstance(address, encodeInstanceMessage({}), false);
        QCOMPARE(election.outcome, Election::Outcome::noInstance);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(address.socket)));
        // Far below the hand-off's five-second timeout, which waiting for nobody would reach.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    // A crashed instance leaves its socket file behind; nobody answers on it.
    void staleSocketReplaced() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        {
            const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un path{};
            path.sun_family = AF_UNIX;
            std::strcpy(path.sun_path, address.socket.constData());
            QCOMPARE(::bind(dead, reinterpret_cast<const sockaddr*>(&path), sizeof path), 0);
            ::close(dead);
        }
        QVERIFY(QFileInfo::exists(QFile::decodeName(address.socket)));
        QCOMPARE(handOff(address.socket, encodeInstanceMessage({})), HandOffResult::noInstance);
        serve(electInstance(address, encodeInstanceMessage({}), true));
        InThread<HandOffResult> launch(
            [&] { return handOff(address.socket, encodeInstanceMessage(openMessage({}))); });
        QCOMPARE(launch.result(), HandOffResult::delivered);
        QVERIFY(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
        QCOMPARE(received[0], openMessage({}));
    }

    // An instance that is alive but does not answer is neither replaced nor waited on forever.
    void hungInstanceKept() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        const Election hung = electInstance(address, {}, true);
        QVERIFY(hung.listeningSocket >= 0);
        struct stat before {};
        QCOMPARE(::stat(address.socket.constData(), &before), 0);
        QElapsedTimer clock;
        clock.start();
        const Election next = electInstance(address, encodeInstanceMessage({}), true, 300ms);
        QCOMPARE(next.outcome, Election::Outcome::unanswered);
        // The 300 ms given, not the five-second default nor forever.
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 4500,
                 qPrintable(QString::number(clock.elapsed())));
        struct stat after {};
        QCOMPARE(::stat(address.socket.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        ::close(hung.listeningSocket);
    }

    // A relaunch may start before the old instance is gone: the launch waits for it to go, then
    // takes over.
    void quittingInstanceReplaced() {
        const InstanceAddress address = InstanceAddress::forThisSession();
        const Election quitting = electInstance(address, {}, true);
        QVERIFY(quitting.listeningSocket >= 0);
        InThread<Election> relaunch(
            [&] { return electInstance(address, encodeInstanceMessage({}), true); });
        QTest::qWait(100); // the launch is in the backlog, waiting for its answer
        QVERIFY(!relaunch.isFinished());
        ::close(quitting.listeningSocket);
        const std::optional<Election> next = relaunch.result();
        QVERIFY(next);
        QCOMPARE(next->outcome, Election::Outcome::elected);
        QVERIFY(next->listeningSocket >= 0);
        serve(*next);
        InThread<HandOffResult> launch(
            [&] { return handOff(address.socket, encodeInstanceMessage({})); });
        QCOMPARE(launch.result(), HandOffResult::delivered);
    }

    // Garbage is dropped unanswered, and a launch that stalls holds up no other.
    void badConnectionsDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stalls");
        QTest::newRow("malformed body") << frame("\x01\x09garbage") << false;
        QTest::newRow("empty body") << frame({}) << false;
        QTest::newRow("stated size over the limit")
            << QByteArray("\x00\x80\x00\x01", 4) + encodeInstanceMessage({}) << false;
        QTest::newRow("more than the stated size")
            << frame(encodeInstanceMessage({})) + "x" << false;
        QTest::newRow("cut short") << frame(encodeInstanceMessage({})).chopped(1) << true;
        QTest::newRow("nothing") << QByteArray() << true;
    }
    void badConnectionsDropped() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stalls);
        const InstanceAddress address = startInstance();
        InThread<QByteArray> bad([&] { return exchange(address.socket, bytes, 8000); });
        if (!stalls)
            QCOMPARE(bad.result(), QByteArray());
        InThread<HandOffResult> next([&] {
            return handOff(address.socket, encodeInstanceMessage(openMessage({"/x.png"})));
        });
        QCOMPARE(next.result(), HandOffResult::delivered);
        QCOMPARE(bad.result(), QByteArray());
        QVERIFY(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received[0], openMessage({"/x.png"}));
    }

    // A process of the same user that holds every reading slot open and sends nothing delays
    // no launch: a new connection takes the place of the oldest, and a silent peer is closed
    // well before a launch would give up on the instance.
    void stalledPeersHoldUpNoLaunch() {
        const InstanceAddress address = startInstance();
        std::vector<int> stalled;
        const auto closeAll = qScopeGuard([&] {
            for (const int fd : stalled)
                ::close(fd);
        });
        socklen_t size = 0;
        const sockaddr_un to = addressOf(address.socket, size);
        for (std::size_t i = 0; i < InstanceServer::maxConnections + 4; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&to), size), 0);
            stalled.push_back(fd);
        }
        QTest::qWait(50); // the instance takes them all in
        QElapsedTimer clock;
        clock.start();
        InThread<HandOffResult> launch([&] {
            return handOff(address.socket, encodeInstanceMessage(openMessage({"/y.png"})));
        });
        QCOMPARE(launch.result(), HandOffResult::delivered);
        QVERIFY(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
        QCOMPARE(received[0], openMessage({"/y.png"}));
        for (const int fd : stalled) {
            char byte = 0;
            const bool closed =
                QTest::qWaitFor([&] { return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 8000);
            QVERIFY(closed);
        }
        QVERIFY2(clock.elapsed() < handOffTimeout.count(),
                 qPrintable(QString::number(clock.elapsed())));
    }

    // The receiver runs a modal dialog (a nested event loop) for the first launch: the second
    // is still answered and handed on.
    void busyReceiverStillAnswers() {
        const InstanceAddress address = startInstance();
        bool secondWhileBusy = false;
        connect(server.get(), &InstanceServer::messageReceived, this, [&] {
            if (received.size() != 1)
                return;
            QEventLoop dialog;
            QTimer::singleShot(4000, &dialog, &QEventLoop::quit);
            connect(server.get(), &InstanceServer::messageReceived, &dialog, &QEventLoop::quit);
            dialog.exec();
            secondWhileBusy = received.size() == 2;
        });
        const InstanceMessage first = openMessage({"/first.png"});
        const InstanceMessage second = openMessage({"/second.png"});
        InThread<std::pair<HandOffResult, HandOffResult>> launches([&] {
            const HandOffResult a = handOff(address.socket, encodeInstanceMessage(first));
            return std::pair(a, handOff(address.socket, encodeInstanceMessage(second)));
        });
        QCOMPARE(launches.result(), std::pair(HandOffResult::delivered, HandOffResult::delivered));
        QVERIFY(QTest::qWaitFor([&] { return secondWhileBusy; }, 3000));
        QCOMPARE(received, (std::vector{first, second}));
    }

    void twoLaunchesRacing() {
        for (int round = 0; round < 25; ++round) {
            server.reset();
            received.clear();
            QTemporaryDir session;
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
            const InstanceAddress address = InstanceAddress::forThisSession();
            const InstanceMessage messages[] = {openMessage({"/a.png"}), openMessage({"/b.png"})};
            std::latch start(2);
            const auto launch = [&](int which) {
                return [&, which] {
                    start.arrive_and_wait();
                    return electInstance(address, encodeInstanceMessage(messages[which]), true);
                };
            };
            InThread<Election> a(launch(0));
            InThread<Election> b(launch(1));
            // The one that became the instance comes back at once; the other waits for it.
            QVERIFY(QTest::qWaitFor([&] { return a.isFinished() || b.isFinished(); }, 5000));
            const bool aWon = a.isFinished();
            const Election winner = *(aWon ? a : b).result();
            serve(winner);
            const std::optional<Election> loser = (aWon ? b : a).result();
            QVERIFY(loser);
            QCOMPARE(loser->outcome, Election::Outcome::handedOff);
            QVERIFY(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
            QCOMPARE(received.size(), size_t(1));
            QCOMPARE(received[0], messages[aWon ? 1 : 0]);
        }
    }

    // Anyone may connect to an abstract name: another user's launch is closed unanswered.
    void otherUserRefusedByInstance() {
        InstanceAddress address{abstractName(), {}};
        serve(electInstance(address, {}, true));
        socklen_t size = 0;
        const sockaddr_un target = addressOf(address.socket, size);
        const QByteArray bytes = frame(encodeInstanceMessage(openMessage({"/etc/shadow"})));
        const pid_t child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls in the child of a threaded process.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), size) != 0)
                ::_exit(4);
            ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, 4000) != 1)
                ::_exit(2); // neither answered nor closed
            char ack = 0;
            // The instance closes with our message unread: a reset or an end, never the ack.
            ::_exit(::recv(fd, &ack, 1, 0) == 1 ? 1 : 0);
        }
        QVERIFY(child > 0);
        QCOMPARE(childStatus(child), 0);
        QTest::qWait(50);
        QVERIFY(received.empty());
        // The same bytes from this user are taken.
        InThread<QByteArray> ours([&] { return exchange(address.socket, bytes); });
        QCOMPARE(ours.result(), QByteArray(1, instanceAck));
        QVERIFY(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
        QCOMPARE(received[0], openMessage({"/etc/shadow"}));
    }

    // Another user listening on our abstract name is not our instance: nothing is sent to it.
    void otherUsersInstanceNotTrusted() {
        const QByteArray name = abstractName();
        socklen_t size = 0;
        const sockaddr_un own = addressOf(name, size);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), size) != 0 ||
                ::listen(fd, 4) != 0)
                ::_exit(4);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(6);
            pollfd incoming{fd, POLLIN, 0};
            if (::poll(&incoming, 1, 4000) != 1)
                ::_exit(5);
            const int launch = ::accept(fd, nullptr, nullptr);
            char bytes[64];
            pollfd in{launch, POLLIN, 0};
            const ssize_t n =
                ::poll(&in, 1, 4000) == 1 ? ::recv(launch, bytes, sizeof bytes, 0) : -1;
            if (n > 0) // a message reached us: answer it as the instance would
                ::send(launch, &instanceAck, 1, MSG_NOSIGNAL);
            ::_exit(n == 0 ? 0 : n > 0 ? 1 : 2); // 0: closed without sending
        }
        QVERIFY(child > 0);
        ::close(ready[1]);
        char r = 0;
        QCOMPARE(::read(ready[0], &r, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(handOff(name, encodeInstanceMessage(openMessage({"/home/ana/secret.png"}))),
                 HandOffResult::noInstance);
        QCOMPARE(childStatus(child), 0);
    }
};

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
