// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/Annotation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QObject;
class QWidget;

// The inline label editor: a frameless, transparent line edit laid over the canvas at a label's
// place, in the label's colour and at its on-screen size. At most one field is open; it is a
// child of the canvas, which filters its events. The label it edits is kept in image
// coordinates.
class LabelEditor {
public:
    // Where the image sits in the canvas, asked afresh whenever the field is placed.
    struct Placement {
        QRectF imageRect; // y-up view coordinates
        double scale = 1; // view points per image pixel
        double canvasHeight = 0;
    };

    LabelEditor(QWidget* owner, std::function<Placement()> placementOf, QColor initialColor,
                double initialSize);
    ~LabelEditor();
    LabelEditor(const LabelEditor&) = delete;
    LabelEditor& operator=(const LabelEditor&) = delete;

    bool isOpen() const { return field != nullptr; }
    bool isField(const QObject* object) const;

    // The colour and size (image pixels) of the label edited, or of the next one opened.
    void setColor(const QColor& color);
    void setSize(double size);

    // Opens a field holding `text` for a label whose origin is `origin` (image coordinates).
    void open(const QString& text, QPointF origin);
    // Closes the open field and gives back its label, with the text trimmed (maybe empty);
    // none when no field was open. The canvas takes the focus.
    std::optional<TextAnnotation> close();

    // Puts the field over its label again, after the image moved or the text changed. The font
    // keeps its size until the colour or size is set.
    void place();

private:
    void restyle();

    QWidget* canvas;
    std::function<Placement()> placement;
    QLineEdit* field = nullptr;
    QPointF origin;
    QColor color;
    double size;
};
