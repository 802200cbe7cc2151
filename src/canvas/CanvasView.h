// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/CanvasPainter.h"
#include "canvas/EditSession.h"
#include "canvas/LabelEditor.h"
#include "canvas/PointerGesture.h"
#include "model/EditState.h"
#include "model/Tool.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

// The editing view: shows an edit session (canvas/EditSession.h) scaled to fit and turns pointer
// and key input into its annotations, edits labels in place and crops. The document, its
// history and its images live in the session. Points it stores are image coordinates (pixels,
// origin lower-left, y up).
class CanvasView : public QWidget {
    Q_OBJECT

public:
    CanvasView(ImageRef image, double pixelsPerPoint, QWidget* parent = nullptr);
    ~CanvasView() override;

    // The document shown, which exports read.
    EditSession& session() { return document; }
    const EditSession& session() const { return document; }

    // The document. Every assignment drops the flattened image, repaints and notifies.
    const EditState& state() const { return document.state(); }
    void setState(EditState state);

    void undo();
    void redo();
    bool canUndo() const { return document.canUndo(); }
    bool canRedo() const { return document.canRedo(); }

    QSize imageSize() const { return document.imageSize(); }
    double pixelsPerPoint() const { return document.pixelsPerPoint(); }

    // The base image with every annotation drawn in; the base image itself without any.
    ImageRef renderedImage() { return document.renderedImage(); }

    Tool tool() const { return currentTool; }
    void setTool(Tool tool);
    QColor textColor() const { return currentTextColor; }
    void setTextColor(const QColor& color);
    double textPointSize() const { return currentTextPointSize; }
    void setTextPointSize(double size);

    std::optional<QRectF> pendingCrop() const { return document.pendingCrop(); }
    void setPendingCrop(std::optional<QRectF> rect);
    void applyCrop();
    void cancelCrop();

    // Turns an open label editor into a label (nothing when its text is blank) and closes it.
    void commitTextField();

    // Geometry, from the current size: points per image pixel, where the image sits (y-up view
    // coordinates), and a view point as an image point.
    double viewScale() const;
    QRectF imageRect() const;
    QPointF toImage(QPointF view, bool clamp) const;

    // How many times the blurred source image has been computed; for diagnostics and tests.
    int blurredComputations() const { return document.blurredComputations(); }

    // Called after every change the toolbar shows: state, pending crop, tool.
    std::function<void()> onStateChange;
    // Asks the owner to switch tools from the keyboard.
    std::function<void(Tool)> onToolShortcut;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notifyStateChange();
    // After the session's state changed: repaint and notify.
    void showState();

    // Pointer editing.
    void press(QPointF widgetPosition, int clickCount);
    void pressText(QPointF view, QPointF point);
    void drag(QPointF widgetPosition);
    void release(QPointF widgetPosition);
    void finishRectangle(const QRectF& rect);
    QRect previewBounds() const; // widget pixels the rectangle preview may touch
    void moveLabel(std::size_t index, QPointF point);
    void openLabel(std::size_t index);
    void updateCursor(std::optional<QPointF> widgetPosition);

    EditSession document;
    Tool currentTool = Tool::highlight;
    QColor currentTextColor;
    double currentTextPointSize = 22;

    PointerGesture gesture;

    LabelEditor labelEditor;

    std::optional<QPointF> lastPointer; // widget coordinates, for the cursor

    CanvasPainter canvasPainter;
    // Set while a label's move changes the state: the painter's move layer stays valid.
    bool keepMoveLayer = false;
};
