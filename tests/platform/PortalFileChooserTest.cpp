// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The FileChooser portal client against the real portal front-end with a stand-in back-end on a
// private session bus: what SaveFile and OpenFile ask for, how each answer is taken (only local
// files), and that a portal or back-end going away, or a dialog dropped, ends everything cleanly.
#include "platform/portal/PortalFileChooser.h"
#include "FileChooserPortal.h"
#include "platform/PlatformLoader.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWindow>

#include <optional>

// answers_data() keeps this enum in a table column and answers() fetches it back, so the meta-type
// system has to know it.
Q_DECLARE_METATYPE(FileChoice::Outcome)

namespace {

// The empty third list means no MIME types, so recorded(png) comes out as ["PNG", [[0, "*.png"]]].
const FileFilter png{QStringLiteral("PNG"), {QStringLiteral("*.png")}, {}};
const FileFilter jpeg{
    QStringLiteral("JPEG"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, {}};

// The filters as the stand-in recorded them: [name, [[kind, text], …]].
QJsonArray recorded(const FileFilter& filter) {
    // JSON arrays compare in order, so this also fixes the order expected of the client: name
    // patterns first as kind 0, then MIME types as kind 1. The filter in openFileCall() becomes
    // [[0, "*.png"], [0, "*.jpg"], [1, "image/png"], [1, "image/jpeg"]] under its name.
    QJsonArray rules;
    for (const QString& pattern : filter.patterns)
        rules.append(QJsonArray{0, pattern});
    for (const QString& type : filter.mimeTypes)
        rules.append(QJsonArray{1, type});
    return QJsonArray{filter.name, rules};
}

// Digs one option out of a recorded call as an object with "signature" and "value". An option the
// client did not send gives an empty object, which then reads as an empty string, an empty array
// or false. A check for false therefore proves nothing unless the signature is checked too.
QJsonObject option(const QJsonObject& call, const char* name) {
    return call.value(QStringLiteral("options")).toObject().value(QLatin1String(name)).toObject();
}

// The bytes of an "ay" value as recorded.
QByteArray bytes(const QJsonObject& value) {
    QByteArray result;
    // The bytes arrive as JSON numbers. The cast keeps the low eight bits, so 195 and 160 become
    // C3 A0, the UTF-8 form of "à".
    for (const QJsonValue byte : value.value(QStringLiteral("value")).toArray())
        result.append(char(byte.toInt()));
    return result;
}

// A dialog's one answer, counted.
struct Answers {
    // The handler captures this object by pointer, so an Answers has to outlive the dialog that
    // holds its handler. The tests declare it before the dialog, which destroys it after.
    FileChooser::Handler handler() {
        return [this](const FileChoice& choice) {
            ++count;
            last = choice;
        };
    }
    // A second answer would merely overwrite the last one, so the count is what shows that an
    // answer came once.
    int count = 0;
    // Empty until the first answer. The tests read it only after QTRY_COMPARE has seen the count
    // reach 1, because that macro leaves the test when it fails.
    std::optional<FileChoice> last;
};

// The apostrophe, the spaces and the accented letters are there to show that title, name and
// folder cross the bus unharmed. The closing 0 goes with png, the first filter, which
// saveFileCall() expects as the current one.
FileChooser::SaveOptions saveOptions() {
    return {QStringLiteral("Enregistrer l'image"),
            QStringLiteral("Capture à 14.07.09.png"),
            QStringLiteral("/tmp/dossier à moi"),
            {png, jpeg},
            0};
}

} // namespace

class PortalFileChooserTest : public QObject {
    Q_OBJECT

private slots:
    // No portal on the bus, and a portal whose desktop has no FileChooser back-end: absent, so
    // the toolkit's dialog serves. Then the stand-in's: offered, and the loader's choice.
    void availability() {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QCOMPARE(PortalFileChooser::availability(bus), PortalFileChooser::Availability::absent);
        {
            // False leaves out the FileChooser back-end. The inner scope ends this portal before
            // the complete one below is started.
            FileChooserPortal bare(false);
            QVERIFY2(bare.failure().isEmpty(), qPrintable(bare.failure()));
            QCOMPARE(PortalFileChooser::availability(bus), PortalFileChooser::Availability::absent);
        }
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        QCOMPARE(PortalFileChooser::availability(bus), PortalFileChooser::Availability::offered);
        const std::shared_ptr<FileChooser> chosen = PlatformLoader::fileChooser();
        // The cast gives null for any other kind of chooser, so this proves which one the loader
        // picked, not merely that it picked one.
        QVERIFY(dynamic_cast<PortalFileChooser*>(chosen.get()));
        // Shared pointers compare by address: asking again has to give the same object, not an
        // equal one.
        QCOMPARE(PlatformLoader::fileChooser(), chosen);
    }

    void saveFileCall() {
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        QWindow window;
        window.show();
        Answers answers;
        const auto dialog = chooser.saveFile(&window, saveOptions(), answers.handler());
        // The call travels over the bus, so the test waits for the first one to be recorded before
        // it looks at any field.
        const QJsonObject call = portal.waitForCall(1);
        QCOMPARE(call.value("method").toString(), QStringLiteral("SaveFile"));
        QCOMPARE(call.value("title").toString(), QStringLiteral("Enregistrer l'image"));
        // Only X11 windows have a name the portal knows; this platform has none.
        QCOMPARE(call.value("parent_window").toString(), QString());
        QCOMPARE(option(call, "current_name").value("signature").toString(), "s");
        QCOMPARE(option(call, "current_name").value("value").toString(),
                 QStringLiteral("Capture à 14.07.09.png"));
        QCOMPARE(option(call, "current_folder").value("signature").toString(), "ay");
        // The folder goes as raw file name bytes with a closing NUL, not as a string, hence the
        // signature "ay" and the appended zero byte.
        QCOMPARE(bytes(option(call, "current_folder")),
                 QByteArray("/tmp/dossier \xC3\xA0 moi").append('\0'));
        QCOMPARE(option(call, "filters").value("signature").toString(), "a(sa(us))");
        QCOMPARE(option(call, "filters").value("value").toArray(),
                 (QJsonArray{recorded(png), recorded(jpeg)}));
        QCOMPARE(option(call, "current_filter").value("signature").toString(), "(sa(us))");
        // The current filter is sent as the whole structure, name and rules, and not as an index
        // into the list.
        QCOMPARE(option(call, "current_filter").value("value").toArray(), recorded(png));
        QCOMPARE(option(call, "modal").value("value").toBool(), true);
        // The dialog is still up here, so sending the request alone must not have produced an
        // answer.
        QCOMPARE(answers.count, 0);

        // The answer differs from the request on purpose. "JPEG" is not the filter that was
        // preselected, so the client must have taken it from the reply, and "%20" must come back
        // as a space in the path.
        QVERIFY(portal.answer(0, {QStringLiteral("file:///tmp/x/shot%201.png")}, "JPEG"));
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last->outcome, FileChoice::Outcome::chosen);
        QCOMPARE(answers.last->path, QStringLiteral("/tmp/x/shot 1.png"));
        QCOMPARE(answers.last->filter, QStringLiteral("JPEG"));
    }

    void openFileCall() {
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        // Patterns and MIME types together, so both kinds of rule are checked within one filter.
        const FileFilter images{QStringLiteral("Images"),
                                {QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                {QStringLiteral("image/png"), QStringLiteral("image/jpeg")}};
        Answers answers;
        const auto dialog = chooser.openFile(
            nullptr, {QStringLiteral("Ouvrir une image à éditer"), {images}}, answers.handler());
        const QJsonObject call = portal.waitForCall(1);
        QCOMPARE(call.value("method").toString(), QStringLiteral("OpenFile"));
        QCOMPARE(call.value("title").toString(), QStringLiteral("Ouvrir une image à éditer"));
        QCOMPARE(call.value("parent_window").toString(), QString());
        // A missing option would read as false as well, so the signature is what proves that
        // "multiple" was sent.
        QCOMPARE(option(call, "multiple").value("signature").toString(), "b");
        QCOMPARE(option(call, "multiple").value("value").toBool(), false);
        QCOMPARE(option(call, "filters").value("value").toArray(), QJsonArray{recorded(images)});
        // These options name no current filter apart from the list, and the only filter in it is
        // expected as the current one.
        QCOMPARE(option(call, "current_filter").value("value").toArray(), recorded(images));
        QVERIFY(portal.answer(0, {QStringLiteral("file:///tmp/a.png")}, "Images"));
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last->outcome, FileChoice::Outcome::chosen);
        QCOMPARE(answers.last->path, QStringLiteral("/tmp/a.png"));
    }

    // Each answer of the portal, as the client takes it. Only a local file is chosen.
    void answers_data() {
        // The response codes are the portal's: 0 for success, 1 for cancelled by the user, 2 for
        // ended in some other way. In the rows without a chosen file the expected path is empty.
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<FileChoice::Outcome>("outcome");
        QTest::addColumn<QString>("path");
        using Outcome = FileChoice::Outcome;
        QTest::newRow("chosen, PNG kept")
            << 0u << QStringList{"file:///d/shot.png"} << "PNG" << Outcome::chosen << "/d/shot.png";
        QTest::newRow("no filter told")
            << 0u << QStringList{"file:///d/shot.png"} << "" << Outcome::chosen << "/d/shot.png";
        // A file address may name its host. "localhost" is this machine and is accepted, while the
        // host "serveur" further down makes the same kind of address not local.
        QTest::newRow("this host by name") << 0u << QStringList{"file://localhost/d/a.png"} << "PNG"
                                           << Outcome::chosen << "/d/a.png";
        QTest::newRow("cancelled") << 1u << QStringList{} << "" << Outcome::cancelled << "";
        QTest::newRow("failed") << 2u << QStringList{} << "" << Outcome::failed << "";
        // The response code decides before the files are looked at: a file that comes with a
        // failure is not taken.
        QTest::newRow("failed with a file")
            << 2u << QStringList{"file:///d/shot.png"} << "" << Outcome::failed << "";
        // Success without a file counts as failed, not as cancelled, since the user did not
        // cancel.
        QTest::newRow("no file") << 0u << QStringList{} << "PNG" << Outcome::failed << "";
        QTest::newRow("network place")
            << 0u << QStringList{"sftp://serveur/d/shot.png"} << "PNG" << Outcome::notLocal << "";
        QTest::newRow("web address") << 0u << QStringList{"https://example.org/shot.png"} << "PNG"
                                     << Outcome::notLocal << "";
        QTest::newRow("another host's file")
            << 0u << QStringList{"file://serveur/d/shot.png"} << "PNG" << Outcome::notLocal << "";
        // This address has the file scheme but no absolute path, so the scheme alone is not enough
        // to be chosen.
        QTest::newRow("relative") << 0u << QStringList{"file:shot.png"} << "PNG"
                                  << Outcome::notLocal << "";
    }
    void answers() {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(QString, filter);
        QFETCH(FileChoice::Outcome, outcome);
        QFETCH(QString, path);
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        Answers answers;
        const auto dialog = chooser.saveFile(nullptr, saveOptions(), answers.handler());
        // An answer needs a dialog to belong to, so the call has to have arrived first.
        QVERIFY(!portal.waitForCall(1).isEmpty());
        QVERIFY(portal.answer(response, uris, filter));
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last->outcome, outcome);
        QCOMPARE(answers.last->path, path);
        // The filter is part of the contract only for a chosen file, so the other rows leave it
        // unchecked.
        if (outcome == FileChoice::Outcome::chosen)
            QCOMPARE(answers.last->filter, filter);
        // Gives a late second answer time to arrive, as the count would already be 1 before it
        // came.
        QTest::qWait(100);
        QCOMPARE(answers.count, 1);
    }

    // The front-end leaves while its dialog is up, or the back-end does: the dialog ends as
    // failed instead of leaving its caller waiting.
    void serviceGoesAway_data() {
        QTest::addColumn<bool>("frontEnd");
        QTest::newRow("the portal") << true;
        QTest::newRow("its back-end") << false;
    }
    void serviceGoesAway() {
        QFETCH(bool, frontEnd);
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        Answers answers;
        const auto dialog = chooser.saveFile(nullptr, saveOptions(), answers.handler());
        QVERIFY(!portal.waitForCall(1).isEmpty());
        if (frontEnd)
            portal.stopFrontEnd();
        else
            portal.stopBackEnd();
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last->outcome, FileChoice::Outcome::failed);
    }

    // No portal at all: the call is refused, and the answer still comes later, not from inside
    // the call.
    void noPortal() {
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        Answers answers;
        const auto dialog = chooser.openFile(nullptr, {}, answers.handler());
        // Checked before the event loop runs again: a handler called from inside openFile() would
        // run before the caller holds the returned dialog.
        QCOMPARE(answers.count, 0);
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last->outcome, FileChoice::Outcome::failed);
    }

    // Dropping the dialog closes the portal's dialog; its handler is never called.
    void droppedDialogCloses() {
        FileChooserPortal portal;
        QVERIFY2(portal.failure().isEmpty(), qPrintable(portal.failure()));
        PortalFileChooser chooser(QDBusConnection::sessionBus());
        Answers answers;
        auto dialog = chooser.saveFile(nullptr, saveOptions(), answers.handler());
        QVERIFY(!portal.waitForCall(1).isEmpty());
        dialog.reset();
        // Closing is one more message over the bus, so the recorded flag is polled rather than
        // read once.
        QTRY_VERIFY(portal.calls().at(0).toObject().value("closed").toBool());
        // The handler's silence can only be shown by waiting a while and finding the count still
        // 0.
        QTest::qWait(100);
        QCOMPARE(answers.count, 0);
    }
};

// The QWindow in saveFileCall() needs a GUI application, so the guiless main would not do here.
QTEST_MAIN(PortalFileChooserTest)
#include "PortalFileChooserTest.moc"
