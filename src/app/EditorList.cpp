// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/EditorList.h"

#include "app/EditorPlacement.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "platform/WindowActivation.h"
#include "platform/posix/SystemCalls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// New editors open on the screen the user is looking at, which is where the pointer is.
const QScreen* screenUnderPointer() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The frame of the newest editor still open, and its title bar's height as the window manager
// drew it (none before it is shown, or on a platform without frames).
struct Neighbour {
    QRect frame;
    int titleBar = 0;
};

std::optional<Neighbour>
newestOpen(const std::vector<std::unique_ptr<EditorWindowController>>& list) {
    if (list.empty() || !list.back()->window()->isVisible())
        return std::nullopt;
    const EditorWindow& window = *list.back()->window();
    return Neighbour{window.frameGeometry(),
                     window.geometry().top() - window.frameGeometry().top()};
}

void place(QWidget& window, const std::optional<Neighbour>& newest) {
    const QScreen* screen = screenUnderPointer();
    if (!screen)
        return;
    const int step = newest ? std::max(EditorPlacement::defaultStep, newest->titleBar)
                            : EditorPlacement::defaultStep;
    window.move(
        EditorPlacement::position(window.frameGeometry().size(), screen->availableGeometry(),
                                  newest ? std::optional(newest->frame) : std::nullopt, step));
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

void EditorList::open(ImageRef image, double pixelsPerPoint, QByteArrayView activationToken) {
    auto controller =
        std::make_unique<EditorWindowController>(std::move(image), pixelsPerPoint, services);
    const QPointer<EditorList> self(this);
    controller->onClose = [self](EditorWindowController* closing) {
        if (self)
            self->remove(closing);
    };
    EditorWindow& window = *controller->window();
    const std::optional<Neighbour> newest = newestOpen(list);
    list.push_back(std::move(controller));
    // Placed before it is shown, so that it does not jump, and again once shown, when the
    // window manager may have told the size of its frame.
    place(window, newest);
    window.show();
    place(window, newest);
    window.raise();
    if (QWindow* handle = window.windowHandle())
        WindowActivation::activate(*handle, activationToken);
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
