// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A 22 × 22 disc showing one text colour, with a ring when selected. It reports clicks and never
// changes its own selection: the controller decides which swatch is selected.
class ColorSwatch : public QWidget {
    Q_OBJECT

public:
    ColorSwatch(const QColor& color, const QString& name, QWidget* parent = nullptr);

    QColor color() const { return swatchColor; }
    bool isSelected() const { return selected; }
    // Repaints on every assignment, also of the value already held.
    void setSelected(bool isSelected);

    std::function<void(ColorSwatch*)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QColor swatchColor;
    bool selected = false;
};
