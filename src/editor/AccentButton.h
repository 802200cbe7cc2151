// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "editor/EditorIcons.h"

#include <QPushButton>

#include <optional>

// A push button filled with the desktop's accent colour, for the one action a bar leads to.
// Styles draw a button face from its palette in their own way (Fusion lightens and fades it
// into a gradient), which can leave white text on a pale blue; this button paints its own flat
// face instead, the accent darkened or lightened until its text reads at WCAG AA contrast, and
// draws its symbol in the text colour.
class AccentButton : public QPushButton {
    Q_OBJECT

public:
    struct Colors {
        QColor face;
        QColor text;
    };
    // The face and text colours for `palette`, in its current colour group.
    static Colors colorsFor(const QPalette& palette);

    AccentButton(EditorIcon icon, const QString& title, QWidget* parent = nullptr);

    // Shows the title alone from now on.
    void clearSymbol();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    std::optional<EditorIcon> symbol;
    QColor symbolColor;
};
