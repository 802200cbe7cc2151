// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QToolButton>

// One segment of the tool selector: a symbol beside a label. When the bar is too narrow for
// every segment's symbol (the text tool's options need the room at the window's minimum width)
// the segment shows its label alone, whole, rather than a label cut to "Su…er": the label says
// what the symbol only repeats.
class ToolSegment : public QToolButton {
    Q_OBJECT

public:
    explicit ToolSegment(QWidget* parent = nullptr);

    // The label alone.
    QSize minimumSizeHint() const override;
    // Whether the symbol is drawn at the current width.
    bool showsIcon() const;
    // Where the checked segment shows that it is the chosen one, and in which colour.
    QRect selectionMark() const;
    static QColor selectionMarkColor(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};
