// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/InteractiveSelection.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

// Another client (a menu, the window manager) may hold the keyboard or the pointer for a
// moment; Escape and clicks must reach us all the same, so the grabs are tried again for about
// a second.
constexpr int grabAttempts = 40;
constexpr int grabInterval = 25; // ms

} // namespace

InteractiveSelection::InteractiveSelection(const std::vector<ScreenArea>& screens,
                                           std::vector<WindowFrame> windowsTopFirst,
                                           SelectionMode mode, std::optional<QPoint> pointer)
    : model(boundingRect(screens), std::move(windowsTopFirst), mode) {
    if (pointer)
        model.movePointer(*pointer);
    const OverlayWindow::Handlers handlers{
        [this](QPoint point) { pointerMoved(point); },
        [this](QPoint point) { pressed(point); },
        [this](QPoint point) { released(point); },
        [this] { finish(std::nullopt); },
        [this] { toggleMode(); },
    };
    for (const ScreenArea& screen : screens)
        overlays.push_back(std::make_unique<OverlayWindow>(screen, handlers));
}

InteractiveSelection::~InteractiveSelection() = default;

void InteractiveSelection::mapBlank() {
    for (const std::unique_ptr<OverlayWindow>& overlay : overlays)
        overlay->show();
    QGuiApplication::sync();
}

void InteractiveSelection::showFrozen(const ScreenShot& shot) {
    for (std::size_t i = 0; i < overlays.size() && i < shot.screens.size(); ++i)
        overlays[i]->setFrozen(shot.view(shot.screens[i].geometry));
}

std::optional<QRect> InteractiveSelection::exec() {
    refresh();
    for (const std::unique_ptr<OverlayWindow>& overlay : overlays)
        overlay->show();
    grabInput(grabAttempts);
    if (!done)
        loop.exec();
    for (const std::unique_ptr<OverlayWindow>& overlay : overlays)
        overlay->hide();
    // The overlays must leave the screen now, not when the file is written.
    QGuiApplication::sync();
    return result;
}

// One overlay takes every key and pointer event, whichever screen the pointer is on; the
// positions it hands on are desktop positions all the same.
void InteractiveSelection::grabInput(int attemptsLeft) {
    if (done || overlays.empty())
        return;
    OverlayWindow& first = *overlays.front();
    keyboardGrabbed = keyboardGrabbed || first.setKeyboardGrabEnabled(true);
    pointerGrabbed = pointerGrabbed || first.setMouseGrabEnabled(true);
    if ((!keyboardGrabbed || !pointerGrabbed) && attemptsLeft > 1)
        QTimer::singleShot(grabInterval, this,
                           [this, attemptsLeft] { grabInput(attemptsLeft - 1); });
}

void InteractiveSelection::refresh() {
    const OverlayView view{model.mode(), model.highlight(), model.pointer()};
    for (const std::unique_ptr<OverlayWindow>& overlay : overlays)
        overlay->setView(view);
}

void InteractiveSelection::pointerMoved(QPoint point) {
    model.movePointer(point);
    refresh();
}

void InteractiveSelection::pressed(QPoint point) {
    model.press(point);
    refresh();
}

void InteractiveSelection::released(QPoint point) {
    if (std::optional<QRect> chosen = model.release(point))
        finish(chosen);
    else
        refresh();
}

void InteractiveSelection::toggleMode() {
    model.toggleMode();
    refresh();
}

void InteractiveSelection::finish(std::optional<QRect> chosen) {
    if (done)
        return;
    done = true;
    result = chosen;
    loop.quit();
}
