// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "canvas/BackdropShadow.h"
#include "canvas/ScaledImageCache.h"
#include "model/Annotation.h"
#include "model/Tool.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstddef>

class EditSession;
class PointerGesture;
class QPainter;
class QTransform;

// Paints the canvas: background, shadow, an edge line, the image from display-size caches, the live
// preview of a rectangle drag and the crop overlay. It owns the display-size copies, so that no
// paint scales a full-size image.
class CanvasPainter {
public:
    // What one paint shows, and where.
    struct Frame {
        EditSession& session;
        const PointerGesture& gesture;
        Tool tool;
        QRect bounds;     // the canvas, widget coordinates
        QRectF imageRect; // where the image sits, y-up view coordinates
        double scale;     // view points per image pixel
        double ratio;     // device pixels per widget pixel
    };

    void paint(QPainter& painter, const Frame& frame);

    // While a label is dragged, the base with every item below it is kept at display size.
    // It stays valid for the grabbed index until the state changes by anything but the move.
    void dropMoveLayer() { moveLayer = QImage(); }

private:
    QRect imageRectInWidget(const Frame& frame) const;
    QSize deviceSize(const Frame& frame, const QRect& widgetRect) const;
    void paintEdge(QPainter& painter, const QRect& target);
    void paintImage(QPainter& painter, const Frame& frame, const QRect& target);
    void paintMovingLabel(QPainter& painter, const Frame& frame, const QRect& target);
    void paintItems(QPainter& painter, const Frame& frame, std::size_t first, std::size_t last,
                    const QTransform& imageToDevice);
    void paintLabel(QPainter& painter, const TextAnnotation& label);
    const QImage& displayBlurred(const Frame& frame);
    void paintPreview(QPainter& painter, const Frame& frame);
    void paintCrop(QPainter& painter, const Frame& frame);

    ScaledImageCache displayComposite;
    ScaledImageCache displayBase;
    ScaledImageCache displayBlur;
    BackdropShadow shadow;
    QImage moveLayer;
};
