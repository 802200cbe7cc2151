// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/CanvasView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>

// A shown, active canvas over a flat image, and helpers that drive it with real events at
// image coordinates. With the default sizes the view scale is 0.5, so even image coordinates
// land on whole widget pixels.
struct CanvasHarness {
    std::unique_ptr<CanvasView> canvas;
    int stateChanges = 0;
    std::vector<Tool> shortcuts;

    explicit CanvasHarness(QSize imageSize = QSize(1600, 1200), QSize viewSize = QSize(840, 640),
                           double pixelsPerPoint = 1, QColor fill = QColor(200, 200, 200)) {
        QImage image(imageSize, QImage::Format_RGB32);
        image.fill(fill);
        canvas = std::make_unique<CanvasView>(makeImageRef(std::move(image)), pixelsPerPoint);
        canvas->onStateChange = [this] { ++stateChanges; };
        canvas->onToolShortcut = [this](Tool tool) { shortcuts.push_back(tool); };
        canvas->resize(viewSize);
        canvas->show();
        canvas->activateWindow();
        if (!QTest::qWaitForWindowActive(canvas.get()))
            qWarning("canvas window not active");
        canvas->setFocus();
    }

    // An image point as a widget position.
    QPoint at(QPointF image) const {
        const QRectF rect = canvas->imageRect();
        const double s = canvas->viewScale();
        return QPointF(rect.x() + s * image.x(), canvas->height() - (rect.y() + s * image.y()))
            .toPoint();
    }

    void press(QPointF image) { QTest::mousePress(canvas.get(), Qt::LeftButton, {}, at(image)); }
    void release(QPointF image) {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, at(image));
    }
    // A move with the left button held, as a drag event.
    void moveHeld(QPointF image) {
        QMouseEvent event(QEvent::MouseMove, at(image), canvas->mapToGlobal(at(image)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void drag(QPointF from, QPointF to) {
        press(from);
        moveHeld((from + to) / 2);
        moveHeld(to);
        release(to);
    }
    void click(QPointF image) {
        press(image);
        release(image);
    }

    QLineEdit* field() const {
        const auto fields = canvas->findChildren<QLineEdit*>();
        for (QLineEdit* field : fields)
            if (field->isVisible())
                return field;
        return nullptr;
    }

    // How many snapshots the history holds, found by undoing them all and redoing them again.
    int undoDepth() {
        int depth = 0;
        while (canvas->canUndo()) {
            canvas->undo();
            ++depth;
        }
        for (int i = 0; i < depth; ++i)
            canvas->redo();
        return depth;
    }
};

inline const TextAnnotation* labelAt(const CanvasView& canvas, std::size_t index) {
    if (index >= canvas.state().items.size())
        return nullptr;
    return std::get_if<TextAnnotation>(&canvas.state().items[index]);
}
