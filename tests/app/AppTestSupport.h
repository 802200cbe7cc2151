// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppDelegate.h"
#include "platform/CapturePermission.h"
#include "platform/LoginItem.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

// The login state lives here instead of in an autostart entry; every read is counted.
class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override {
        ++reads;
        return enabled;
    }
    std::optional<QString> registerItem() override {
        ++registrations;
        if (!failure)
            enabled = true;
        return failure;
    }
    std::optional<QString> unregisterItem() override {
        ++unregistrations;
        if (!failure)
            enabled = false;
        return failure;
    }

    bool enabled = false;
    std::optional<QString> failure; // the system's refusal, when set
    mutable int reads = 0;
    int registrations = 0;
    int unregistrations = 0;
};

class FakeCapturePermission : public CapturePermission {
public:
    bool isGranted() const override { return granted; }
    void request() override { ++requests; }
    std::optional<QString> forgetRefusal() override {
        ++forgotten;
        if (forgetError.isEmpty())
            granted = true;
        else
            return forgetError;
        return std::nullopt;
    }

    bool granted = true;
    int requests = 0;
    int forgotten = 0;
    QString forgetError; // what forgetRefusal() answers; empty: it succeeds
};

struct Fakes {
    std::shared_ptr<FakeLoginItem> login = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeCapturePermission> permission = std::make_shared<FakeCapturePermission>();

    AppServices services() const {
        return {{std::make_shared<NullSound>(), std::make_shared<NullShareServices>()},
                login,
                permission};
    }
};

// What an alert showed, and when.
struct SeenAlert {
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // sorted by title
    QString defaultButton;
    QString escapeButton;
    qint64 shownAfterMs = 0;
    std::size_t editorsOpen = 0; // editors open while it showed
    int width = 0;
    bool informativeSelectable = false; // by mouse and by keyboard
};

// Answers every application-modal message box as soon as it is up: records what it shows, then
// presses the button titled `answer` (the escape button when empty).
class AlertWatcher : public QObject {
public:
    explicit AlertWatcher(const AppDelegate* delegate = nullptr, QString answer = {})
        : app(delegate)
        , answerTitle(std::move(answer)) {
        clock.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &AlertWatcher::look);
        timer->start(5);
    }

    std::vector<SeenAlert> seen;
    QElapsedTimer clock;

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenAlert alert{box->windowTitle(),
                        box->text(),
                        box->informativeText(),
                        box->icon(),
                        {},
                        box->defaultButton() ? box->defaultButton()->text() : QString(),
                        box->escapeButton() ? box->escapeButton()->text() : QString(),
                        clock.elapsed(),
                        app ? app->editors().size() : 0,
                        box->width(),
                        informativeSelectable(*box)};
        QAbstractButton* press = box->escapeButton();
        for (QAbstractButton* button : box->buttons()) {
            alert.buttons.append(button->text());
            if (button->text() == answerTitle)
                press = button;
        }
        alert.buttons.sort();
        seen.push_back(alert);
        if (press)
            press->click();
        else
            box->reject();
    }

    static bool informativeSelectable(const QMessageBox& box) {
        const Qt::TextInteractionFlags selectable =
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text() == box.informativeText())
                return (label->textInteractionFlags() & selectable) == selectable &&
                       (label->focusPolicy() & Qt::TabFocus);
        }
        return false;
    }

    const AppDelegate* app;
    QString answerTitle;
};

// Calls `act` once with the first application-modal widget of type T that comes up.
template <typename T> void whenModal(QObject* context, std::function<void(T*)> act) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(5);
}

// Qt's French words, as the app loads them (Maj for Shift, Annuler, Ouvrir).
inline void loadFrenchCatalogue() {
    static QTranslator translator;
    if (translator.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral("qtbase_fr"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&translator);
    }
}

// A PNG of one colour at 72 dpi (one pixel per point); the size tells the editors apart.
inline QString writePng(const QTemporaryDir& dir, const QString& name, QSize size,
                        QColor colour = Qt::white) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG"))
        return {};
    return path;
}
