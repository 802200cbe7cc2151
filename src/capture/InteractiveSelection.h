// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/OverlayWindow.h"
#include "capture/ScreenShot.h"
#include "capture/SelectionModel.h"

#include <QEventLoop>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

// Lets the user choose what to capture on the frozen screens: one overlay per screen, dimmed
// but for the choice, with a hint, the crosshair, a magnifier and the live size in pixels. Drag to
// select an area; Space switches to window mode (and back), where a click takes the window under
// the pointer with its frame; Escape or a right click cancels.
class InteractiveSelection final : public QObject {
public:
    // One overlay for each of `screens`, as the picture to come will have them.
    InteractiveSelection(const std::vector<ScreenArea>& screens,
                         std::vector<WindowFrame> windowsTopFirst, SelectionMode mode,
                         std::optional<QPoint> pointer);
    ~InteractiveSelection() override;

    // Maps the overlays before they have a picture, once the X server has them on the screen:
    // they draw nothing yet and leave the screen as it is, for it to be read under them. Only
    // where no compositing manager runs, which would show them as empty windows.
    void mapBlank();
    // The frozen picture of the screens, shown from now on. The overlays show `shot`'s own
    // pixels, not copies: it must outlive this object.
    void showFrozen(const ScreenShot& shot);
    // Shows the overlays and runs until the user has chosen: the chosen rectangle on the
    // desktop (device pixels), or nothing when the user cancelled. The overlays are gone when
    // it returns.
    std::optional<QRect> exec();
    // The window the user chose in window mode, once exec() has returned its rectangle.
    std::optional<WindowFrame> chosenWindow() const { return model.chosenWindow(); }

private:
    void pointerMoved(QPoint point);
    void pressed(QPoint point);
    void released(QPoint point);
    void toggleMode();
    void finish(std::optional<QRect> chosen);
    void refresh();
    void grabInput(int attemptsLeft);

    SelectionModel model;
    std::vector<std::unique_ptr<OverlayWindow>> overlays;
    QEventLoop loop;
    std::optional<QRect> result;
    bool done = false;
    bool keyboardGrabbed = false;
    bool pointerGrabbed = false;
};
