// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppAlerts.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

namespace {

// Wide enough for the window manager's title bar to show "Pixelmarque" beside its buttons, and
// for a line naming a file to fit without wrapping; Qt otherwise makes the box as narrow as its
// longest word.
constexpr int alertMinimumWidth = 420;

// The message box sizes itself from its layout each time it is shown, so the width is held by
// a spacer across the layout's bottom rather than by a minimum size, which it would override.
void holdMinimumWidth(QMessageBox& alert) {
    auto* grid = qobject_cast<QGridLayout*>(alert.layout());
    if (grid)
        grid->addItem(
            new QSpacerItem(alertMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
}

// A message may name a file the user wants to look for: its text can be selected and copied, by
// mouse or with Tab, Ctrl+A and Ctrl+C.
void makeSelectable(QMessageBox& alert, const QString& message) {
    for (QLabel* label : alert.findChildren<QLabel*>()) {
        if (label->text() != message)
            continue;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // A selectable label takes the focus only from a click; Tab must reach it too.
        label->setFocusPolicy(Qt::StrongFocus);
    }
}

} // namespace

void runAlert(const QString& message) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                      QStringLiteral("Pixelmarque"), QMessageBox::Ok);
    alert.setInformativeText(message);
    makeSelectable(alert, message);
    holdMinimumWidth(alert);
    alert.exec();
}
