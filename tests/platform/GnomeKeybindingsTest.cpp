// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// GNOME's custom keybindings written through the real GSettings, with the schemas the GNOME
// packages install, on GLib's memory back-end (GSETTINGS_BACKEND=memory): what is added on a
// fresh desktop, what another keybinding keeps from us, what a later start changes, how the
// command reads back with GLib's shell rules, and machines without the schemas.
#include "platform/gnome/GnomeKeybindings.h"
#include "TestHotKeyCombinations.h"
#include "platform/gnome/GnomeAccelerator.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A fixed-path schema whose `custom-keybindings` key lists the paths of the custom entries. The
// schema named below it has no path of its own and is opened once per entry.
const char* const mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const char* const customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const QString folder =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");
// Sits in the same folder as the app's entries and differs only in its last part, so a test can
// tell the user's entry from ours by path alone.
const QString userPath = folder + QStringLiteral("custom0/");
// The schemas whose keys the tests change, reset after each test.
const char* const touchedSchemas[] = {mediaKeys, "org.gnome.desktop.wm.keybindings",
                                      "org.gnome.shell.keybindings",
                                      "org.gnome.mutter.keybindings"};

// Lets a unique_ptr give back the one reference that the g_settings_new functions hand over. The
// pointer skips the call when it is empty.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

// GLib aborts the process when the schema is not installed, so the tests that reach this need
// GNOME's schemas on the machine.
Settings settings(const char* schema) {
    return Settings(g_settings_new(schema));
}

// The path must start and end with a slash. Objects opened on the same path share their values
// through the back-end, so a test can write with one and read with another.
Settings entry(const QString& path) {
    return Settings(g_settings_new_with_path(customSchema, path.toUtf8().constData()));
}

// GLib returns a copy that the caller owns, so it is converted before it is freed.
QString text(GSettings* from, const char* key) {
    gchar* value = g_settings_get_string(from, key);
    const QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

// The array ends with a null pointer and is never null itself, so an empty list gives an empty
// result. g_strfreev frees the strings and the array together.
QStringList strings(GSettings* from, const char* key) {
    gchar** values = g_settings_get_strv(from, key);
    QStringList result;
    for (gchar** value = values; *value; ++value)
        result.append(QString::fromUtf8(*value));
    g_strfreev(values);
    return result;
}

// The pointers handed to GLib point into `utf8`, which therefore has to outlive the call. The
// QVERIFY leaves only this helper: a failed write is recorded, but the calling test runs on.
void setStrings(GSettings* to, const char* key, const QStringList& values) {
    QList<QByteArray> utf8;
    for (const QString& value : values)
        utf8.append(value.toUtf8());
    std::vector<const gchar*> list;
    for (const QByteArray& value : std::as_const(utf8))
        list.push_back(value.constData());
    // g_settings_set_strv finds the end of the list by this null pointer. With no values it is the
    // only element, which stores an empty list.
    list.push_back(nullptr);
    QVERIFY(g_settings_set_strv(to, key, list.data()));
}

// The temporary settings object lives until the end of the whole expression, so the raw pointer
// stays valid while the strings are read.
QStringList customList() {
    return strings(settings(mediaKeys).get(), "custom-keybindings");
}

// A custom keybinding of the user's, listed or not.
void addUserEntry(const QString& path, const QString& binding, bool listed = true) {
    // The entry's values go in before its path joins the list. With `listed` false they are stored
    // all the same, but no list names them.
    const Settings user = entry(path);
    g_settings_set_string(user.get(), "name", "Toucher un fichier");
    g_settings_set_string(user.get(), "command", "touch /tmp/pressed");
    g_settings_set_string(user.get(), "binding", binding.toUtf8().constData());
    if (listed)
        setStrings(settings(mediaKeys).get(), "custom-keybindings", customList() << path);
}

// A null QString equals an empty one, so `Entry{}` matches an entry whose three keys were never
// written or have been reset.
struct Entry {
    QString name, command, binding;
    bool operator==(const Entry&) const = default;
};

Entry entryAt(const QString& path) {
    const Settings at = entry(path);
    return {text(at.get(), "name"), text(at.get(), "command"), text(at.get(), "binding")};
}

// QCOMPARE finds this through the argument's namespace and prints both entries when they differ,
// for example `name|command|binding`.
char* toString(const Entry& e) {
    return QTest::toString(QStringList{e.name, e.command, e.binding}.join(u'|'));
}

// For example "area" gives a path ending in `custom-keybindings/pixelmarque-area/`. The closing
// slash is part of a valid settings path and of the text stored in the list.
QString ourPath(const char* name) {
    return folder + QStringLiteral("pixelmarque-") + QLatin1String(name) + u'/';
}

// Splits and unquotes as GLib does, without expanding or running anything. A command that does not
// parse comes back as a single word holding GLib's message, so the comparison fails and shows the
// reason.
QStringList shellWords(const QString& command) {
    gint count = 0;
    gchar** words = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(command.toUtf8().constData(), &count, &words, &error)) {
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        return {QStringLiteral("unparsable: ") + message};
    }
    QStringList result;
    for (gint i = 0; i < count; ++i)
        result.append(QString::fromUtf8(words[i]));
    g_strfreev(words);
    return result;
}

} // namespace

// Most tests follow one path: prepare the settings, call `registerAs` once per simulated start of
// the app, then read the list and the entries back through GSettings. The scratch folder lasts for
// the whole run, while the state file and the settings are cleared after each test and each data
// row.
class GnomeKeybindingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString app; // a real file standing for the running executable

    // The name may contain folders, which are created first. Opening for writing is enough to
    // leave an empty file there; an empty path is returned when that fails.
    QString makeExecutable(const QString& name) {
        const QString path = scratch.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        return path;
    }

    // One file for all the starts within a test, so a second `registerAs` sees what the first one
    // recorded. `cleanup` removes it, which makes the next test a first start again.
    QString stateFile() const { return scratch.filePath(QStringLiteral("state.conf")); }

    // A new object for each call keeps nothing in memory from one start to the next: only the
    // state file and the settings carry over. It is gone when the call returns, so a caller may
    // then release `schemas`.
    void registerAs(const QString& executable, GSettingsSchemaSource* schemas = nullptr) {
        GnomeKeybindings(executable, stateFile(), schemas)
            .registerHotKeys(testHotKeyCombinations(), {});
    }

    // Built with the same `commandLine` the app offers, so comparing against it checks the
    // executable and the arguments but not the quoting. `commandQuoting` covers that by splitting
    // the result again.
    QString commandFor(const QString& executable, const char* word) {
        return GnomeKeybindings::commandLine(executable,
                                             {QStringLiteral("capture"), QLatin1String(word)});
    }

    // A schema source from `files` of the installed schemas, compiled into a folder of its own,
    // with `strip` (a schema id) taken out of them.
    GSettingsSchemaSource* compiledSource(const QString& name, const QStringList& files,
                                          const QString& strip = {}) {
        const QString dir = scratch.filePath(name);
        QDir().mkpath(dir);
        for (const QString& file : files) {
            QFile in(QStringLiteral("/usr/share/glib-2.0/schemas/") + file);
            if (!in.open(QIODevice::ReadOnly))
                return nullptr;
            QString xml = QString::fromUtf8(in.readAll());
            // The closing quote makes the match exact: the media-keys id is also the beginning of
            // the custom keybinding id, and without the quote either could be found. A file that
            // lacks the id is copied unchanged.
            const qsizetype id = xml.indexOf(QStringLiteral("id=\"") + strip + u'"');
            if (!strip.isEmpty() && id >= 0) {
                // Widens the match to the whole element. The space after `<schema` keeps the
                // enclosing `<schemalist>` from matching.
                const qsizetype start = xml.lastIndexOf(QStringLiteral("<schema "), id);
                const QString close = QStringLiteral("</schema>");
                const qsizetype end = xml.indexOf(close, id);
                if (start < 0 || end < 0)
                    return nullptr;
                // The closing tag goes too: with start 100 and end 400, its 9 characters make the
                // length 309, so positions 100 to 408 are removed.
                xml.remove(start, end + close.size() - start);
            }
            // The file is closed at the end of each turn of the loop, so its content is on disk
            // before the schema compiler reads the folder.
            QFile out(dir + u'/' + file);
            if (!out.open(QIODevice::WriteOnly) || out.write(xml.toUtf8()) < 0)
                return nullptr;
        }
        // Anything but 0 counts as failure, including the negative values QProcess returns when
        // the program cannot start or crashes.
        if (QProcess::execute(QStringLiteral("glib-compile-schemas"), {dir}) != 0)
            return nullptr;
        // The null parent keeps lookups inside this folder, so a schema left out here is not found
        // among the installed ones instead. The caller owns the returned source; null means it
        // could not be loaded.
        return g_settings_schema_source_new_from_directory(dir.toUtf8().constData(), nullptr, TRUE,
                                                           nullptr);
    }

private Q_SLOTS:
    void initTestCase() {
        // Never the developer's own desktop settings.
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("memory"));
        // The variable only asks for a back-end. This checks the type of the one GLib really
        // picked, before any test writes a setting.
        QCOMPARE(QString::fromUtf8(G_OBJECT_TYPE_NAME(g_settings_backend_get_default())),
                 QStringLiteral("GMemorySettingsBackend"));
        QVERIFY(scratch.isValid());
        app = makeExecutable(QStringLiteral("bin/pixelmarque"));
        QVERIFY(!app.isEmpty());
    }

    // Qt Test calls this after each data row as well as after each plain test. The memory back-end
    // lives as long as the process, so without the resets one row's bindings would block the next
    // row's.
    void cleanup() {
        QFile::remove(stateFile());
        for (const char* schema : touchedSchemas) {
            const Settings all = settings(schema);
            gchar** keys = nullptr;
            GSettingsSchema* described = nullptr;
            // Reading the property yields a reference of our own, released below once the keys
            // have been reset.
            g_object_get(all.get(), "settings-schema", &described, nullptr);
            keys = g_settings_schema_list_keys(described);
            for (gchar** key = keys; *key; ++key)
                g_settings_reset(all.get(), *key);
            g_strfreev(keys);
            g_settings_schema_unref(described);
        }
        // The custom entries are stored under their own paths, so resetting the media-keys schema
        // empties the list but leaves their values. They are reset one by one here.
        for (const QString& path :
             {userPath, ourPath("area"), ourPath("full-screen"), ourPath("window")}) {
            const Settings at = entry(path);
            for (const char* key : {"name", "command", "binding"})
                g_settings_reset(at.get(), key);
        }
    }

    // Spellings of one combination compare equal, other combinations and non-combinations not.
    void accelerators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("same"); // the digit of our combination it holds; 0: none
        QTest::newRow("ours") << "<Control><Shift>2" << 2;
        QTest::newRow("Primary") << "<Primary><Shift>2" << 2;
        QTest::newRow("Ctrl, Shft, order, case") << "<shft><CTRL>2" << 2;
        QTest::newRow("Ctl, spaces") << " <Ctl> <Shift>1 " << 1;
        QTest::newRow("Alt order") << "<Alt><Shift><Control>3" << 3;
        QTest::newRow("Mod1") << "<Primary><Shift><Mod1>3" << 3;
        // Meta is expected to count as the same modifier as Alt and Mod1, so this is
        // Ctrl+Shift+Alt+3 again.
        QTest::newRow("Meta") << "<Control><Shift><Meta>3" << 3;
        QTest::newRow("without Shift") << "<Control>2" << 0;
        QTest::newRow("with Super") << "<Control><Shift><Super>2" << 0;
        QTest::newRow("Alt missing") << "<Control><Shift>3" << 0;
        QTest::newRow("keypad") << "<Control><Shift>KP_2" << 0;
        QTest::newRow("Release") << "<Release><Control><Shift>2" << 0;
        QTest::newRow("unknown modifier") << "<Fancy><Control><Shift>2" << 0;
        QTest::newRow("unclosed") << "<Control><Shift2" << 0;
        QTest::newRow("no key") << "<Control><Shift>" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("disabled") << "disabled" << 0;
    }
    void accelerators() {
        QFETCH(QString, text);
        QFETCH(int, same);
        const std::optional<GnomeAccelerator> parsed = GnomeAccelerator::parse(text);
        // Each text is held against all the combinations, so a row with digit 2 must equal that
        // one and differ from the rest. A row with 0 passes whether the text fails to parse or
        // parses to something else.
        for (const HotKeyCombination& combination : testHotKeyCombinations()) {
            const bool equal = parsed && *parsed == GnomeAccelerator::of(combination);
            QCOMPARE(equal, combination.digit == same);
        }
        // Were no combination to carry the digit, the loop would only compare false with false;
        // the text must at least parse.
        if (same)
            QVERIFY(parsed);
    }
    // Key names are read whatever their case, as GTK and mutter read them.
    void keyNameCase() {
        QCOMPARE(GnomeAccelerator::parse(u"<Super>print"),
                 GnomeAccelerator::parse(u"<SUPER>Print"));
        QVERIFY(GnomeAccelerator::parse(u"<Super>print") != GnomeAccelerator::parse(u"<Super>p"));
    }

    // One start on a desktop with or without another keybinding on one of our combinations.
    void firstStart_data() {
        QTest::addColumn<bool>("user"); // a listed custom keybinding of the user's
        QTest::addColumn<QString>("userBinding");
        QTest::addColumn<QString>("schema"); // or a keybinding of GNOME's own
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QStringList>("added"); // our entries, in list order

        // This is the order in which the entries join the list, not that of their digits: area is
        // on 2, full-screen on 1 and window on 3.
        const QStringList all{"area", "full-screen", "window"};
        QTest::newRow("fresh") << false << ""
                               << ""
                               << ""
                               << "" << all;
        QTest::newRow("user's Ctrl+Shift+2") << true << "<Control><Shift>2"
                                             << ""
                                             << ""
                                             << "" << QStringList{"full-screen", "window"};
        QTest::newRow("user's Primary+Shift+2") << true << "<Primary><Shift>2"
                                                << ""
                                                << ""
                                                << "" << QStringList{"full-screen", "window"};
        QTest::newRow("user's Mod1 on 3") << true << "<Shift><Mod1><Control>3"
                                          << ""
                                          << ""
                                          << "" << QStringList{"area", "full-screen"};
        QTest::newRow("user's Ctrl+2 (no Shift)") << true << "<Control>2"
                                                  << ""
                                                  << ""
                                                  << "" << all;
        // A listed entry with no binding holds no combination, so all three of ours are added
        // after it.
        QTest::newRow("user's emptied entry") << true << ""
                                              << ""
                                              << ""
                                              << "" << all;
        QTest::newRow("window manager's Ctrl+Shift+1")
            << false << ""
            << "org.gnome.desktop.wm.keybindings"
            << "switch-to-workspace-1"
            << "<Control><Shift>1" << QStringList{"area", "window"};
        // The test splits the text at the bar and stores two accelerators. Only the second one
        // clashes, so every item of a key's list has to be examined, not just the first.
        QTest::newRow("shell's Ctrl+Shift+2, second in its list")
            << false << ""
            << "org.gnome.shell.keybindings"
            << "show-screenshot-ui"
            << "Print|<Primary><Shift>2" << QStringList{"full-screen", "window"};
        QTest::newRow("mutter's Ctrl+Alt+Shift+3")
            << false << ""
            << "org.gnome.mutter.keybindings"
            << "switch-monitor"
            << "<Control><Alt><Shift>3" << QStringList{"area", "full-screen"};
        QTest::newRow("media key's Ctrl+Shift+1")
            << false << "" << mediaKeys << "calculator"
            << "<Control><Shift>1" << QStringList{"area", "window"};
    }
    void firstStart() {
        QFETCH(bool, user);
        QFETCH(QString, userBinding);
        QFETCH(QString, schema);
        QFETCH(QString, key);
        QFETCH(QString, binding);
        QFETCH(QStringList, added);
        if (user)
            addUserEntry(userPath, userBinding);
        if (!schema.isEmpty())
            setStrings(settings(schema.toUtf8().constData()).get(), key.toUtf8().constData(),
                       binding.split(u'|'));
        // Without a user entry this is an empty one, so the later comparison also catches anything
        // the app might write at that path.
        const Entry userBefore = entryAt(userPath);

        registerAs(app);

        // The user's path keeps its place at the head and ours follow. For "user's Ctrl+Shift+2"
        // that is custom0, then full-screen, then window.
        QStringList expected;
        if (user)
            expected << userPath;
        for (const QString& name : added)
            expected << ourPath(name.toUtf8().constData());
        QCOMPARE(customList(), expected);
        QCOMPARE(entryAt(userPath), userBefore);
        // What each entry holds when it is added. The full-screen entry passes the word `screen`
        // in its command, unlike its path.
        const struct {
            const char* name;
            Entry written;
        } ours[] = {
            {"area", {"Capturer une zone", commandFor(app, "area"), "<Control><Shift>2"}},
            {"full-screen",
             {"Capturer l'écran entier", commandFor(app, "screen"), "<Control><Shift>1"}},
            {"window",
             {"Capturer une fenêtre", commandFor(app, "window"), "<Control><Shift><Alt>3"}},
        };
        // A combination that was skipped must leave its path empty as well as unlisted, hence the
        // comparison with `Entry{}`.
        for (const auto& [name, written] : ours)
            QCOMPARE(entryAt(ourPath(name)),
                     added.contains(QLatin1String(name)) ? written : Entry{});
    }

    // An entry at a path the list does not name is not bound by GNOME, and holds nothing.
    void unlistedEntryHoldsNothing() {
        // The same binding as in the "user's Ctrl+Shift+2" row above, but unlisted, so this time
        // the area entry is added too.
        addUserEntry(userPath, QStringLiteral("<Control><Shift>2"), false);
        registerAs(app);
        QCOMPARE(customList(),
                 (QStringList{ourPath("area"), ourPath("full-screen"), ourPath("window")}));
    }

    // Later starts find their entries by path: never a second one, the command following the
    // executable, and what the user changed in the settings kept.
    void laterStarts() {
        // Super+T clashes with none of ours, so the first start leaves four paths in the list:
        // this one and our three.
        addUserEntry(userPath, QStringLiteral("<Super>t"));
        registerAs(app);
        const QStringList first = customList();
        QCOMPARE(first.size(), 4);

        registerAs(app);
        QCOMPARE(customList(), first);
        QCOMPARE(entryAt(ourPath("area")).command, commandFor(app, "area"));

        // The user rebinds our area capture and gives the full-screen one's keys to another
        // command of theirs; the executable moves.
        g_settings_set_string(entry(ourPath("area")).get(), "binding", "<Super>a");
        // Ctrl+Shift+1 now belongs to two entries. Such a clash keeps a new entry from being
        // added, but one already in the list stays there with its binding.
        g_settings_set_string(entry(userPath).get(), "binding", "<Control><Shift>1");
        const Entry userBefore = entryAt(userPath);
        const QString moved = makeExecutable(QStringLiteral("elsewhere/pixelmarque"));
        registerAs(moved);
        QCOMPARE(customList(), first);
        QCOMPARE(entryAt(userPath), userBefore);
        // Only the command changes, to the new executable; the user's `<Super>a` survives the
        // update.
        QCOMPARE(entryAt(ourPath("area")),
                 (Entry{"Capturer une zone", commandFor(moved, "area"), "<Super>a"}));
        QCOMPARE(
            entryAt(ourPath("full-screen")),
            (Entry{"Capturer l'écran entier", commandFor(moved, "screen"), "<Control><Shift>1"}));
        QCOMPARE(entryAt(ourPath("window")).command, commandFor(moved, "window"));
    }

    // An entry the user removes in GNOME's settings (which resets its keys and takes it off the
    // list) stays removed at the next starts; the others are kept.
    void removedByTheUser() {
        registerAs(app);
        const Settings removed = entry(ourPath("full-screen"));
        for (const char* key : {"name", "command", "binding"})
            g_settings_reset(removed.get(), key);
        QStringList list = customList();
        list.removeAll(ourPath("full-screen"));
        setStrings(settings(mediaKeys).get(), "custom-keybindings", list);

        registerAs(app);
        // A start from another path rewrites the commands of the entries that remain, and must not
        // bring the removed one back while doing so.
        registerAs(makeExecutable(QStringLiteral("moved/pixelmarque")));
        QCOMPARE(customList(), (QStringList{ourPath("area"), ourPath("window")}));
        QCOMPARE(entryAt(ourPath("full-screen")), Entry{});

        // Once the app's own settings are gone, it is added again.
        QVERIFY(QFile::remove(stateFile()));
        // Without the state file nothing records that the full-screen entry was once added. The
        // other two are still found by their paths, so it is appended after them and the order
        // differs from a first start.
        registerAs(app);
        QCOMPARE(customList(),
                 (QStringList{ourPath("area"), ourPath("window"), ourPath("full-screen")}));
    }

    // Whatever the path holds, GLib's shell rules (which gnome-settings-daemon splits the
    // command with) read back exactly the path and the arguments.
    void commandQuoting_data() {
        // A slash in a name makes a folder, so most rows put awkward characters in both the folder
        // and the file name. Each file is really created, because registration writes nothing for
        // an executable it cannot find.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "bin/pixelmarque";
        QTest::newRow("spaces") << "Mes programmes/pix el marque";
        QTest::newRow("single quotes") << "l'appli/it's";
        QTest::newRow("double quotes") << "\"quoted\"/pixel\"marque";
        QTest::newRow("shell") << "$HOME/`id`/$(reboot);|&<>*?~";
        QTest::newRow("backslashes") << "a\\b\\\\/c\\'d";
        QTest::newRow("percent") << "100%/%f %u %%";
        QTest::newRow("newline, tab") << "line\none/tab\there";
        QTest::newRow("leading dash and hash") << "-rf/#pixelmarque";
        QTest::newRow("non-ASCII") << "Bureau/Éditeur d’images ✓";
    }
    void commandQuoting() {
        QFETCH(QString, name);
        const QString executable = makeExecutable(name);
        QVERIFY(!executable.isEmpty());
        // Checks the quoting directly first, then again on the command that was stored in and read
        // back from GSettings.
        QCOMPARE(shellWords(commandFor(executable, "area")),
                 (QStringList{executable, "capture", "area"}));
        registerAs(executable);
        QCOMPARE(shellWords(entryAt(ourPath("window")).command),
                 (QStringList{executable, "capture", "window"}));
    }

    // Where the executable cannot be found again, nothing is written.
    void executableGone() {
        // The first path is absolute but was never created, the second is relative. The list is
        // checked once after both, so neither may add an entry.
        registerAs(scratch.filePath(QStringLiteral("bin/not-there")));
        registerAs(QStringLiteral("relative/pixelmarque"));
        QCOMPARE(customList(), QStringList{});
    }

    // Without the schemas (not GNOME, or an older one), nothing is written and nothing breaks;
    // without only the other keybinding schemas, ours are still added.
    void schemasMissing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<int>("added");
        const QStringList mediaKeyFiles{"org.gnome.settings-daemon.enums.xml",
                                        "org.gnome.settings-daemon.plugins.media-keys.gschema.xml"};
        QTest::newRow("none of GNOME's")
            << QStringList{"org.gnome.desktop.interface.gschema.xml", "org.gnome.desktop.enums.xml"}
            << "" << 0;
        QTest::newRow("no custom keybinding schema") << mediaKeyFiles << customSchema << 0;
        // Only the media-keys schema itself is cut out. The custom keybinding schema stays, but
        // the list that would name the entries is gone, so none is added.
        QTest::newRow("no media keys schema") << mediaKeyFiles << mediaKeys << 0;
        QTest::newRow("media keys only") << mediaKeyFiles << "" << 3;
    }
    void schemasMissing() {
        QFETCH(QStringList, files);
        QFETCH(QString, strip);
        QFETCH(int, added);
        // The row's name serves as the folder name, so no row compiles the files left by another.
        GSettingsSchemaSource* source =
            compiledSource(QString::fromUtf8(QTest::currentDataTag()), files, strip);
        QVERIFY(source);
        registerAs(app, source);
        g_settings_schema_source_unref(source);
        // Counted through the installed schemas, not through `source`. Both lead to the same path
        // in the same memory back-end, so entries added with the reduced set show up here.
        QCOMPARE(customList().size(), added);
    }
};

// Needs no display: the tests handle key combinations as text and settings, and press no keys.
QTEST_GUILESS_MAIN(GnomeKeybindingsTest)
#include "GnomeKeybindingsTest.moc"
