// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppDelegate.h"

#include "app/AppAlerts.h"
#include "app/AppIcons.h"
#include "app/FallbackWindow.h"
#include "app/ImageFile.h"
#include "app/ImageFileDialog.h"
#include "app/LoadFailure.h"
#include "app/QuitKey.h"
#include "app/Relaunch.h"
#include "canvas/BusyCursor.h"
#include "editor/EditorWindowController.h"
#include "platform/PlatformLoader.h"
#include "platform/WindowActivation.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

// How often a queued request looks again whether the dialog that holds it back has closed.
constexpr int modalWatchInterval = 100; // ms
// The permission alert waits for the launch to settle, so that it does not open over nothing.
constexpr int permissionAlertDelay = 1000; // ms

bool applicationModalDialogOpen() {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->windowModality() == Qt::ApplicationModal;
}

// Where a capture can be refused (GNOME on Wayland), the desktop asks once and keeps the answer;
// the first button makes it ask again. Debian's GNOME shows its question in English.
const QString askAgainTitle = QStringLiteral("Redemander l'autorisation");

QString permissionExplanation() {
    return QStringLiteral(
        "Sans elle, GNOME refuse toutes les captures d'écran de Pixelmarque.\n\n"
        "1. Cliquez « Redemander l'autorisation ».\n"
        "2. À la prochaine capture, GNOME demande « Allow Applications to Take Screenshots? » "
        "(« Autoriser les applications à faire des captures d'écran ? ») : cliquez « Allow » "
        "(« Autoriser »).\n"
        "3. Si ça ne marche toujours pas, cliquez « Relancer Pixelmarque » dans le menu de "
        "l'icône ou dans la fenêtre de Pixelmarque.");
}

// Where the login item's entry goes, as the user knows it, with their home folder as "~": the
// one place they can put right when the entry cannot be written or removed.
QString autostartFolderForHint() {
    const QString folder = PlatformLoader::autostartFolder();
    const QString home = QDir::homePath();
    if (home != u'/' && folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
}

} // namespace

AppDelegate::AppDelegate(AppServices appServices, QString captureTool)
    : services(std::move(appServices))
    , editorList(services.editor)
    , capture(services.capturePermission, captureHooks(), std::move(captureTool)) {
    modalWatch.setInterval(modalWatchInterval);
    connect(&modalWatch, &QTimer::timeout, this, &AppDelegate::runPendingRequests);
}

AppDelegate::~AppDelegate() = default;

// The status item shows a capture's countdown and leaves the screen for it; before the status
// item exists (a capture asked on the command line of the first launch) there is nothing to hide.
CaptureRunner::Hooks AppDelegate::captureHooks() {
    return {[this] { showPermissionAlert(); },
            [this](const QString& path, double floor) { openEditor(path, floor); },
            [this](int secondsLeft) {
                if (status)
                    status->showCountdown(secondsLeft);
            },
            [this] {
                if (status)
                    status->clearForCapture();
            },
            [this] { return !status || status->clearedForCapture(); },
            [this] {
                if (status)
                    status->restoreAfterCapture();
            }};
}

StatusMenu::Commands AppDelegate::menuCommands() {
    return {[this] { captureArea(); },       [this] { captureWindow(); },
            [this] { captureFullScreen(); }, [this] { captureDelayed(); },
            [this] { openImage(); },         [this] { toggleLogin(); },
            [this] { relaunch(); },          [this] { quit(); }};
}

// Reads, decodes and opens the editor under the busy cursor, whatever the file: its size is
// unknown before it is read, the disk may be slow, and the step ends in a new window, so a short
// appearance of the cursor reads as "opening" rather than as a flicker. Returns the reason when
// the file gives no image.
std::optional<QString> AppDelegate::loadEditor(const QString& path, double minPixelsPerPoint,
                                               ImageFileOwner owner,
                                               const QByteArray& activationToken) {
    const BusyCursor busy;
    std::variant<LoadedImage, QString> loaded = readImageFile(path, minPixelsPerPoint, owner);
    if (auto* reason = std::get_if<QString>(&loaded))
        return std::move(*reason);
    auto& image = std::get<LoadedImage>(loaded);
    editorList.open(std::move(image.image), image.pixelsPerPoint, activationToken);
    return std::nullopt;
}

// The capture file is the app's own, under a name that means nothing to the user: the alert
// does not name it.
void AppDelegate::openEditor(const QString& path, double minPixelsPerPoint) {
    if (loadEditor(path, minPixelsPerPoint, ImageFileOwner::app))
        runAlert(QStringLiteral("Impossible de lire l'image."));
}

// The editors that can open do so first; the one alert comes over them, and requests that
// arrive while it is up wait in the queue (runPendingRequests()).
// A token is good for one activation: only the first editor that opens takes it.
void AppDelegate::openFiles(const QStringList& paths, const QByteArray& activationToken) {
    std::vector<LoadFailure> failures;
    QByteArray token = activationToken;
    for (const QString& path : paths) {
        if (std::optional<QString> reason = loadEditor(path, 1.0, ImageFileOwner::user, token))
            failures.push_back({path, std::move(*reason)});
        else
            token.clear();
    }
    if (!failures.empty())
        runAlert(loadFailureMessage(failures));
}

void AppDelegate::openImage() {
    if (const std::optional<QString> chosen = chooseImageFile(services.editor.fileChooser().get()))
        openFiles({*chosen});
}

void AppDelegate::applicationDidFinishLaunching(bool atLogin) {
    // The app lives in the tray: closing the last editor must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window of ours (editors, alerts, dialogs, the stand-in window) shows it.
    QGuiApplication::setWindowIcon(AppIcons::application());
    status = std::make_unique<StatusMenu>(menuCommands(),
                                          [this] { return services.loginItem->isEnabled(); });
    quitKey = std::make_unique<QuitKey>([this] { quit(); });
    // Started with the session, the app stays out of sight until the user asks for it.
    status->show(!atLogin);
    registerHotKeys();

    if (!services.capturePermission->isGranted()) {
        services.capturePermission->request();
        QTimer::singleShot(permissionAlertDelay, this, [this] { showPermissionAlert(); });
    }
}

void AppDelegate::handle(const AppRequest& request, const QByteArray& activationToken) {
    pendingRequests.push_back({request, activationToken});
    runPendingRequests();
}

// A request may itself run a dialog (an alert, the open dialog) in a nested event loop; requests
// arriving meanwhile wait in the queue, and this loop takes them up once that dialog is gone.
void AppDelegate::runPendingRequests() {
    if (runningRequests)
        return;
    runningRequests = true;
    while (!pendingRequests.empty() && !applicationModalDialogOpen()) {
        const PendingRequest next = pendingRequests.front();
        pendingRequests.pop_front();
        perform(next);
    }
    runningRequests = false;
    if (pendingRequests.empty())
        modalWatch.stop();
    else if (!modalWatch.isActive())
        modalWatch.start();
}

void AppDelegate::perform(const PendingRequest& pending) {
    const AppRequest& request = pending.request;
    switch (request.action) {
    case AppRequest::Action::start:
        if (FallbackWindow* fallback = fallbackWindow()) {
            fallback->show();
            fallback->raise();
            if (QWindow* handle = fallback->windowHandle())
                WindowActivation::activate(*handle, pending.activationToken);
        }
        break;
    case AppRequest::Action::login:
        break;
    case AppRequest::Action::open:
        if (request.files.isEmpty())
            openImage();
        else
            openFiles(request.files, pending.activationToken);
        break;
    case AppRequest::Action::capture:
        switch (request.capture) {
        case CaptureKind::area:
            captureArea();
            break;
        case CaptureKind::window:
            captureWindow();
            break;
        case CaptureKind::fullScreen:
            captureFullScreen();
            break;
        case CaptureKind::delayed:
            captureDelayed();
            break;
        }
        break;
    }
}

std::optional<AppDelegate::HotKey> AppDelegate::hotKey(std::uint32_t rawValue) {
    const std::optional<HotKeyEntry> entry = hotKeyEntry(rawValue);
    return entry ? std::optional(entry->key) : std::nullopt;
}

void AppDelegate::registerHotKeys() {
    if (hotKeyRefs || !services.hotKeys)
        return;
    hotKeyRefs = services.hotKeys();
    if (!hotKeyRefs)
        return;
    // The press is still being handled when this is called: the capture starts from the event
    // loop afterwards, and not at all once this delegate is gone.
    hotKeyRefs->registerHotKeys(hotKeyCombinations(), [this](std::uint32_t id) {
        QTimer::singleShot(0, this, [this, id] { handleHotKey(id); });
    });
}

void AppDelegate::handleHotKey(std::uint32_t id) {
    if (const std::optional<HotKeyEntry> entry = hotKeyEntry(id))
        runCapture(entry->capture);
}

void AppDelegate::captureArea() {
    runCapture(CaptureKind::area);
}

void AppDelegate::captureWindow() {
    runCapture(CaptureKind::window);
}

void AppDelegate::captureFullScreen() {
    runCapture(CaptureKind::fullScreen);
}

void AppDelegate::captureDelayed() {
    runCapture(CaptureKind::delayed);
}

void AppDelegate::runCapture(CaptureKind kind) {
    const CaptureCommand command = captureCommand(kind);
    runCapture(command.arguments, command.delaySeconds, command.countdownSeconds);
}

void AppDelegate::runCapture(const QStringList& arguments, double delaySeconds,
                             int countdownSeconds) {
    capture.runCapture(arguments, delaySeconds, countdownSeconds);
}

// The check mark is left alone: it is read from the system each time the menu opens.
void AppDelegate::toggleLogin() {
    LoginItem& item = *services.loginItem;
    const std::optional<QString> error =
        item.isEnabled() ? item.unregisterItem() : item.registerItem();
    if (error) {
        runAlert(QStringLiteral("Impossible de modifier le lancement au démarrage : ") + *error +
                 QStringLiteral("\n\nAstuce : Pixelmarque s'inscrit dans le dossier « %1 », qui "
                                "doit vous être accessible en écriture.")
                     .arg(autostartFolderForHint()));
    }
}

void AppDelegate::relaunch() {
    const RelaunchCommand command = relaunchCommand(QCoreApplication::applicationFilePath());
    // Whether the shell started or not, this instance goes.
    QProcess::startDetached(command.program, command.arguments);
    quit();
}

// Nothing is saved and no editor is asked anything.
void AppDelegate::quit() {
    QCoreApplication::quit();
}

void AppDelegate::showPermissionAlert() {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                      QStringLiteral("Autorisation « Capture d'écran » requise"),
                      QMessageBox::NoButton);
    alert.setInformativeText(permissionExplanation());
    QPushButton* askAgain = alert.addButton(askAgainTitle, QMessageBox::AcceptRole);
    QPushButton* restart =
        alert.addButton(QStringLiteral("Relancer Pixelmarque"), QMessageBox::ActionRole);
    QPushButton* later = alert.addButton(QStringLiteral("Plus tard"), QMessageBox::RejectRole);
    alert.setDefaultButton(askAgain);
    alert.setEscapeButton(later);
    alert.exec();
    if (alert.clickedButton() == restart)
        relaunch();
    else if (alert.clickedButton() == askAgain)
        forgetCaptureRefusal();
}

void AppDelegate::forgetCaptureRefusal() {
    if (const std::optional<QString> error = services.capturePermission->forgetRefusal())
        runAlert(QStringLiteral("Impossible de redemander l'autorisation : ") + *error);
}
