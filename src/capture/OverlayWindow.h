// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/OverlayPainter.h"
#include "capture/ScreenShot.h"

#include <QRasterWindow>

#include <functional>
#include <optional>

// A borderless window over one whole screen, above everything and unseen by the window
// manager, showing that screen's frozen picture with the selection drawn over it. It turns
// pointer and key input into desktop device pixels and hands them on. Until it has the picture
// it draws nothing at all: shown before the screen is read, it leaves what it covers as it is.

class OverlayWindow final : public QRasterWindow {
public:
    struct Handlers {
        std::function<void(QPoint)> onMove;
        std::function<void(QPoint)> onPress;
        std::function<void(QPoint)> onRelease;
        std::function<void()> onCancel;
        std::function<void()> onToggleMode;
    };

    OverlayWindow(const ScreenArea& area, Handlers handlers);

    // The screen's frozen picture, painted whole from now on.
    void setFrozen(QImage frozen);
    // Repaints what differs from the view shown so far.
    void setView(const OverlayView& view);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint toDesktop(QPointF local) const;

    ScreenArea area;
    std::optional<OverlayPainter> painter;
    OverlayView view;
    Handlers handlers;
    bool painted = false;
};
