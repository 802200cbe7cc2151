// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalFileFilters.h"

#include <QDBusArgument>
#include <QDBusMetaType>

// One rule of a filter: 0 and a glob pattern, or 1 and a MIME type.
struct PortalFilterRule {
    uint kind = 0;
    QString text;
};
Q_DECLARE_METATYPE(PortalFilterRule)

struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};
Q_DECLARE_METATYPE(PortalFilter)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule) {
    // The structure groups the two fields into (us); operator>> must read them in this same order.
    argument.beginStructure();
    argument << rule.kind << rule.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule) {
    argument.beginStructure();
    argument >> rule.kind >> rule.text;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter) {
    argument.beginStructure();
    // The list streams as an array through the rule's own operator, so the whole becomes (sa(us)),
    // the signature nameOf insists on.
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

namespace {

// Patterns come first, then MIME types: a filter "Images" with the pattern *.png and the type
// image/png becomes ("Images", [(0, "*.png"), (1, "image/png")]).
PortalFilter portalFilter(const FileFilter& filter) {
    PortalFilter converted{filter.name, {}};
    for (const QString& pattern : filter.patterns)
        converted.rules.append({0, pattern});
    for (const QString& mimeType : filter.mimeTypes)
        converted.rules.append({1, mimeType});
    return converted;
}

} // namespace

namespace PortalFileFilters {

void registerTypes() {
    // Element types are registered as well as the lists: Qt needs the element's signature to write
    // an array, even an empty one.
    qDBusRegisterMetaType<PortalFilterRule>();
    qDBusRegisterMetaType<QList<PortalFilterRule>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

QVariant list(const std::vector<FileFilter>& filters) {
    QList<PortalFilter> converted;
    for (const FileFilter& filter : filters)
        converted.append(portalFilter(filter));
    return QVariant::fromValue(converted);
}

QVariant one(const FileFilter& filter) {
    return QVariant::fromValue(portalFilter(filter));
}

QString nameOf(const QVariant& answered) {
    // Qt leaves a structure inside a variant map marshalled, as a QDBusArgument. A key missing
    // from the answer gives an invalid QVariant, which also ends here as an empty name.
    if (answered.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const auto argument = answered.value<QDBusArgument>();
    // Anything else would be read as garbage.
    if (argument.currentSignature() != QLatin1String("(sa(us))"))
        return {};
    PortalFilter filter;
    argument >> filter;
    return filter.name;
}

} // namespace PortalFileFilters
