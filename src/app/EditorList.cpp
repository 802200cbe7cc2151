// The open editors: opening an image in a new one, the open dialog, and removal on close.
#include "app/AppDelegate.h"

#include "app/AppAlerts.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "imageio/ImageLoader.h"
#include "platform/posix/SystemCalls.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

// New editors open on the screen the user is looking at, which is where the pointer is.
void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// One filter for every format the decoder reads, so that the dialog lists image files only.
QString imageFilter() {
    const QMimeDatabase mimeDatabase;
    QStringList patterns;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        for (const QString& pattern :
             mimeDatabase.mimeTypeForName(QString::fromLatin1(name)).globPatterns()) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

// glibc keeps freed memory in its heaps for reuse; an editor holds tens of megabytes of pixels
// and caches, which the process should hand back once the window is gone.
void returnFreedMemory() {
    SystemCalls::returnFreeMemory();
}

} // namespace

void AppDelegate::openEditor(const QString& path, double minPixelsPerPoint) {
    std::optional<LoadedImage> loaded = loadImage(path, minPixelsPerPoint);
    if (!loaded) {
        runAlert(QStringLiteral("Impossible de lire l'image."));
        return;
    }
    auto controller = std::make_unique<EditorWindowController>(
        std::move(loaded->image), loaded->pixelsPerPoint, services.editor);
    const QPointer<AppDelegate> self(this);
    controller->onClose = [self](EditorWindowController* closing) {
        if (self)
            self->removeEditor(closing);
    };
    EditorWindow& window = *controller->window();
    list.push_back(std::move(controller));
    // Placed before it is shown, so that it does not jump, and again once shown, when the
    // window manager may have told the size of its frame.
    centreOnScreen(window);
    window.show();
    centreOnScreen(window);
    window.raise();
    window.activateWindow();
}

void AppDelegate::openImage() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(imageFilter());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        openEditor(chosen.front(), 1.0);
}

// Called from inside the window's close event: the controller is released once that event is
// over, never deleted here.
void AppDelegate::removeEditor(EditorWindowController* closing) {
    const auto found = std::find_if(list.begin(), list.end(), [closing](const auto& editor) {
        return editor.get() == closing;
    });
    if (found == list.end())
        return;
    EditorWindowController* released = found->release();
    list.erase(found);
    connect(released, &QObject::destroyed, this, &returnFreedMemory);
    released->deleteLater();
}
