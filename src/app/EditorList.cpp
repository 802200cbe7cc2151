// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/EditorList.h"

#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "platform/posix/SystemCalls.h"

#include <QCursor>
#include <QGuiApplication>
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

// glibc keeps freed memory in its heaps for reuse; an editor holds tens of megabytes of pixels
// and caches, which the process should hand back once the window is gone.
void returnFreedMemory() {
    SystemCalls::returnFreeMemory();
}

} // namespace

EditorList::EditorList(EditorServices editorServices)
    : services(std::move(editorServices)) {}

EditorList::~EditorList() = default;

void EditorList::open(ImageRef image, double pixelsPerPoint) {
    auto controller =
        std::make_unique<EditorWindowController>(std::move(image), pixelsPerPoint, services);
    const QPointer<EditorList> self(this);
    controller->onClose = [self](EditorWindowController* closing) {
        if (self)
            self->remove(closing);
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

// Called from inside the window's close event: the controller is released once that event is
// over, never deleted here.
void EditorList::remove(EditorWindowController* closing) {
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
