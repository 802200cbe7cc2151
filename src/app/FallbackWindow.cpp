// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/FallbackWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString shortcutHint(const QAction& action) {
    return action.shortcut().toString(QKeySequence::NativeText);
}

} // namespace

FallbackWindow::FallbackWindow(const QMenu& statusMenu, QAction* loginItem,
                               std::function<bool()> loginEnabled)
    : isLoginEnabled(std::move(loginEnabled)) {
    setWindowTitle(QStringLiteral("Pixelmarque"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Pixelmarque est lancé. Ce bureau n'affiche pas "
                                            "d'icône de notification : ses commandes sont ici."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    for (QAction* action : statusMenu.actions()) {
        if (action->isSeparator()) {
            layout->addWidget(separator());
        } else if (action == loginItem) {
            loginCheck = new QCheckBox(action->text());
            connect(loginCheck, &QCheckBox::clicked, this, [this, action] {
                action->trigger();
                refreshLoginBox();
            });
            layout->addWidget(loginCheck);
        } else {
            // The buttons trigger the menu's own actions but do not carry them: their keys stay
            // as they are in the menu, shown rather than active.
            auto* button = new QPushButton(action->text());
            button->setToolTip(shortcutHint(*action));
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            layout->addWidget(button);
        }
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FallbackWindow::showEvent(QShowEvent* event) {
    refreshLoginBox();
    QWidget::showEvent(event);
}

void FallbackWindow::refreshLoginBox() {
    if (loginCheck)
        loginCheck->setChecked(isLoginEnabled());
}
