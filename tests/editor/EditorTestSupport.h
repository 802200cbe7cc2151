// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <memory>

// A plain white image, so that any annotation shows in its pixels.
inline ImageRef whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return makeImageRef(image);
}

// Counts the sounds an editor asks for.
class CountingSound : public Sound {
public:
    void play(Event) override { ++played; }
    int played = 0;
};

inline EditorServices quietServices() {
    return {std::make_shared<NullSound>(), std::make_shared<NullShareServices>()};
}

inline std::unique_ptr<EditorWindowController>
newEditor(int width = 1200, int height = 800, double pixelsPerPoint = 1,
          EditorServices services = quietServices()) {
    return std::make_unique<EditorWindowController>(whiteImage(width, height), pixelsPerPoint,
                                                    std::move(services));
}

// The widget position of an image point (image coordinates are y-up).
inline QPoint widgetPoint(const CanvasView& canvas, QPointF image) {
    const QRectF rect = canvas.imageRect();
    const double s = canvas.viewScale();
    return QPointF(rect.x() + s * image.x(), canvas.height() - (rect.y() + s * image.y()))
        .toPoint();
}

// Drags on the canvas from one image point to another with the current tool.
inline void dragOnCanvas(CanvasView& canvas, QPointF from, QPointF to) {
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, widgetPoint(canvas, from));
    for (QPointF at : {(from + to) / 2, to}) {
        const QPoint point = widgetPoint(canvas, at);
        QMouseEvent move(QEvent::MouseMove, point, canvas.mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &move);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, widgetPoint(canvas, to));
}

// Shows the editor and waits until it is on screen, so that focus and key delivery are real.
inline void showEditor(EditorWindowController& editor) {
    editor.window()->show();
    editor.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.window()));
}
