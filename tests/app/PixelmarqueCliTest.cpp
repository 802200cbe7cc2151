// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Runs the built pixelmarque executable as a user would from a terminal: its output, its exit
// status, and a second launch handing its request to the running instance.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class PixelmarqueCliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> session;

    // A session of its own: runtime and configuration folders, no display, no session bus.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
              "NOTIFY_SOCKET", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"})
            env.remove(name);
        env.insert("XDG_RUNTIME_DIR", session->filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", session->filePath("config"));
        env.insert("HOME", session->path());
        env.insert("PIXELMARQUE_PLATFORM", "null");
        return env;
    }

    QProcessEnvironment withDisplay() const {
        QProcessEnvironment env = environment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    Run run(const QStringList& arguments, const QProcessEnvironment& env) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(session->path());
        process.start(PIXELMARQUE_BINARY, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A datagram socket where the instance says it is ready.
    int listenForReadiness(const QString& path) const {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private slots:
    void init() {
        session = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(session->path()).mkdir("runtime"));
        QVERIFY(QFile::setPermissions(session->filePath("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void cleanup() { session.reset(); }

    void version() {
        const Run result = run({"--version"}, environment());
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, "pixelmarque " PIXELMARQUE_VERSION "\n");
        QCOMPARE(result.err, QString());
    }

    void help() {
        const Run result = run({"--help"}, environment());
        QCOMPARE(result.status, 0);
        QVERIFY(result.out.startsWith("Utilisation : pixelmarque"));
        QVERIFY(result.out.contains("capture delayed") && result.out.contains("open [FICHIER...]"));
        QCOMPARE(result.err, QString());
    }

    void unknownWord() {
        const Run result = run({"ouvrir", "a.png"}, environment());
        QCOMPARE(result.status, 2);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err, "pixelmarque : commande inconnue « ouvrir »\n"
                             "Essayez « pixelmarque --help » pour en savoir plus.\n");
    }

    // A capture command is understood and goes on to the app, which needs a display.
    void captureNeedsTheApp() {
        const Run result = run({"capture", "screen"}, environment());
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith("pixelmarque : aucun affichage graphique"),
                 qPrintable(result.err));
    }

    // The relative name is reported as the absolute path the app would have opened. The file
    // still goes to the app, which says so in a window too; with no display there is none.
    void openMissingFile() {
        const Run result = run({"open", "absent.png"}, environment());
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QString());
        QVERIFY2(result.err.startsWith("pixelmarque : impossible de lire l'image « " +
                                       session->filePath("absent.png") +
                                       " » : fichier ou dossier introuvable\n"),
                 qPrintable(result.err));
        QVERIFY(!QFile::exists(session->filePath("runtime/pixelmarque/instance")));
    }

    void noDisplay() {
        QElapsedTimer clock;
        clock.start();
        const Run result = run({}, environment());
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err.count(u'\n'), 1);
        QVERIFY2(result.err.startsWith("pixelmarque : aucun affichage graphique"),
                 qPrintable(result.err));
        // Nobody listens for later launches of a process that is not running.
        QVERIFY(!QFile::exists(session->filePath("runtime/pixelmarque/instance")));
    }

    // The first launch becomes the instance and says so; later ones hand their request over and
    // end, with the status of their own file checks. The instance starts into the modal open
    // dialog: launches are answered all the same, at once.
    void secondLaunchHandsOff() {
        const int ready = listenForReadiness(session->filePath("runtime/notify"));
        QVERIFY(ready >= 0);
        QProcessEnvironment env = withDisplay();
        env.insert("NOTIFY_SOCKET", session->filePath("runtime/notify"));
        QProcess instance;
        instance.setProcessEnvironment(env);
        instance.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        instance.start(PIXELMARQUE_BINARY, QStringList{"open"});
        QVERIFY(instance.waitForStarted(10000));
        char notice[64] = {};
        ssize_t noticeSize = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                noticeSize = ::recv(ready, notice, sizeof notice, 0);
                return noticeSize > 0 || instance.state() == QProcess::NotRunning;
            },
            30000));
        ::close(ready);
        QCOMPARE(QByteArray(notice, int(noticeSize)), QByteArray("READY=1"));
        QVERIFY(QFile::exists(session->filePath("runtime/pixelmarque/instance")));

        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(session->filePath("shot.png")));
        QElapsedTimer clock;
        clock.start();
        const Run open = run({"open", "shot.png", "gone.png"}, withDisplay());
        // Handed over, not waiting out the five-second timeout of an instance that never answers.
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(open.status, 1); // one file could not be read, the other was handed on
        QCOMPARE(open.err, "pixelmarque : impossible de lire l'image « " +
                               session->filePath("gone.png") +
                               " » : fichier ou dossier introuvable\n");
        const Run again = run({}, withDisplay());
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out + again.err, QString());
        // A launch that could hand nothing on would have needed no display: it really went to
        // the instance, which is still the only one.
        const Run noDisplayLaunch = run({"open", "shot.png"}, environment());
        QCOMPARE(noDisplayLaunch.status, 0);
        QCOMPARE(noDisplayLaunch.err, QString());
        QCOMPARE(instance.state(), QProcess::Running);

        instance.terminate();
        QVERIFY(instance.waitForFinished(10000));
    }

    void twoLaunchesAtOnce() {
        QProcess launches[2];
        for (QProcess& launch : launches) {
            launch.setProcessEnvironment(withDisplay());
            launch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        for (QProcess& launch : launches)
            launch.start(PIXELMARQUE_BINARY, QStringList{});
        // The one that handed its request on ends; the instance keeps running.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return launches[0].state() == QProcess::NotRunning ||
                       launches[1].state() == QProcess::NotRunning;
            },
            20000));
        QTest::qWait(300);
        const int ended = launches[0].state() == QProcess::NotRunning ? 0 : 1;
        QProcess& instance = launches[1 - ended];
        QCOMPARE(instance.state(), QProcess::Running);
        QCOMPARE(launches[ended].exitStatus(), QProcess::NormalExit);
        QCOMPARE(launches[ended].exitCode(), 0);
        instance.terminate();
        QVERIFY(instance.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(PixelmarqueCliTest)
#include "PixelmarqueCliTest.moc"
