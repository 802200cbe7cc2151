// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/xdg/StatusNotifierMenuItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>

#include <optional>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QLatin1String isMenuProperty("ItemIsMenu");

// Qt gives each tray icon a connection of its own, named after the service it owns:
// org.kde.StatusNotifierItem-PID-N, N counting from 1 every tray icon Qt made, also those it
// makes only to ask whether there is a tray. The one shown has its item at the path.
std::optional<QDBusConnection> qtItemConnection() {
    constexpr int iconsMade = 32;
    // Counts down so that the icon made last wins when several have an item at the path. Numbers
    // above 32 are not looked at.
    for (int n = iconsMade; n >= 1; --n) {
        // Constructing by name only looks up a connection that is already open; an unknown name
        // gives one that is not connected.
        QDBusConnection connection(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(n));
        if (connection.isConnected() && connection.objectRegisteredAt(itemPath))
            return connection;
    }
    return std::nullopt;
}

// Adaptors are children of the object they export, and their D-Bus interface is recorded as class
// info, so the right one is found without knowing its C++ type. Null when no child carries the
// item interface.
QDBusAbstractAdaptor* itemAdaptor(QObject* item) {
    const QList<QDBusAbstractAdaptor*> adaptors = item->findChildren<QDBusAbstractAdaptor*>();
    for (QDBusAbstractAdaptor* adaptor : adaptors) {
        const QMetaObject* meta = adaptor->metaObject();
        const int info = meta->indexOfClassInfo("D-Bus Interface");
        if (info >= 0 && itemInterface == QLatin1String(meta->classInfo(info).value()))
            return adaptor;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<StatusNotifierMenuItem> StatusNotifierMenuItem::replaceQtItem() {
    std::optional<QDBusConnection> found = qtItemConnection();
    if (!found)
        return nullptr;
    QDBusConnection connection = *found;
    QObject* item = connection.objectRegisteredAt(itemPath);
    QDBusAbstractAdaptor* adaptor = item ? itemAdaptor(item) : nullptr;
    if (!adaptor)
        return nullptr;
    // Built before the path is freed, so that a call or signal has its receiver as soon as the
    // registration succeeds.
    std::unique_ptr<StatusNotifierMenuItem> replacement(
        new StatusNotifierMenuItem(connection, item, adaptor));
    // A path holds one object at a time: Qt's has to leave before the virtual one can register.
    connection.unregisterObject(itemPath);
    if (!connection.registerVirtualObject(itemPath, replacement.get())) {
        // Qt's item goes back in its place, as it was.
        connection.registerObject(itemPath, item, QDBusConnection::ExportAdaptors);
        return nullptr;
    }
    return replacement;
}

StatusNotifierMenuItem::StatusNotifierMenuItem(QDBusConnection itemConnection, QObject* qtItem,
                                               QDBusAbstractAdaptor* qtAdaptor)
    : connection(std::move(itemConnection))
    , item(qtItem)
    , adaptor(qtAdaptor) {
    // The adaptor's signals reach the bus only for an object registered at the path: relayed.
    connect(adaptor, SIGNAL(NewTitle()), this, SLOT(onNewTitle()));
    // Connected by signature text because the adaptor is known here only by its base class, which
    // does not declare these signals.
    connect(adaptor, SIGNAL(NewIcon()), this, SLOT(onNewIcon()));
    connect(adaptor, SIGNAL(NewAttentionIcon()), this, SLOT(onNewAttentionIcon()));
    connect(adaptor, SIGNAL(NewOverlayIcon()), this, SLOT(onNewOverlayIcon()));
    connect(adaptor, SIGNAL(NewMenu()), this, SLOT(onNewMenu()));
    connect(adaptor, SIGNAL(NewToolTip()), this, SLOT(onNewToolTip()));
    connect(adaptor, SIGNAL(NewStatus(QString)), this, SLOT(onNewStatus(QString)));
    // Qt's item may go first (the tray icon hidden or deleted): then nothing is left to answer.
    connect(adaptor, &QObject::destroyed, this, [this] {
        // Null tells the destructor not to export the item again; the item pointer is not cleared
        // and must not be used from here on.
        adaptor = nullptr;
        connection.unregisterObject(itemPath);
    });
}

// Qt's item goes back in its place while it lives, as the tray icon's own.
StatusNotifierMenuItem::~StatusNotifierMenuItem() {
    if (!adaptor)
        return;
    // Cut first, so that once Qt's item is exported again its signals are not relayed a second
    // time.
    disconnect(adaptor, nullptr, this, nullptr);
    connection.unregisterObject(itemPath);
    connection.registerObject(itemPath, item, QDBusConnection::ExportAdaptors);
}

void StatusNotifierMenuItem::onNewStatus(const QString& status) {
    relay(QStringLiteral("NewStatus"), {status});
}

void StatusNotifierMenuItem::relay(const QString& signal, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(itemPath, itemInterface, signal);
    message.setArguments(arguments);
    // Sent on the item's own connection, so hosts see the same sender as for Qt's item.
    connection.send(message);
}

// Hands out the interface description stored in the adaptor's class info, or an empty string
// without one.
QString StatusNotifierMenuItem::introspect(const QString&) const {
    if (!adaptor)
        return {};
    const QMetaObject* meta = adaptor->metaObject();
    const int info = meta->indexOfClassInfo("D-Bus Introspection");
    return info >= 0 ? QString::fromUtf8(meta->classInfo(info).value()) : QString();
}

// Reads each property afresh at every call. The adaptor must not be null, which handleMessage
// checks beforehand.
QVariantMap StatusNotifierMenuItem::properties() const {
    QVariantMap all;
    const QMetaObject* meta = adaptor->metaObject();
    // Starting past the base class's count leaves out inherited properties such as objectName,
    // which are not part of the interface.
    for (int i = QDBusAbstractAdaptor::staticMetaObject.propertyCount(); i < meta->propertyCount();
         ++i) {
        const QMetaProperty property = meta->property(i);
        all.insert(QString::fromLatin1(property.name()), property.read(adaptor));
    }
    // Inserted last, so it replaces the value read from the adaptor.
    all.insert(isMenuProperty, true);
    return all;
}

// Sends a reply or an error on every path, hence always true. An empty interface name is accepted
// as meaning the item's.
bool StatusNotifierMenuItem::answerProperties(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    if (interface != itemInterface && !interface.isEmpty()) {
        connection.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
        return true;
    }
    const QVariantMap all = properties();
    if (message.member() == QLatin1String("GetAll")) {
        connection.send(message.createReply(QVariant(all)));
        return true;
    }
    const QString name = arguments.value(1).toString();
    if (message.member() == QLatin1String("Get") && all.contains(name)) {
        // Get must return a D-Bus variant, hence the QDBusVariant wrapper; GetAll's map already
        // wraps its values.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
        return true;
    }
    // Set is refused as read-only whatever the name; a Get for a name not in the map ends here as
    // an unknown property.
    connection.send(message.createErrorReply(message.member() == QLatin1String("Set")
                                                 ? QDBusError::PropertyReadOnly
                                                 : QDBusError::UnknownProperty,
                                             name));
    return true;
}

// Hands a method call to Qt's adaptor: ContextMenu, SecondaryActivate, Scroll and the like,
// with arguments of the types the adaptor's slot takes.
bool StatusNotifierMenuItem::forward(const QDBusMessage& message) {
    const QMetaObject* meta = adaptor->metaObject();
    const QVariantList arguments = message.arguments();
    // Starts at the adaptor class's own methods, so inherited slots such as deleteLater cannot be
    // called from the bus.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Two is the number of arguments the invoke below passes on.
        if (method.methodType() != QMetaMethod::Slot ||
            method.name() != message.member().toLatin1() ||
            method.parameterCount() != arguments.size() || method.parameterCount() > 2)
            continue;
        QVariantList converted;
        for (int p = 0; p < method.parameterCount(); ++p) {
            QVariant value = arguments.at(p);
            if (!value.convert(method.parameterMetaType(p)))
                break;
            converted.push_back(value);
        }
        // A failed conversion left the list short: try the next overload. For two arguments where
        // the second does not convert, the sizes are 1 and 2.
        if (converted.size() != arguments.size())
            continue;
        // Points into the converted list, which must stay unchanged until the invoke returns. Past
        // the end it gives an empty argument, which ends the list: a slot with one parameter gets
        // argument(0) alone.
        const auto argument = [&converted](int p) {
            return p < converted.size() ? QGenericArgument(converted.at(p).metaType().name(),
                                                           converted.at(p).constData())
                                        : QGenericArgument();
        };
        // A direct call, so the slot has finished before the empty reply goes out.
        method.invoke(adaptor, Qt::DirectConnection, argument(0), argument(1));
        connection.send(message.createReply());
        return true;
    }
    return false;
}

bool StatusNotifierMenuItem::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // Guards the helpers below, which use the adaptor unchecked. Returning false makes Qt answer
    // the caller with an error.
    if (!adaptor || message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (message.interface() == propertiesInterface)
        return answerProperties(message);
    // D-Bus lets a method call leave out its interface; such a call is taken as meant for the
    // item.
    if (!message.interface().isEmpty() && message.interface() != itemInterface)
        return false;
    // The host opens the menu itself when the item refuses Activate, as for items that have
    // nothing but a menu.
    if (message.member() == QLatin1String("Activate")) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                     QStringLiteral("Pixelmarque n'a qu'un menu : ouvrez-le.")));
        return true;
    }
    // Reached only after Activate was handled, so that call never gets to a slot of the adaptor.
    return forward(message);
}
