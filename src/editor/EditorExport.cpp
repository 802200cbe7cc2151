// The three ways an edited image leaves the editor: the clipboard, a file, a share service.
#include "editor/EditorWindowController.h"
#include "imageio/ImageEncoder.h"

#include "canvas/CanvasView.h"
#include "editor/ClipboardImage.h"
#include "editor/EditorIcons.h"
#include "editor/EditorWindow.h"
#include "editor/FormatHandler.h"
#include "editor/ImageExport.h"
#include "editor/SavedFile.h"
#include "platform/posix/PrivateFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Written by finishSave() after a successful write, so a cancelled or failed save does not change
// the next start folder.
const QString lastSaveDirectoryKey = QStringLiteral("lastSaveDirectory");
const int closeDelayAfterCopy = 550; // ms: long enough to see "Copié ✓"

// QSettings cannot be copied; returning it by value relies on C++17 building it in place. A change
// made through the temporary is written out when it is destroyed.
QSettings settings() {
    return QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"));
}

// The last folder saved to, else the desktop folder, else an empty string, on which saveImage()
// leaves the dialog's own start folder alone.
QString saveStartFolder() {
    const QString last = settings().value(lastSaveDirectoryKey).toString();
    if (!last.isEmpty())
        return last;
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return desktops.isEmpty() ? QString() : desktops.constFirst();
}

} // namespace

// Commits a label still being typed, then flattens. A failed flattening is reported rather
// than exported as the bare image.
std::optional<ImageRef> EditorWindowController::imageToExport() {
    // Has to precede session(): the label being typed becomes part of the session here, and would
    // otherwise be absent from the export.
    canvasView->commitTextField();
    std::optional<ImageRef> image = exportableImage(canvasView->session());
    if (!image)
        showAlert(QStringLiteral("L'image annotée n'a pas pu être préparée : rien n'a été "
                                 "exporté. Vos annotations sont conservées."));
    return image;
}

// open() returns at once, so callers carry on while the alert is up; the alert deletes itself when
// closed.
void EditorWindowController::showAlert(const QString& message) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                        QStringLiteral("Pixelmarque"), QMessageBox::Ok, editorWindow.get());
    alert->setInformativeText(message);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void EditorWindowController::copyImage() {
    const std::optional<ImageRef> image = imageToExport();
    // A failed flattening has already been reported by imageToExport(). After either failure the
    // button keeps its label and the window stays open.
    if (!image || !ClipboardImage::copy(*image, exportDpi(canvasView->session())))
        return;
    copyButton->setText(QStringLiteral("Copié \u2713"));
    copyButton->setIcon(editorIcon(EditorIcon::copied));
    copyButton->setAccessibleDescription(QStringLiteral("Copié"));
    platform.sound->play(Sound::Event::complete);
    // `this` is the timer's context, so the close is dropped if the controller is destroyed during
    // the delay.
    QTimer::singleShot(closeDelayAfterCopy, this, [this] { editorWindow->close(); });
}

void EditorWindowController::saveImage() {
    if (!editorWindow)
        return;
    // Rendered before the dialog opens, so a failed flattening shows its alert instead of asking
    // for a name, and the file holds the image as it was when saving was requested.
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    // Qt's own dialog: it is the one that can be window-modal on every desktop and that lets the
    // format choice rewrite the name.
    auto* dialog = new QFileDialog(editorWindow.get());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters({FormatHandler::pngFilter, FormatHandler::jpegFilter});
    const QString start = saveStartFolder();
    if (!start.isEmpty())
        dialog->setDirectory(start);
    // A bare name, so the folder set above stands. Its extension matches the first filter, the one
    // selected at the start.
    dialog->selectFile(defaultName() + QStringLiteral(".png"));
    auto* format = new FormatHandler(dialog, dialog);
    connect(dialog, &QFileDialog::filterSelected, format, &FormatHandler::changed);
    const QPointer<EditorWindowController> self(this);
    // The dialog answers after this function has returned, so the lambda carries its own copy of
    // the reference instead of pointing at the local optional.
    const ImageRef rendered = *image;
    connect(dialog, &QFileDialog::fileSelected, this, [self, rendered](const QString& path) {
        if (self && !path.isEmpty())
            self->finishSave(path, rendered);
    });
    dialog->open();
}

// The format follows the name finally accepted, not the filter selected in the dialog. The
// resolution is read from the session now, whereas the pixels were rendered before the dialog
// opened.
void EditorWindowController::finishSave(const QString& path, const ImageRef& image) {
    const std::optional<QByteArray> bytes =
        ImageEncoder::encode(*image, imageTypeForName(path), exportDpi(canvasView->session()));
    if (!bytes)
        return;
    // A failure leaves the editor open with its annotations, so the user can try another place;
    // the folder is remembered and the window closed only after a complete write.
    if (const std::optional<QString> failure = writeSavedFile(path, *bytes)) {
        showAlert(QStringLiteral("L'image n'a pas pu être enregistrée sous « %1 ».\n%2")
                      .arg(QFileInfo(path).fileName(), *failure));
        return;
    }
    // Keeps the folder alone: saving /data/images/a.png stores /data/images.
    settings().setValue(lastSaveDirectoryKey, QFileInfo(path).absolutePath());
    editorWindow->close();
}

// Writes the file before showing the menu, because a share service is given nothing but its path.
void EditorWindowController::shareImage() {
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    const std::optional<QByteArray> png = ImageEncoder::encode(
        **image, ImageEncoder::ImageType::png, exportDpi(canvasView->session()));
    if (!png)
        return;
    // Without a private folder, or when the write fails, nothing is offered: there is no file
    // another program could read.
    const std::optional<QString> folder = privateFolder(QStringLiteral("PixelmarqueShare"));
    if (!folder)
        return;
    const QString path = *folder + QLatin1Char('/') + defaultName() + QStringLiteral(".png");
    // A value here is a failure message, so the menu is reached only when the result is empty.
    if (writeSavedFile(path, *png))
        return;
    showShareMenu(path);
}

void EditorWindowController::showShareMenu(const QString& filePath) {
    // Drops the menu of an earlier share, whose actions still carry that share's path.
    delete shareMenu;
    shareMenu = new QMenu(editorWindow.get());
    shareMenu->setObjectName(QStringLiteral("shareMenu"));
    shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ShareService& service : platform.share->available()) {
        QAction* action = shareMenu->addAction(service.title);
        // The function and the path are copied into the lambda: `service` is gone once the loop
        // ends, long before an entry is picked. The menu as context ends the connection with it.
        connect(action, &QAction::triggered, shareMenu,
                [share = service.share, filePath] { share(filePath); });
    }
    // Above the button, its left edge on the button's.
    const QPoint anchor = shareButton->mapToGlobal(QPoint(0, 0));
    // sizeHint() is used because a menu not yet shown has no final height, and it must be read
    // after the entries are added. A button top at y = 700 and a hint of 120 put the menu's top at
    // 580.
    shareMenu->popup(anchor - QPoint(0, shareMenu->sizeHint().height()));
}
