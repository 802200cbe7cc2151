// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"
#include "platform/posix/ReadyNotifier.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

void print(FILE* stream, const QString& text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Without any of these, Qt would abort with a message of its own when it finds no display.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The launch's activation token. XDG_ACTIVATION_TOKEN is taken out of the environment: the
// instance uses it for the window this launch's request shows, and the programs it starts later
// must not inherit it. DESKTOP_STARTUP_ID stays: on X11, Qt takes it at start for the first
// window it shows and ends the launcher's startup notification with it.
QByteArray takeActivationToken() {
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : token;
}

// Reports on standard error the files of an open command that cannot be images. They are still
// handed to the app, which tells the user in a window too: launched from a file manager or a
// desktop shortcut, nobody reads standard error.
int reportUnreadableFiles(const AppRequest& request) {
    if (request.action != AppRequest::Action::open || request.files.isEmpty())
        return 0;
    const CheckedFiles checked = checkImageFiles(request.files);
    print(stderr, checked.errors);
    return checked.errors.isEmpty() ? 0 : 1;
}

int runInstance(const char* program, int listeningSocket, const InstanceMessage& first,
                const ReadyNotifier& ready) {
    // Qt sees none of the arguments: they are ours, already read, and a file to open named like
    // one of Qt's options (-display, -style) must stay a file.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(program), nullptr};
    QApplication::setApplicationName(QStringLiteral("pixelmarque"));
    QApplication::setOrganizationName(QStringLiteral("Pixelmarque"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pixelmarque.Pixelmarque"));
    QApplication app(qtArgc, qtArgv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Pixelmarque"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Every text of ours is French, so the toolkit's own words are too, whatever the locale.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching(first.request.action == AppRequest::Action::login);
    std::unique_ptr<InstanceServer> server;
    if (listeningSocket >= 0) {
        server = std::make_unique<InstanceServer>(listeningSocket);
        QObject::connect(server.get(), &InstanceServer::messageReceived, &delegate,
                         [&delegate](const InstanceMessage& message) {
                             delegate.handle(message.request, message.activationToken);
                         });
    }
    // From the event loop: the request may open a dialog, which must neither hold back the
    // readiness notice nor keep later launches from being answered.
    QTimer::singleShot(0, &delegate, [&delegate, first] {
        delegate.handle(first.request, first.activationToken);
    });
    ready.notifyReady();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    const ReadyNotifier ready = ReadyNotifier::takeFromEnvironment();
    const CommandLineResult parsed = parseCommandLine(argumentsOf(argc, argv), QDir::currentPath());
    if (const auto* done = std::get_if<CommandLineExit>(&parsed)) {
        print(stdout, done->out);
        print(stderr, done->err);
        return done->status;
    }
    const AppRequest& request = std::get<AppRequest>(parsed);
    const int status = reportUnreadableFiles(request);

    const InstanceMessage message{request, takeActivationToken()};
    const QByteArray body = encodeInstanceMessage(message);
    if (body.isEmpty()) {
        print(stderr, QStringLiteral("pixelmarque : trop de fichiers à ouvrir d'un coup.\n"));
        return 1;
    }
    const Election election =
        electInstance(InstanceAddress::forThisSession(), body, displayAvailable());
    switch (election.outcome) {
    case Election::Outcome::handedOff:
        return status;
    case Election::Outcome::unanswered:
        print(stderr,
              QStringLiteral("pixelmarque : Pixelmarque est déjà lancé mais ne répond pas.\n"));
        return 1;
    case Election::Outcome::noInstance:
        print(stderr, QStringLiteral("pixelmarque : aucun affichage graphique disponible "
                                     "(DISPLAY et WAYLAND_DISPLAY sont vides).\n"));
        return 1;
    case Election::Outcome::elected:
        break;
    }
    return runInstance(argv[0], election.listeningSocket, message, ready);
}
