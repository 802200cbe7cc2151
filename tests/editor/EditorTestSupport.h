// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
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

// A dark palette as dark-theme set-ups give Fusion: light text on dark grey, a mid-blue accent
// with black text on it.
inline QPalette darkPalette() {
    QPalette dark;
    const QColor grey(53, 53, 53);
    dark.setColor(QPalette::Window, grey);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, grey);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, grey);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Light, QColor(90, 90, 90));
    dark.setColor(QPalette::Midlight, QColor(70, 70, 70));
    dark.setColor(QPalette::Mid, QColor(45, 45, 45));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

// qt6ct's "darker" colour scheme: white text on a near-black window, a deep blue accent.
inline QPalette darkerPalette() {
    QPalette dark = darkPalette();
    dark.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
    dark.setColor(QPalette::Button, QColor(0x42, 0x42, 0x45));
    dark.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
    dark.setColor(QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
    dark.setColor(QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9));
    return dark;
}

enum class Scheme { light, dark, darker };

// Sets the application's style and palette for the life of the object, then restores them.
class LookScope {
public:
    LookScope(const QString& styleName, Scheme scheme)
        : previousStyle(QApplication::style()->name())
        , previousPalette(QApplication::palette()) {
        QApplication::setStyle(QStyleFactory::create(styleName));
        QApplication::setPalette(scheme == Scheme::light  ? QApplication::style()->standardPalette()
                                 : scheme == Scheme::dark ? darkPalette()
                                                          : darkerPalette());
    }
    ~LookScope() {
        QApplication::setStyle(QStyleFactory::create(previousStyle));
        QApplication::setPalette(previousPalette);
    }
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

private:
    const QString previousStyle;
    const QPalette previousPalette;
};
