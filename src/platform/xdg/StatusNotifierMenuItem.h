// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <memory>

class QDBusAbstractAdaptor;

// A tray icon shown as a StatusNotifierItem (KDE Plasma, and any host that speaks the protocol)
// whose plain click opens its menu, drawn by the host, as a status menu does. Qt exports its
// items with ItemIsMenu false, so a host sends Activate on a plain click and leaves the menu to
// the app; on Wayland the app can only show a QMenu there as a window of its own, which the
// compositor places anywhere (sway makes it fill the screen). This object takes the place of
// Qt's at the item's path, on the item's own connection: everything is answered by Qt's
// adaptor, except that ItemIsMenu is true and Activate is refused, which hosts such as Plasma
// take as the sign to open the item's menu themselves.
class StatusNotifierMenuItem final : public QDBusVirtualObject {
    Q_OBJECT

public:
    // Takes the place of the StatusNotifierItem that Qt exports for the application's first
    // tray icon, once shown. Nothing when Qt shows it another way (an X11 tray); then the app
    // shows its menu on a plain click itself.
    static std::unique_ptr<StatusNotifierMenuItem> replaceQtItem();
    ~StatusNotifierMenuItem() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private slots:
    void onNewTitle() { relay(QStringLiteral("NewTitle")); }
    void onNewIcon() { relay(QStringLiteral("NewIcon")); }
    void onNewAttentionIcon() { relay(QStringLiteral("NewAttentionIcon")); }
    void onNewOverlayIcon() { relay(QStringLiteral("NewOverlayIcon")); }
    void onNewMenu() { relay(QStringLiteral("NewMenu")); }
    void onNewToolTip() { relay(QStringLiteral("NewToolTip")); }
    void onNewStatus(const QString& status);

private:
    StatusNotifierMenuItem(QDBusConnection itemConnection, QObject* qtItem,
                           QDBusAbstractAdaptor* qtAdaptor);

    void relay(const QString& signal, const QVariantList& arguments = {});
    QVariantMap properties() const;
    bool answerProperties(const QDBusMessage& message);
    bool forward(const QDBusMessage& message);

    QDBusConnection connection;
    QObject* item;
    QDBusAbstractAdaptor* adaptor;
};
