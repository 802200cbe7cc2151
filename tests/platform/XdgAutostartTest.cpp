// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The autostart entry in temporary configuration folders: what turns it on and off, the entry we
// write (checked by desktop-file-validate and launched by GLib, as GNOME's session does), and
// what we keep of entries we did not write.
#include "platform/xdg/XdgAutostart.h"
#include "platform/LoginItem.h"
#include "platform/PlatformLoader.h"
#include "platform/xdg/DesktopEntry.h"

#include "ActAsUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// System folders hold entries under this same name, and a user's file shadows a system one by
// name, so every entry path in Folders ends in it.
const QString entryName = QStringLiteral("org.pixelmarque.Pixelmarque.desktop");
// Nothing is ever created at this path: the tests that use it write and compare it as text. The
// test that really launches a program makes its own.
const QString ourProgram = QStringLiteral("/opt/pixelmarque/bin/pixelmarque");

// Table markers for what is not file content.
const QByteArray absent = "<absent>";
// Also the value snapshot() records for a directory.
const QByteArray folder = "<folder>";
const QByteArray fifo = "<fifo>";

// `exec` goes in raw, without quoting, so a row can hand in a broken command. `extra` must be
// whole lines ending in a line break; they belong to the [Desktop Entry] group unless they open
// another one.
QByteArray entry(const QByteArray& exec, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=Pixelmarque\nExec=" + exec + '\n' + extra;
}

// Unquoted and without --autostart, so not the line registerItem() writes; it still has to be
// recognised as ours by its program.
const QByteArray ours = entry(ourProgram.toUtf8());
const QByteArray foreign = entry("/usr/bin/other-tool --tray");
const QByteArray hidden = entry(ourProgram.toUtf8(), "Hidden=true\n");
const QByteArray garbage = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ff00fe");

// The parent folders are made before the marker is looked at, so even `absent` leaves an empty
// autostart folder behind. A failed check in here returns from put() only; the calling test is
// marked as failed but runs on.
void put(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    if (content == absent)
        return;
    if (content == folder) {
        // The child makes the folder non-empty, so it cannot be removed with a plain rmdir, and
        // finding "inside" under the backup name shows that the whole folder was moved.
        QDir().mkpath(path + QStringLiteral("/inside"));
    } else if (content == fifo) {
        // Opening a FIFO for reading blocks until somebody writes to it, and here nobody does:
        // code that opens whatever it finds at the entry's path would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else {
        // Empty content still creates a file, of zero bytes, which is a different case from
        // `absent`.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
}

// A file that cannot be opened reads as the `absent` marker, so a table value can be compared
// directly with what is on disk, whether or not the row asked for a file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : absent;
}

// Every file below `root` with its bytes, and every folder, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> found;
    // Hidden and System bring in dot files and special files such as FIFOs, so a forgotten
    // temporary file shows up in the comparison too.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Keys are paths relative to the root. Only regular files are opened; a FIFO is recorded
        // as "<other>", since reading it would block. Permissions are not recorded, so a change of
        // mode alone does not show.
        found.insert(path.mid(root.size()), info.isFile()  ? contents(path)
                                            : info.isDir() ? folder
                                                           : QByteArray("<other>"));
    }
    return found;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Reads through the app's own parser and splitter, so it proves that writing and reading agree. It
// gives nothing when the entry does not parse or has no Exec key.
std::optional<QStringList> execArguments(const QString& path) {
    const auto keys = DesktopEntry::parse(contents(path));
    if (!keys || !keys->contains(QStringLiteral("Exec")))
        return std::nullopt;
    return DesktopEntry::splitExec(keys->value(QStringLiteral("Exec")));
}

// desktop-file-validate, from desktop-file-utils, says nothing about a valid entry.
QString validatorComplaints(const QString& path) {
    // An empty result means valid. A validator that is not installed also ends in
    // waitForFinished() returning false, so it gives a message instead of passing unnoticed.
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validator.waitForFinished(10000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString said =
        QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    // A failure without output still gives a non-empty text, or the caller would take it for a
    // valid entry. Output with exit code 0 is returned as well, so mere warnings fail the test.
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("desktop-file-validate failed") : said;
    return said;
}

// A user's configuration folder and two system ones, in a temporary folder.
struct Folders {
    // Deleted with everything in it when the object goes. The folders below are only names until
    // put() or the code under test creates them.
    QTemporaryDir root;

    QString user() const { return root.path() + QStringLiteral("/config"); }
    QString system(int n) const { return root.path() + QStringLiteral("/xdg%1").arg(n); }
    QString autostart() const { return user() + QStringLiteral("/autostart"); }
    QString userEntry() const { return autostart() + u'/' + entryName; }
    QString systemEntry(int n) const {
        return system(n) + QStringLiteral("/autostart/") + entryName;
    }
    // The first name for an entry moved aside; when it is taken, ".1", ".2" and so on are added to
    // it.
    QString backup() const { return userEntry() + QStringLiteral(".bak"); }
    // The order of the list matters: system(1) takes precedence over system(2).
    XdgAutostart item(const QString& program = ourProgram) const {
        return XdgAutostart(program, user(), {system(1), system(2)});
    }
};

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value) {
        // Only the first call for a name saves the old value; a second one would otherwise save
        // the test's own value and restore that.
        if (!saved.contains(name))
            saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : absent);
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // A variable that did not exist is removed again rather than left empty, as the two can
        // mean different things to the code that reads it.
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            it.value() == absent ? qunsetenv(it.key().constData())
                                 : qputenv(it.key().constData(), it.value());
    }

private:
    QHash<QByteArray, QByteArray> saved;
};

} // namespace

// Goes through the data table as an int and is cast back in the test. The last two values put a
// regular file where a folder is expected.
enum class Setup { none, readOnlyFolder, fileForAutostart, fileForConfig };

// Each test works in a Folders of its own, so no row sees the files of another, and tests that
// change environment variables put them back through ScopedEnvironment.
class XdgAutostartTest : public QObject {
    Q_OBJECT

private slots:
    // The three contents are in order of precedence, and the first file present decides alone,
    // even when it is hidden or broken. With `hidden` in the first system folder and `foreign` in
    // the second, the answer is false: the second is not consulted.
    void enabled_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system1");
        QTest::addColumn<QByteArray>("system2");
        QTest::addColumn<bool>("expected");

        QTest::newRow("no entry") << absent << absent << absent << false;
        QTest::newRow("ours") << ours << absent << absent << true;
        // Whose program it is does not count here, only that the session would start something.
        QTest::newRow("another program's") << foreign << absent << absent << true;
        QTest::newRow("Hidden=true") << hidden << absent << absent << false;
        QTest::newRow("Hidden=1") << entry("/x", "Hidden=1\n") << absent << absent << false;
        QTest::newRow("off for GNOME")
            << entry("/x", "X-GNOME-Autostart-enabled=false\n") << absent << absent << false;
        // Only keys of the [Desktop Entry] group count; the same key under an action changes
        // nothing.
        QTest::newRow("Hidden in another group") << ours + "[Desktop Action x]\nHidden=true\n"
                                                 << absent << absent << true;
        QTest::newRow("comments and actions")
            << "# made by hand\n\n" + ours + "\n[Desktop Action open]\nExec=/x open\n"
            << absent << absent << true;
        QTest::newRow("binary garbage") << garbage << absent << absent << false;
        // The rest of the entry is valid: one NUL byte is enough to refuse the whole file.
        QTest::newRow("NUL byte") << ours + '\0' << absent << absent << false;
        // The byte \xe9 is é in Latin-1, but followed by "t" it is no valid UTF-8 sequence. The
        // entry is refused although the bad bytes are not in Exec.
        QTest::newRow("not UTF-8") << entry("/x", "Name=\xe9t\xe9\n") << absent << absent << false;
        QTest::newRow("empty") << QByteArray("") << absent << absent << false;
        QTest::newRow("no group") << QByteArray("Type=Application\nExec=/x\n") << absent << absent
                                  << false;
        QTest::newRow("key before the group") << "Exec=/x\n" + ours << absent << absent << false;
        QTest::newRow("another group only")
            << QByteArray("[Desktop Action x]\nExec=/x\n") << absent << absent << false;
        QTest::newRow("line without =") << ours + "Exec /x\n" << absent << absent << false;
        QTest::newRow("folder in its place") << folder << absent << absent << false;
        QTest::newRow("FIFO in its place") << fifo << absent << absent << false;
        QTest::newRow("system only") << absent << foreign << absent << true;
        QTest::newRow("system hidden") << absent << hidden << absent << false;
        QTest::newRow("second system folder") << absent << absent << foreign << true;
        QTest::newRow("first system folder shadows") << absent << hidden << foreign << false;
        QTest::newRow("user hides system") << hidden << foreign << absent << false;
        QTest::newRow("user enables over hidden system") << ours << hidden << absent << true;
        // A broken user entry does not fall back to the working system one below it.
        QTest::newRow("broken user shadows system") << garbage << foreign << absent << false;
    }

    void enabled() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system1);
        QFETCH(QByteArray, system2);
        QFETCH(bool, expected);
        Folders folders;
        put(folders.userEntry(), user);
        put(folders.systemEntry(1), system1);
        put(folders.systemEntry(2), system2);
        const auto before = snapshot(folders.root.path());

        QCOMPARE(folders.item().isEnabled(), expected);
        QCOMPARE(snapshot(folders.root.path()), before); // reading never writes
    }

    // Two layers of escaping add up. Quoting puts a backslash before a double quote, backtick,
    // dollar sign or backslash; then the file format doubles every backslash. So a double quote
    // ends up behind two backslashes, and one backslash becomes four. A percent sign is doubled,
    // without backslashes.
    void registerWritesQuotedEntry_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("execLine"); // as the Desktop Entry quoting rules write it

        QTest::newRow("plain") << ourProgram
                               << QByteArray(
                                      R"(Exec="/opt/pixelmarque/bin/pixelmarque" --autostart)");
        QTest::newRow("spaces")
            << QStringLiteral("/home/a b/Mes Applications/pixelmarque")
            << QByteArray(R"(Exec="/home/a b/Mes Applications/pixelmarque" --autostart)");
        QTest::newRow("double quotes")
            << QStringLiteral(R"(/opt/a" "b/pixelmarque)")
            << QByteArray(R"(Exec="/opt/a\\" \\"b/pixelmarque" --autostart)");
        QTest::newRow("command substitution")
            << QStringLiteral("/opt/$(touch pwned)/pixelmarque")
            << QByteArray(R"(Exec="/opt/\\$(touch pwned)/pixelmarque" --autostart)");
        QTest::newRow("backticks") << QStringLiteral("/opt/`id`/pixelmarque")
                                   << QByteArray(R"(Exec="/opt/\\`id\\`/pixelmarque" --autostart)");
        // The path holds a backslash, then a backslash followed by a quote. The first gives four
        // backslashes; the second gives four, plus two more before the quote, hence the run of
        // six.
        QTest::newRow("backslash")
            << QStringLiteral(R"(/opt/a\b\"/pixelmarque)")
            << QByteArray(R"(Exec="/opt/a\\\\b\\\\\\"/pixelmarque" --autostart)");
        // A single % would start a field code, and the launcher would replace or drop %f instead
        // of keeping it as part of the path.
        QTest::newRow("percent") << QStringLiteral("/opt/100%/%f/pixelmarque")
                                 << QByteArray(R"(Exec="/opt/100%%/%%f/pixelmarque" --autostart)");
        // Special to a shell, but inside the double quotes they need no backslash.
        QTest::newRow("separators")
            << QStringLiteral("/opt/a;b&c|d<e>*?#(f)/pixelmarque")
            << QByteArray(R"(Exec="/opt/a;b&c|d<e>*?#(f)/pixelmarque" --autostart)");
        QTest::newRow("quote, equals, tilde")
            << QStringLiteral("/opt/l'app=~/pixelmarque")
            << QByteArray(R"(Exec="/opt/l'app=~/pixelmarque" --autostart)");
        QTest::newRow("accents")
            << QStringLiteral("/home/zoé/Téléchargements/pixelmarque")
            << QByteArray(R"(Exec="/home/zoé/Téléchargements/pixelmarque" --autostart)");
        // The path ends in a single backslash. Written unescaped, it would escape the closing
        // quote, and --autostart would become part of the program's name.
        QTest::newRow("trailing backslash")
            << QStringLiteral("/opt/x\\") << QByteArray(R"(Exec="/opt/x\\\\" --autostart)");
    }

    void registerWritesQuotedEntry() {
        QFETCH(QString, program);
        QFETCH(QByteArray, execLine);
        Folders folders;
        XdgAutostart item = folders.item(program);

        // registerItem() and unregisterItem() return an error text, or nothing on success, so
        // `!item.registerItem()` in these tests reads "no error". value_or() keeps the message
        // printable when there is none.
        const std::optional<QString> error = item.registerItem();
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QVERIFY(item.isEnabled());
        const QByteArray written = contents(folders.userEntry());
        // Split into lines so that the whole Exec line must match, not just a part of it.
        QVERIFY2(written.split('\n').contains(execLine), written.constData());
        // The app knows it was started with the session, and shows no window.
        QCOMPARE(execArguments(folders.userEntry()),
                 (QStringList{program, QStringLiteral("--autostart")}));
        QCOMPARE(validatorComplaints(folders.userEntry()), QString());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folders.userEntry()).constData(), &info), 0);
        // The mask drops the file type but keeps the set-id and sticky bits, so none of those may
        // be set either.
        QCOMPARE(info.st_mode & 07777, 0644u);

        // Read back as ours: registering again replaces it in place and keeps no copy.
        QVERIFY(!item.registerItem());
        // Hidden files are listed too, so neither a backup nor a leftover temporary file can go
        // unnoticed.
        QCOMPARE(QDir(folders.autostart())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{entryName});
        QCOMPARE(contents(folders.userEntry()), written);
    }

    void desktopLaunchesExactPath_data() {
        // GLib cannot launch a program whose path holds %, so that case is left to the test above.
        QTest::addColumn<QString>("folderName");
        QTest::newRow("quotes and spaces") << QStringLiteral(R"(my "best" 'apps')");
        // If a shell ever read this path, one of the commands would leave a file named "pwned" in
        // the working directory, which the test looks for at the end.
        QTest::newRow("shell syntax")
            << QStringLiteral("$(touch pwned) `touch pwned`; touch pwned");
        QTest::newRow("backslashes") << QStringLiteral(R"(a\b\\c\" & (d) | e)");
    }

    // GLib's launcher, as GNOME's session uses it, starts exactly our file with the one argument
    // that says it comes from the session.
    void desktopLaunchesExactPath() {
        QFETCH(QString, folderName);
        Folders folders;
        const QString program = folders.root.path() + u'/' + folderName + QStringLiteral("/run me");
        const QString ran = folders.root.path() + QStringLiteral("/ran");
        // The script records its own path, the number of arguments and the first argument. The
        // output path stands in single quotes and lies outside the awkwardly named folder, so the
        // script itself has nothing to escape.
        put(program,
            "#!/bin/sh\nprintf '%s|%s|%s' \"$0\" \"$#\" \"$1\" > '" + ran.toUtf8() + "'\n");
        // put() creates files without the execute bit, and the launcher could not start the script
        // without it.
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!folders.item(program).registerItem());

        QProcess gio;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        gio.setProcessEnvironment(environment);
        // The same folder in which "pwned" is looked for below; a relative `touch` run from
        // elsewhere would not be noticed.
        gio.setWorkingDirectory(folders.root.path());
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), folders.userEntry()});
        QVERIFY(gio.waitForFinished(10000));
        QVERIFY2(gio.exitCode() == 0, gio.readAllStandardError().constData());
        // gio can return before the launched script has written its file, so the result is polled
        // for. Until then contents() gives the `absent` marker or part of the text, and neither
        // matches.
        QTRY_COMPARE_WITH_TIMEOUT(contents(ran), program.toUtf8() + "|1|--autostart", 15000);
        QVERIFY(!QFile::exists(folders.root.path() + QStringLiteral("/pwned")));
    }

    void unregisterRemovesOurEntry() {
        Folders folders;
        XdgAutostart item = folders.item();
        QVERIFY(!item.registerItem());
        QVERIFY(item.isEnabled());

        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!QFile::exists(folders.userEntry()));
        QVERIFY(!item.isEnabled());
        const auto before = snapshot(folders.root.path());
        // Turning off what is already off succeeds and creates nothing, not even a hiding entry,
        // because no system entry needs one.
        QCOMPARE(item.unregisterItem(), std::nullopt); // nothing left to remove
        QCOMPARE(snapshot(folders.root.path()), before);
    }

    // `shadowed` tells whether a user file must remain after unregistering. Deleting ours is
    // enough when no system entry would then start; otherwise a Hidden=true file has to stay in
    // its place.
    void unregisterShadowsSystemEntry_data() {
        QTest::addColumn<QByteArray>("system1");
        QTest::addColumn<QByteArray>("system2");
        QTest::addColumn<bool>("shadowed");

        QTest::newRow("system entry") << ours << absent << true;
        QTest::newRow("second system folder") << absent << foreign << true;
        // The first system entry already hides the second one, so nothing would start and no user
        // file is needed.
        QTest::newRow("hidden system entry") << hidden << foreign << false;
        QTest::newRow("broken system entry") << garbage << absent << false;
    }

    void unregisterShadowsSystemEntry() {
        QFETCH(QByteArray, system1);
        QFETCH(QByteArray, system2);
        QFETCH(bool, shadowed);
        Folders folders;
        put(folders.systemEntry(1), system1);
        put(folders.systemEntry(2), system2);
        XdgAutostart item = folders.item();
        QVERIFY(!item.registerItem());

        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!item.isEnabled());
        // System entries belong to the machine's administrator and must keep their bytes; for a
        // row without one, both sides are the `absent` marker.
        QCOMPARE(contents(folders.systemEntry(1)), system1);
        QCOMPARE(contents(folders.systemEntry(2)), system2);
        QCOMPARE(QFile::exists(folders.userEntry()), shadowed);
        if (shadowed) {
            const auto keys = DesktopEntry::parse(contents(folders.userEntry()));
            QVERIFY(keys);
            QCOMPARE(keys->value(QStringLiteral("Hidden")), QStringLiteral("true"));
            QCOMPARE(validatorComplaints(folders.userEntry()), QString());
        }

        // Our own shadowing entry is replaced without a copy.
        QVERIFY(!item.registerItem());
        QVERIFY(item.isEnabled());
        QVERIFY(!QFile::exists(folders.backup()));
    }

    // `keptAside` tells whether the old entry must survive under the backup name. What counts is
    // the program Exec starts: an entry is ours, and replaced without a copy, when that is our
    // path, whatever arguments or other keys it has.
    void registerKeepsOthersEntries_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("keptAside");

        const QByteArray program = ourProgram.toUtf8();
        QTest::newRow("another program's") << foreign << true;
        // Our path appears in the line, but the program started is sh, so somebody wrote this by
        // hand and it is kept.
        QTest::newRow("ours run by a shell") << entry("sh -c " + program) << true;
        // The quote never closes, so Exec cannot be split into arguments and the entry cannot be
        // recognised as ours.
        QTest::newRow("unterminated quote") << entry('"' + program) << true;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=x\n")
                                 << true;
        QTest::newRow("binary garbage") << garbage << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("folder") << folder << true;
        QTest::newRow("ours unquoted, with a field code") << entry(program + " %U") << false;
        QTest::newRow("ours, quoted, off for GNOME")
            << entry('"' + program + '"', "X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("ours, hidden") << hidden << false;
    }

    void registerKeepsOthersEntries() {
        QFETCH(QByteArray, user);
        QFETCH(bool, keptAside);
        Folders folders;
        put(folders.userEntry(), user);
        XdgAutostart item = folders.item();

        QCOMPARE(item.registerItem(), std::nullopt);
        QVERIFY(item.isEnabled());
        QCOMPARE(execArguments(folders.userEntry()),
                 (QStringList{ourProgram, QStringLiteral("--autostart")}));
        // A folder is checked through its child, because contents() cannot read a directory and
        // would return the `absent` marker.
        if (!keptAside)
            QVERIFY(!QFileInfo::exists(folders.backup()));
        else if (user == folder)
            QVERIFY(QFileInfo(folders.backup() + QStringLiteral("/inside")).isDir());
        else
            QCOMPARE(contents(folders.backup()), user);
    }

    // Both the plain backup name and ".1" are taken, so the entry goes to ".2" and neither earlier
    // copy is overwritten.
    void earlierCopiesAreKept() {
        Folders folders;
        put(folders.backup(), "older");
        put(folders.backup() + QStringLiteral(".1"), "old");
        put(folders.userEntry(), foreign);
        XdgAutostart item = folders.item();

        QCOMPARE(item.registerItem(), std::nullopt);
        QCOMPARE(contents(folders.backup()), QByteArray("older"));
        QCOMPARE(contents(folders.backup() + QStringLiteral(".1")), QByteArray("old"));
        QCOMPARE(contents(folders.backup() + QStringLiteral(".2")), foreign);
    }

    // Autostart is turned off even when the entry is not ours, but that entry is moved aside
    // instead of deleted.
    void unregisterKeepsForeignEntry() {
        Folders folders;
        put(folders.userEntry(), foreign);
        XdgAutostart item = folders.item();
        QVERIFY(item.isEnabled());

        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!item.isEnabled());
        QVERIFY(!QFileInfo::exists(folders.userEntry()));
        QCOMPARE(contents(folders.backup()), foreign);
    }

    void failuresChangeNothing_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("setup");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("unregister");
        QTest::addColumn<QString>("message"); // {autostart} and {config} stand for those folders

        // Converts the enum to the int its column holds, and decodes the accented messages as
        // UTF-8.
        const auto row = [](const char* name, const QString& program, Setup setup,
                            const QByteArray& user, bool unregister, const char* message) {
            QTest::newRow(name) << program << int(setup) << user << unregister
                                << QString::fromUtf8(message);
        };
        row("register, read-only folder", ourProgram, Setup::readOnlyFolder, foreign, false,
            "le dossier « {autostart} » n'est pas accessible en écriture");
        row("unregister, read-only folder", ourProgram, Setup::readOnlyFolder, ours, true,
            "le dossier « {autostart} » n'est pas accessible en écriture");
        row("file for the autostart folder", ourProgram, Setup::fileForAutostart, absent, false,
            "« {autostart} » n'est pas un dossier");
        row("file for the configuration folder", ourProgram, Setup::fileForConfig, absent, false,
            "« {config} » n'est pas un dossier");
        // Written as it stands, this path would break the Exec line and add a Hidden=true line of
        // its own to the entry. It is refused before the existing entry is moved aside, so
        // `foreign` stays where it was.
        row("line break in the path", QStringLiteral("/opt/a\nHidden=true\n/pixelmarque"),
            Setup::none, foreign, false,
            "le chemin de l'application contient un caractère de contrôle");
        row("relative path", QStringLiteral("pixelmarque"), Setup::none, absent, false,
            "le chemin de l'application est inconnu");
    }

    void failuresChangeNothing() {
        QFETCH(QString, program);
        QFETCH(int, setup);
        QFETCH(QByteArray, user);
        QFETCH(bool, unregister);
        QFETCH(QString, message);
        Folders folders;
        put(folders.userEntry(), user);
        if (Setup(setup) == Setup::fileForAutostart) {
            // put() has just created the autostart folder, even for an absent entry, so it must go
            // before a file can take its name.
            QDir(folders.autostart()).removeRecursively();
            put(folders.autostart(), "not a folder");
        } else if (Setup(setup) == Setup::fileForConfig) {
            QDir(folders.user()).removeRecursively();
            put(folders.user(), "not a folder");
        }
        // Nobody may look in but not write; the process acts as nobody when it runs as root.
        const bool readOnly = Setup(setup) == Setup::readOnlyFolder;
        // QTemporaryDir makes its folder accessible to the owner only; without 0755 on the way
        // down, another user could not even reach the autostart folder, and the test would meet a
        // different failure. 0555 there allows listing and entering but no new, renamed or deleted
        // files.
        if (readOnly) {
            QVERIFY(setMode(folders.root.path(), 0755) && setMode(folders.user(), 0755) &&
                    setMode(folders.autostart(), 0555));
        }
        const auto before = snapshot(folders.root.path());

        std::optional<QString> error;
        {
            // Kept in an inner scope so that the change of user ends before the mode is put back:
            // only the folder's owner or root may do that. Left empty, it changes nothing for the
            // other rows.
            std::optional<ActAsUser> nobody;
            if (readOnly)
                nobody.emplace();
            XdgAutostart item = folders.item(program);
            error = unregister ? item.unregisterItem() : item.registerItem();
        }
        // Without write permission on the folder, a run as an ordinary user could not delete the
        // entry when the temporary folder is cleaned up.
        if (readOnly)
            QVERIFY(setMode(folders.autostart(), 0755));

        message.replace(QStringLiteral("{autostart}"), folders.autostart());
        message.replace(QStringLiteral("{config}"), folders.user());
        // Compared as optionals, so a call that wrongly succeeds fails here too, and not only one
        // with a different text.
        QCOMPARE(error, std::optional(message));
        QCOMPARE(snapshot(folders.root.path()), before);
    }

    // The factory takes its folders from the base-directory variables, skipping relative ones, and
    // the running executable's path.
    void systemFollowsEnvironment() {
        Folders folders;
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(folders.user()));
        // The relative and the empty element must both be skipped. Folder 2 is listed before
        // folder 1 on purpose of the check: 2 is hidden and 1 is not, so reading them in the other
        // order would answer true.
        environment.set("XDG_CONFIG_DIRS", "relative/xdg::" + QFile::encodeName(folders.system(2)) +
                                               ':' + QFile::encodeName(folders.system(1)));
        put(folders.systemEntry(2), hidden);
        put(folders.systemEntry(1), foreign);
        // Built after the variables are set, since the factory takes its folders from them.
        const std::shared_ptr<LoginItem> item = PlatformLoader::loginItem();
        QVERIFY(!item->isEnabled()); // the second folder listed comes first

        QCOMPARE(item->registerItem(), std::nullopt);
        QVERIFY(item->isEnabled());
        QCOMPARE(
            execArguments(folders.userEntry()),
            (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--autostart")}));
    }

    void systemDefaultsToHomeConfig() {
        Folders folders;
        const QString home = folders.root.path() + QStringLiteral("/home");
        // Only the home folder exists; .config is left for registerItem() to create, so that its
        // mode can be checked below.
        QVERIFY(QDir().mkpath(home));
        ScopedEnvironment environment;
        environment.set("HOME", QFile::encodeName(home));
        // A relative value counts as not set, so the entry has to land in .config under HOME.
        environment.set("XDG_CONFIG_HOME", "relative/config");

        QCOMPARE(PlatformLoader::loginItem()->registerItem(), std::nullopt);
        QVERIFY(QFileInfo(home + QStringLiteral("/.config/autostart/") + entryName).isFile());
        // A configuration folder we create is private, as the base-directory rules ask.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(home + QStringLiteral("/.config")).constData(), &info),
                 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
    }
};

// Runs without a display but still creates a QCoreApplication, which applicationFilePath() needs.
QTEST_GUILESS_MAIN(XdgAutostartTest)
#include "XdgAutostartTest.moc"
