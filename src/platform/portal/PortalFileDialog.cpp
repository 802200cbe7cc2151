// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalFileDialog.h"

#include "platform/portal/PortalFileFilters.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <utility>

namespace {

const QString fileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// The window the portal's dialog is modal for, as the portal names it: "x11:" and the window's
// id on X11. Wayland names a window by a handle exported through xdg-foreign, which Qt 6.4 has
// no public way to make; there the dialog gets no parent, and the stand-in dialog of the
// caller still keeps the window from being used meanwhile.
QString parentWindowId(QWindow* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

// A file of this computer: the file scheme with no host but this one, and an absolute path.
QString localPath(const QUrl& url) {
    if (url.scheme() != QLatin1String("file"))
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    return QDir::isAbsolutePath(path) ? path : QString();
}

// The portal's answer: 0 with the chosen URIs, 1 cancelled by the user, 2 anything else.
FileChoice choiceFrom(uint response, const QVariantMap& results) {
    if (response == 1)
        return {FileChoice::Outcome::cancelled, {}, {}};
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    if (response != 0 || uris.isEmpty())
        return {FileChoice::Outcome::failed, {}, {}};
    const QString path = localPath(QUrl(uris.constFirst()));
    if (path.isEmpty())
        return {FileChoice::Outcome::notLocal, {}, {}};
    return {FileChoice::Outcome::chosen, path,
            PortalFileFilters::nameOf(results.value(QStringLiteral("current_filter")))};
}

} // namespace

PortalFileDialog::PortalFileDialog(const QDBusConnection& bus, FileChooser::Handler onAnswer)
    : request(bus)
    , portalWatcher(PortalRequest::service, bus, QDBusServiceWatcher::WatchForOwnerChange)
    , handler(std::move(onAnswer)) {
    connect(&request, &PortalRequest::responded, this,
            [this](uint response, const QVariantMap& results) {
                finish(choiceFrom(response, results));
            });
    connect(&request, &PortalRequest::callFailed, this, [this] {
        finish({FileChoice::Outcome::failed, {}, {}});
    });
    // A portal that left the bus, or was replaced, forgot the request: no answer would come. One
    // that the call itself started had no owner before.
    connect(&portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner) {
                if (!oldOwner.isEmpty())
                    finish({FileChoice::Outcome::failed, {}, {}});
            });
}

PortalFileDialog::~PortalFileDialog() {
    request.close();
}

void PortalFileDialog::start(const QString& method, QWindow* parent, const QString& title,
                             QVariantMap options) {
    options.insert(QStringLiteral("modal"), true);
    if (!request.start(fileChooserInterface, method, {parentWindowId(parent), title},
                       std::move(options))) {
        // Never from inside the call that opens the dialog.
        QTimer::singleShot(0, this, [this] { finish({FileChoice::Outcome::failed, {}, {}}); });
    }
}

void PortalFileDialog::finish(const FileChoice& choice) {
    if (!handler)
        return;
    request.close();
    const FileChooser::Handler answer = std::exchange(handler, nullptr);
    answer(choice);
}
