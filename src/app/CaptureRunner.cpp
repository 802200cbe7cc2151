// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/CaptureRunner.h"

#include "app/AppAlerts.h"
#include "app/ScreenScale.h"
#include "platform/CapturePermission.h"
#include "platform/posix/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {

// Every capture file lands here: private to this user, unlike the shared /tmp.
QString captureFolderName() {
    return QStringLiteral("captures");
}

QString newCaptureFileName() {
    return QStringLiteral("pixelmarque-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
}

} // namespace

CaptureCommand captureCommand(CaptureKind kind) {
    const QString interactive = QStringLiteral("-i");
    const QString silent = QStringLiteral("-x");
    const QString mainScreen = QStringLiteral("-m");
    switch (kind) {
    case CaptureKind::area:
        return {{interactive, silent}, 0.15};
    case CaptureKind::window:
        return {{interactive, QStringLiteral("-W"), silent}, 0.15};
    case CaptureKind::fullScreen:
        return {{silent, mainScreen}, 0.25};
    case CaptureKind::delayed:
        return {{silent, mainScreen, QStringLiteral("-T"), QStringLiteral("5")}, 0.25};
    }
    return {};
}

CaptureRunner::CaptureRunner(std::shared_ptr<CapturePermission> capturePermission,
                             Hooks runnerHooks, QString tool)
    : permission(std::move(capturePermission))
    , hooks(std::move(runnerHooks))
    , toolPath(std::move(tool)) {}

CaptureRunner::~CaptureRunner() = default;

QString CaptureRunner::defaultToolPath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("pixelmarque-screencapture");
    // PIXELMARQUE_TOOL_FOLDER is the install's libexec folder relative to its bin folder, so an
    // installed tree works wherever it was moved as a whole.
    const QString installed =
        QDir::cleanPath(programFolder.filePath(QStringLiteral(PIXELMARQUE_TOOL_FOLDER "/") + name));
    return QFileInfo::exists(installed) ? installed : programFolder.filePath(name);
}

void CaptureRunner::runCapture(const QStringList& arguments, double delaySeconds) {
    if (capturing)
        return;
    if (!permission->isGranted()) {
        hooks.showPermissionAlert();
        return;
    }
    capturing = true;
    const int delay = int(std::lround(delaySeconds * 1000));
    // The runner as context: a capture still waiting dies with it.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, arguments] { startTool(arguments); });
}

void CaptureRunner::startTool(const QStringList& arguments) {
    const std::optional<QString> folder = privateFolder(captureFolderName());
    if (!folder) {
        failToStart(QStringLiteral("aucun dossier privé où écrire la capture."));
        return;
    }
    const QString path = *folder + u'/' + newCaptureFileName();
    auto* tool = new QProcess(this);
    // The tool's own complaints belong in the same terminal as ours.
    tool->setProcessChannelMode(QProcess::ForwardedChannels);
    tool->setProgram(toolPath);
    tool->setArguments(QStringList(arguments) << path);
    // The file is ours alone, read once and deleted: the tool may write it for speed rather
    // than size (see the tool's CaptureEncoding.h).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIXELMARQUE_CAPTURE_FILE"), QStringLiteral("private"));
    tool->setProcessEnvironment(environment);
    connect(tool, &QProcess::finished, this, [this, tool, path] {
        tool->deleteLater();
        didCapture(path);
    });
    connect(tool, &QProcess::errorOccurred, this, [this, tool](QProcess::ProcessError error) {
        // Other errors of a running tool end in `finished` as well.
        if (error != QProcess::FailedToStart)
            return;
        tool->deleteLater();
        failToStart(tool->errorString());
    });
    tool->start();
}

void CaptureRunner::failToStart(const QString& reason) {
    capturing = false;
    runAlert(QStringLiteral("Impossible de lancer la capture : ") + reason);
}

void CaptureRunner::didCapture(const QString& path) {
    capturing = false;
    // Cancelled, or the tool wrote nothing: no window and no message.
    if (!QFileInfo::exists(path))
        return;
    hooks.openEditor(path, screenScaleFloor());
    // Loading read the whole file, so the editor no longer needs it, whether it opened or not.
    QFile::remove(path);
}
