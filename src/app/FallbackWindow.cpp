// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/FallbackWindow.h"

#include "platform/DisplayServer.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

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
    countdownLine = new QLabel;
    countdownLine->setObjectName(QStringLiteral("countdown"));
    QFont bold = countdownLine->font();
    bold.setBold(true);
    countdownLine->setFont(bold);
    // Hidden explicitly, so that showing the window does not reveal the line before a countdown
    // starts.
    countdownLine->hide();
    layout->addWidget(countdownLine);
    auto* intro = new QLabel(QStringLiteral("Pixelmarque est lancé. Ce bureau n'affiche pas "
                                            "d'icône de notification : ses commandes sont ici."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    for (QAction* action : statusMenu.actions()) {
        if (action->isSeparator()) {
            layout->addWidget(separator());
        } else if (action == loginItem) {
            loginCheck = new QCheckBox(action->text());
            // Connected to clicked, which setChecked() does not emit: refreshing the box therefore
            // never triggers the action again.
            connect(loginCheck, &QCheckBox::clicked, this, [this, action] {
                action->trigger();
                // The click has already flipped the box; reading the state back shows what the
                // action really achieved.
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
    // Keeps the window at its layout's size, so it grows and shrinks as the countdown line comes
    // and goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FallbackWindow::showEvent(QShowEvent* event) {
    refreshLoginBox();
    QWidget::showEvent(event);
}

void FallbackWindow::refreshLoginBox() {
    // There is no box when the status menu does not hold the login item.
    if (loginCheck)
        loginCheck->setChecked(isLoginEnabled());
}

void FallbackWindow::beginCapture() {
    // Only the first call of a capture records anything. The countdown may itself show a hidden
    // window, and recording again at the next second would turn hidden into shown and leave the
    // window open afterwards.
    if (beforeCapture != Before::none)
        return;
    beforeCapture = isHidden() ? Before::hidden : isMinimized() ? Before::minimized : Before::shown;
    placeBeforeCapture = pos();
}

void FallbackWindow::showCountdown(int secondsLeft) {
    beginCapture();
    countdownLine->setText(QStringLiteral("Capture dans %1\u00a0s\u2026").arg(secondsLeft));
    countdownLine->show();
    // A minimized window does not count as hidden here, so the countdown leaves it minimized.
    if (isHidden())
        showQuietly();
}

void FallbackWindow::leaveForCapture() {
    beginCapture();
    countdownLine->hide();
    if (!isMinimized())
        hide();
}

bool FallbackWindow::leftScreen() const {
    if (isMinimized())
        return true;
    // isHidden() is true as soon as hide() is called, while the display server may still show the
    // window, so the server is asked too. Without a window handle there is nothing on screen to
    // wait for.
    return isHidden() && (!windowHandle() || DisplayServer::windowWithdrawn(*windowHandle()));
}

void FallbackWindow::returnAfterCapture() {
    // Resetting the state lets the next capture record afresh, and makes a repeated call change
    // nothing.
    const Before before = std::exchange(beforeCapture, Before::none);
    countdownLine->hide();
    switch (before) {
    case Before::none:
    case Before::minimized:
        break;
    case Before::hidden:
        // Undoes the showing done for the countdown.
        hide();
        break;
    case Before::shown:
        // Still visible if the capture ended before leaveForCapture() hid it; it then stays where
        // it is now.
        if (isHidden()) {
            // Placed where it was, or the window manager would place it anew.
            move(placeBeforeCapture);
            showQuietly();
        }
        break;
    }
}

void FallbackWindow::showQuietly() {
    // Set around this one show() only, so that later ordinary shows may take the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}
