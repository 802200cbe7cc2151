// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/DesktopSaveDialog.h"

#include "editor/DialogStandIn.h"
#include "editor/SaveName.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// The filter's name is also its key: answered() compares it with the name in the answer to tell
// which format was chosen.
const FileFilter DesktopSaveDialog::pngFilter{QStringLiteral("PNG"), {QStringLiteral("*.png")}, {}};
const FileFilter DesktopSaveDialog::jpegFilter{
    QStringLiteral("JPEG"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, {}};

DesktopSaveDialog::DesktopSaveDialog(QWidget* parentWindow)
    : window(parentWindow) {}

DesktopSaveDialog::~DesktopSaveDialog() {
    // Both are QPointers, so one that Qt has already destroyed reads as null and deleting it does
    // nothing.
    delete standIn;
    delete question;
}

void DesktopSaveDialog::open(FileChooser& chooser, const QString& name, const QString& folder) {
    // One save at a time: a call made while an answer is pending is dropped. `busy` is cleared on
    // each path that ends the save.
    if (busy || !window)
        return;
    busy = true;
    standIn = new DialogStandIn(window, Qt::WindowModal);
    // Opened before the desktop's dialog is requested, so the window is already blocked when that
    // one appears.
    standIn->open();
    const FileChooser::SaveOptions options{
        QStringLiteral("Enregistrer l'image"), name, folder, {pngFilter, jpegFilter}, 0};
    dialog = chooser.saveFile(window->windowHandle(), options,
                              [this](const FileChoice& choice) { answered(choice); });
}

void DesktopSaveDialog::answered(const FileChoice& choice) {
    if (standIn) {
        standIn->done(QDialog::Accepted);
        standIn->deleteLater();
    }
    // With no onNotLocal handler this falls through to the next test and ends like a cancelled
    // dialog. `busy` is cleared before the callback, so the handler can open a new save.
    if (choice.outcome == FileChoice::Outcome::notLocal && onNotLocal) {
        busy = false;
        onNotLocal();
        return;
    }
    if (choice.outcome != FileChoice::Outcome::chosen) {
        busy = false;
        return;
    }
    // A filter name that matches neither format leaves the path as the user gave it.
    QString path = choice.path;
    if (choice.filter == jpegFilter.name)
        path = nameForFormat(path, ImageEncoder::ImageType::jpeg);
    else if (choice.filter == pngFilter.name)
        path = nameForFormat(path, ImageEncoder::ImageType::png);
    // The desktop's dialog asked about replacing the name it showed, not this one.
    if (path != choice.path && QFileInfo::exists(path))
        confirmReplacing(path);
    else
        choose(path);
}

void DesktopSaveDialog::confirmReplacing(const QString& path) {
    const QFileInfo file(path);
    question = new QMessageBox(QMessageBox::Question, QStringLiteral("Pixelmarque"),
                               QStringLiteral("Pixelmarque"), QMessageBox::NoButton, window);
    question->setInformativeText(
        QStringLiteral("« %1 » existe déjà dans « %2 ». Voulez-vous le remplacer ?")
            .arg(file.fileName(), file.absolutePath()));
    QPushButton* replace =
        question->addButton(QStringLiteral("Remplacer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // Enter on the untouched question and Escape both cancel, so replacing takes a deliberate
    // choice.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Runs for either button and for Escape, and until then `busy` stays set. `path` is captured
    // by value because the caller's string is gone by the time the user answers.
    connect(question, &QMessageBox::finished, this, [this, replace, path] {
        const bool confirmed = question && question->clickedButton() == replace;
        if (confirmed)
            choose(path);
        else
            busy = false;
    });
    question->open();
}

void DesktopSaveDialog::choose(const QString& path) {
    // Cleared first, so isOpen() is already false inside the callback and it may start another
    // save.
    busy = false;
    if (onChosen)
        onChosen(path);
}
