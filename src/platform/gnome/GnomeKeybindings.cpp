// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/gnome/GnomeKeybindings.h"

#include "platform/gnome/GnomeAccelerator.h"

#include <gio/gio.h>

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

constexpr const char* mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* customSchema =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* customListKey = "custom-keybindings";
const QString addedKey = QStringLiteral("GnomeKeybindings/added");
const QString customFolder =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// Every settings schema whose keys GNOME binds to keys, besides the custom keybindings: the
// window manager's, the shell's, mutter's and gnome-settings-daemon's own media keys.
constexpr std::array<const char*, 5> keybindingSchemas{
    "org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings", "org.gnome.mutter.wayland.keybindings", mediaKeysSchema};

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct StrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Settings = std::unique_ptr<GSettings, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Strv = std::unique_ptr<gchar*, StrvFree>;

Schema lookup(GSettingsSchemaSource* source, const char* id) {
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

Settings settingsFor(GSettingsSchema* schema, const QString& path = {}) {
    const QByteArray utf8 = path.toUtf8();
    return Settings(g_settings_new_full(schema, nullptr, path.isEmpty() ? nullptr : utf8.data()));
}

// True when the schema has `key` of the GVariant type `type`: a schema of another version with
// other types is read no further rather than misread.
bool hasKey(GSettingsSchema* schema, const char* key, const char* type) {
    if (!g_settings_schema_has_key(schema, key))
        return false;
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const bool same =
        g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE(type));
    g_settings_schema_key_unref(schemaKey);
    return same;
}

QString stringOf(GSettings* settings, const char* key) {
    Variant value(g_settings_get_value(settings, key));
    return QString::fromUtf8(g_variant_get_string(value.get(), nullptr));
}

QStringList stringsOf(GSettings* settings, const char* key) {
    Variant value(g_settings_get_value(settings, key));
    QStringList strings;
    GVariantIter items;
    g_variant_iter_init(&items, value.get());
    const gchar* item = nullptr;
    while (g_variant_iter_next(&items, "&s", &item))
        strings.append(QString::fromUtf8(item));
    return strings;
}

void setString(GSettings* settings, const char* key, const QString& text) {
    g_settings_set_string(settings, key, text.toUtf8().constData());
}

void setStrings(GSettings* settings, const char* key, const QStringList& strings) {
    QList<QByteArray> utf8;
    for (const QString& string : strings)
        utf8.append(string.toUtf8());
    std::vector<const gchar*> list;
    for (const QByteArray& string : std::as_const(utf8))
        list.push_back(string.constData());
    list.push_back(nullptr);
    g_settings_set_strv(settings, key, list.data());
}

// The combinations held by the string and string-list keys of `settings`; keys of other kinds
// (numbers, switches) and strings that are no combination add nothing.
void addAccelerators(GSettings* settings, GSettingsSchema* schema,
                     std::vector<GnomeAccelerator>& taken) {
    const Strv keys(g_settings_schema_list_keys(schema));
    for (gchar** key = keys.get(); *key; ++key) {
        QStringList values;
        if (hasKey(schema, *key, "s"))
            values.append(stringOf(settings, *key));
        else if (hasKey(schema, *key, "as"))
            values = stringsOf(settings, *key);
        for (const QString& value : std::as_const(values))
            if (std::optional<GnomeAccelerator> accelerator = GnomeAccelerator::parse(value))
                taken.push_back(std::move(*accelerator));
    }
}

// Every combination GNOME binds: those of the keybinding schemas and those of the custom
// entries the list names (an entry it does not name binds nothing). Our own listed entries
// count too, but they are found by path before this is asked.
std::vector<GnomeAccelerator> takenAccelerators(GSettingsSchemaSource* source,
                                                GSettingsSchema* custom, const QStringList& paths) {
    std::vector<GnomeAccelerator> taken;
    for (const char* id : keybindingSchemas)
        if (const Schema schema = lookup(source, id))
            addAccelerators(settingsFor(schema.get()).get(), schema.get(), taken);
    for (const QString& path : paths) {
        const Settings entry = settingsFor(custom, path);
        if (std::optional<GnomeAccelerator> accelerator =
                GnomeAccelerator::parse(stringOf(entry.get(), "binding")))
            taken.push_back(std::move(*accelerator));
    }
    return taken;
}

} // namespace

GnomeKeybindings::GnomeKeybindings(QString program, QString state, GSettingsSchemaSource* source)
    : executable(std::move(program))
    , stateFile(std::move(state))
    , schemas(source ? g_settings_schema_source_ref(source) : nullptr) {}

GnomeKeybindings::~GnomeKeybindings() {
    if (schemas)
        g_settings_schema_source_unref(schemas);
}

QString GnomeKeybindings::entryPath(const HotKeyCombination& combination) {
    return customFolder + QStringLiteral("pixelmarque-") + combination.name + u'/';
}

QString GnomeKeybindings::commandLine(const QString& program, const QStringList& arguments) {
    QStringList words;
    for (const QString& word : QStringList{program} + arguments) {
        gchar* quoted = g_shell_quote(word.toUtf8().constData());
        words.append(QString::fromUtf8(quoted));
        g_free(quoted);
    }
    return words.join(u' ');
}

void GnomeKeybindings::registerHotKeys(std::vector<HotKeyCombination> combinations, Handler) {
    // A running executable that cannot be named again (removed, or a file name that is not
    // UTF-8, which settings cannot hold) would get a command that runs nothing.
    if (!QFileInfo(executable).isAbsolute() || !QFileInfo(executable).isFile())
        return;
    GSettingsSchemaSource* source = schemas ? schemas : g_settings_schema_source_get_default();
    const Schema mediaKeys = lookup(source, mediaKeysSchema);
    const Schema custom = lookup(source, customSchema);
    if (!mediaKeys || !custom || !hasKey(mediaKeys.get(), customListKey, "as") ||
        !hasKey(custom.get(), "name", "s") || !hasKey(custom.get(), "command", "s") ||
        !hasKey(custom.get(), "binding", "s"))
        return;

    const Settings mediaKeySettings = settingsFor(mediaKeys.get());
    QStringList paths = stringsOf(mediaKeySettings.get(), customListKey);
    const std::vector<GnomeAccelerator> taken = takenAccelerators(source, custom.get(), paths);
    QSettings state(stateFile, QSettings::IniFormat);
    QStringList added = state.value(addedKey).toStringList();
    const qsizetype listed = paths.size();
    for (const HotKeyCombination& combination : combinations) {
        const QString path = entryPath(combination);
        const QString command = commandLine(executable, combination.arguments);
        const Settings entry = settingsFor(custom.get(), path);
        if (paths.contains(path)) {
            if (stringOf(entry.get(), "command") != command)
                setString(entry.get(), "command", command);
            if (!added.contains(combination.name))
                added.append(combination.name);
            continue;
        }
        // Added once and no longer listed: the user removed it.
        if (added.contains(combination.name))
            continue;
        const GnomeAccelerator accelerator = GnomeAccelerator::of(combination);
        if (std::find(taken.begin(), taken.end(), accelerator) != taken.end())
            continue;
        // The entry is complete before the list names it, so the daemon never binds half of it.
        g_settings_delay(entry.get());
        setString(entry.get(), "name", combination.description);
        setString(entry.get(), "command", command);
        setString(entry.get(), "binding", accelerator.text());
        g_settings_apply(entry.get());
        paths.append(path);
        added.append(combination.name);
    }
    if (paths.size() != listed)
        setStrings(mediaKeySettings.get(), customListKey, paths);
    // Written before the app says it is ready, and before a quick exit could lose it.
    g_settings_sync();
    if (state.value(addedKey).toStringList() != added)
        state.setValue(addedKey, added);
}
