// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalFileChooser.h"

#include "platform/portal/PortalFileDialog.h"
#include "platform/portal/PortalFileFilters.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QFile>

namespace {

const QString fileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
// Long enough for the bus to start the portal, short enough that the first dialog is not lost.
constexpr int availabilityTimeout = 5000; // ms

} // namespace

// Probes by reading the interface's version property with a blocking call, so the caller waits up
// to 5000 ms. The three results matter to whoever caches them: offered and absent are final
// answers, unknown is not.
PortalFileChooser::Availability PortalFileChooser::availability(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return Availability::absent;
    // The portal lists only the interfaces some back-end of this desktop implements.
    QDBusMessage query = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::desktopPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    query << fileChooserInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(query, QDBus::Block, availabilityTimeout);
    // Any normal reply proves the interface is there; the version number itself is not looked at.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Availability::offered;
    // Only the timeout errors leave the question open, since a slow portal may still be starting.
    // Every other error counts as a refusal and gives absent.
    const QDBusError::ErrorType error = QDBusError(reply).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout ||
        error == QDBusError::TimedOut)
        return Availability::unknown;
    return Availability::absent;
}

PortalFileChooser::PortalFileChooser(QDBusConnection connection)
    : bus(std::move(connection)) {
    // Done at construction, before either method below can put filters into a request's options.
    PortalFileFilters::registerTypes();
}

std::unique_ptr<FileChooser::Dialog>
PortalFileChooser::saveFile(QWindow* parent, const SaveOptions& options, Handler handler) {
    QVariantMap portalOptions{
        {QStringLiteral("current_name"), options.name},
        {QStringLiteral("filters"), PortalFileFilters::list(options.filters)}};
    // A path of bytes, ended by a NUL, as the portal wants it.
    if (!options.folder.isEmpty())
        portalOptions.insert(QStringLiteral("current_folder"),
                             QFile::encodeName(options.folder).append('\0'));
    // The index is checked against the list, so with no filters the default index 0 fails the test
    // (0 < 0) and the option is left out.
    if (options.currentFilter < options.filters.size())
        portalOptions.insert(QStringLiteral("current_filter"),
                             PortalFileFilters::one(options.filters[options.currentFilter]));
    // The dialog takes over the handler before it starts, so the handler is in place for whatever
    // answer follows. The caller owns the returned object and must keep it for as long as the
    // answer is wanted.
    auto dialog = std::make_unique<PortalFileDialog>(bus, std::move(handler));
    dialog->start(QStringLiteral("SaveFile"), parent, options.title, std::move(portalOptions));
    return dialog;
}

std::unique_ptr<FileChooser::Dialog>
PortalFileChooser::openFile(QWindow* parent, const OpenOptions& options, Handler handler) {
    // With `multiple` false the user can pick one file only, in line with a FileChoice carrying a
    // single path.
    QVariantMap portalOptions{
        {QStringLiteral("multiple"), false},
        {QStringLiteral("filters"), PortalFileFilters::list(options.filters)}};
    // front() on an empty list is undefined, so the preselected filter is sent only when there is
    // one.
    if (!options.filters.empty())
        portalOptions.insert(QStringLiteral("current_filter"),
                             PortalFileFilters::one(options.filters.front()));
    auto dialog = std::make_unique<PortalFileDialog>(bus, std::move(handler));
    dialog->start(QStringLiteral("OpenFile"), parent, options.title, std::move(portalOptions));
    return dialog;
}
