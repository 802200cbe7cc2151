// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The open editors: opening images (and refusing what is not one), the open dialog, removal by
// identity on close, and the keys that reach a label being typed or quit the app.
#include "AppTestSupport.h"
#include "CraftedImages.h"
#include "app/AppIcons.h"
#include "app/EditorPlacement.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace {

// Drives a real AppDelegate, built on faked services, through its public entry points and then
// checks the list that editors() returns. Each test builds its own Launched, writes the images it
// needs into that object's temporary directory, and calls openEditor, openFiles, openImage or
// handle. Refusals are read back from an AlertWatcher and dialogs are answered from a whenModal
// callback; both are set up before the call that triggers them. Closing goes through the editor's
// window, as a user would do it. The tests share the process-wide QApplication and its clipboard,
// but no editors.
const QString unreadable = QStringLiteral("Impossible de lire l'image.");

// Member order matters: app is built from fakes.services(), so fakes has to be declared first.
// Destruction runs in reverse, so the delegate is gone before the fakes it was given.
struct Launched {
    Fakes fakes;
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>(fakes.services());
    QTemporaryDir dir;

    Launched() { app->applicationDidFinishLaunching(); }
    QString png(const QString& name, QSize size) const { return writePng(dir, name, size); }
    // The index is the current position in the list, not a lasting number: once an earlier editor
    // closes, the later ones move down by one. Keep a pointer or QPointer to follow one editor
    // across a close.
    EditorWindowController& editor(std::size_t index) const { return *app->editors().at(index); }
    QSize imageSize(std::size_t index) const { return editor(index).canvas()->imageSize(); }
};

// Returns the full path, or an empty string if the file could not be opened or was written only in
// part. Empty bytes count as success, since 0 bytes written equals the size 0, and leave an empty
// file. The QFile closes on return, which flushes it, so the caller can read the contents straight
// away.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// A label open in the editor, with the keyboard focus.
QLineEdit* typeLabel(EditorWindowController& editor, const QString& text) {
    // QApplication::focusWidget() reports a widget only in the active window, so the focus wait
    // below depends on this one. Every failure here returns null, which the caller has to check
    // before using the field.
    if (!QTest::qWaitForWindowActive(editor.window()))
        return nullptr;
    editor.select(Tool::text);
    CanvasView& canvas = *editor.canvas();
    // With the text tool selected, a click on the canvas creates the QLineEdit as a descendant of
    // the canvas, which is where findChild looks for it.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.rect().center());
    auto* field = canvas.findChild<QLineEdit*>();
    if (!field || !QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }))
        return nullptr;
    QTest::keyClicks(field, text);
    return field;
}

} // namespace

class EditorListTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The alert texts compared below are the French ones, so the
    // catalogue has to be loaded before any alert is built.
    void initTestCase() { loadFrenchCatalogue(); }

    // The first editor is centred, in front and focused; the next ones cascade from the newest
    // still open, which takes the place of a closed one back.
    void opensCentredThenCascades() {
        Launched launched;
        launched.app->openEditor(launched.png(QStringLiteral("shot.png"), QSize(640, 400)), 1.0);
        QCOMPARE(launched.app->editors().size(), std::size_t(1));
        EditorWindow* window = launched.editor(0).window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Pixelmarque"));
        // QIcon has no equality operator, so both icons are rendered at the same size and compared
        // as images.
        QCOMPARE(window->windowIcon().pixmap(64).toImage(),
                 AppIcons::application().pixmap(64).toImage());
        QCOMPARE(launched.imageSize(0), QSize(640, 400));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QPoint offset = window->frameGeometry().center() - screenCentre;
        // Halving an odd remainder can cost a pixel. The limit is on the sum of both axes: an
        // offset of (1, 0) passes, (1, 1) does not. The message prints the offset when it fails.
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        // The offscreen platform draws no title bar: the step is the default one.
        const QPoint step(EditorPlacement::defaultStep, EditorPlacement::defaultStep);
        launched.app->openEditor(launched.png(QStringLiteral("other.png"), QSize(640, 400)), 1.0);
        EditorWindow* second = launched.editor(1).window();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QCOMPARE(second->frameGeometry().topLeft(), window->frameGeometry().topLeft() + step);
        // Copied as a value before the close, because the second window must not be relied on
        // afterwards.
        const QPoint secondPlace = second->frameGeometry().topLeft();

        // Closing takes the second editor out of the list, so the third one lands at index 1
        // again. The newest still open is then the first window, and one step from it is exactly
        // secondPlace.
        second->close();
        launched.app->openEditor(launched.png(QStringLiteral("third.png"), QSize(640, 400)), 1.0);
        EditorWindow* third = launched.editor(1).window();
        QVERIFY(QTest::qWaitForWindowActive(third));
        QCOMPARE(third->frameGeometry().topLeft(), secondPlace);
    }

    // The capture path passes the screens' floor; a file opened from the menu passes 1.
    void pixelsPerPointFloor() {
        Launched launched;
        launched.app->openEditor(launched.png(QStringLiteral("shot.png"), QSize(800, 600)), 2.0);
        QCOMPARE(launched.editor(0).canvas()->pixelsPerPoint(), 2.0);
    }

    // A file the user names that gives no image: the alert names it and tells why, and the
    // editor that was open stays as it was.
    void badInputs_data() {
        // "kind" selects how badInputs() makes the file, and "reason" is the end of the line
        // expected in the alert. A new row needs a matching branch there, otherwise the path stays
        // empty and the test stops before opening anything.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << "empty"
                                    << "ce n'est pas une image";
        QTest::newRow("text file") << "text"
                                   << "ce n'est pas une image";
        QTest::newRow("vanished file") << "vanished"
                                       << "fichier ou dossier introuvable";
        QTest::newRow("directory") << "directory"
                                   << "ce n'est pas un fichier ordinaire";
        QTest::newRow("100000 x 100000 PNG header") << "bomb"
                                                    << "image trop grande";
        QTest::newRow("PNG cut short") << "truncated"
                                       << "image endommagée ou d'un format non pris en charge";
    }
    void badInputs() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Launched launched;
        launched.app->openEditor(launched.png(QStringLiteral("good.png"), QSize(200, 100)), 1.0);
        // Kept only to compare addresses: the same controller must still be at index 0 after the
        // refusal, not a new one showing the same image.
        const EditorWindowController* before = &launched.editor(0);
        QString path;
        if (kind == "empty")
            path = writeBytes(launched.dir, QStringLiteral("empty.png"), {});
        // The name ends in .png while the contents are plain text, so the expected reason has to
        // come from the bytes and not from the extension.
        if (kind == "text")
            path = writeBytes(launched.dir, QStringLiteral("notes.png"), "pas une image\n");
        if (kind == "vanished") {
            // Writing the file and then removing it gives a path that was valid a moment ago, in a
            // directory that still exists.
            path = launched.png(QStringLiteral("gone.png"), QSize(50, 50));
            QVERIFY(QFile::remove(path));
        }
        if (kind == "directory")
            path = launched.dir.path();
        if (kind == "bomb") {
            // The recipe announces 100000 x 100000 = 10,000,000,000 pixels, about 40 GB at four
            // bytes each, but stores a single row. The refusal must therefore come from the
            // announced size, before memory is set aside for the pixels.
            crafted::Png recipe;
            recipe.size = QSize(100000, 100000);
            recipe.rowsStored = 1;
            path = writeBytes(launched.dir, QStringLiteral("bomb.png"), crafted::png(recipe));
        }
        if (kind == "truncated") {
            // The first 80 bytes hold the 8-byte PNG signature and the 25-byte header chunk,
            // leaving 47 bytes for what follows. The file is thus recognisably a PNG with a
            // readable size but incomplete contents, which is why its reason differs from that of
            // a text file.
            QFile whole(launched.png(QStringLiteral("whole.png"), QSize(400, 300)));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            path = writeBytes(launched.dir, QStringLiteral("cut.png"), whole.readAll().left(80));
        }
        QVERIFY(!path.isEmpty());

        // The watcher has to exist before openFiles(), since the alert count is checked as soon as
        // that call returns, without waiting on the event loop.
        AlertWatcher alerts(launched.app.get());
        QElapsedTimer clock;
        clock.start();
        launched.app->openFiles({path});
        // The time covers the whole request, alert included. The limit is generous for slow
        // machines yet still catches an attempt to decode the huge image.
        QVERIFY2(clock.elapsed() < 5000, "refused at once");
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        QCOMPARE(alerts.seen[0].title, QStringLiteral("Pixelmarque"));
        QCOMPARE(alerts.seen[0].text, QStringLiteral("Pixelmarque"));
        // The file name alone is shown, not its path, for example « empty.png » : ce n'est pas une
        // image. The spaces inside the quotation marks and before the colon are no-break spaces
        // (U+00A0), so an ordinary space would fail the comparison.
        QCOMPARE(alerts.seen[0].informativeText,
                 unreadable + QStringLiteral("\n«\u00a0%1\u00a0»\u00a0: %2.")
                                  .arg(QFileInfo(path).fileName(), reason));
        QCOMPARE(alerts.seen[0].buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(launched.app->editors().size(), std::size_t(1));
        QCOMPARE(&launched.editor(0), before);
    }

    // A capture that gives no image comes from the app's own file: the alert names nothing.
    void badCaptureFileIsNotNamed() {
        Launched launched;
        const QString path = writeBytes(launched.dir, QStringLiteral("capture.png"), "garbage");
        AlertWatcher alerts(launched.app.get());
        launched.app->openEditor(path, 2.0);
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        // The comparison is exact: openEditor() gives the bare sentence, without the line per file
        // that openFiles() and handle() add.
        QCOMPARE(alerts.seen[0].informativeText, unreadable);
        QVERIFY(launched.app->editors().empty());
    }

    // One request with files that fail for different reasons and one that loads: its editor
    // opens first, then one alert lists the others, wide enough for its title, its text
    // selectable.
    void oneAlertForTheFailuresOfARequest() {
        Launched launched;
        const QString notes = writeBytes(launched.dir, QStringLiteral("notes.txt"), "texte\n");
        const QString missing = launched.dir.filePath(QStringLiteral("missing.png"));
        const QString good = launched.png(QStringLiteral("good.png"), QSize(240, 160));
        AlertWatcher alerts(launched.app.get());
        // The good file comes last on purpose. That one editor is already open when the alert
        // appears shows that the request is worked through to its end before any failure is
        // reported.
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {notes, missing, good}});
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        const SeenAlert& alert = alerts.seen[0];
        // The failures are listed one per line in the order of the request, under a single copy of
        // the opening sentence.
        QCOMPARE(alert.informativeText,
                 unreadable +
                     QStringLiteral("\n«\u00a0notes.txt\u00a0»\u00a0: ce n'est pas une image."
                                    "\n«\u00a0missing.png\u00a0»\u00a0: fichier ou dossier "
                                    "introuvable."));
        // editorsOpen belongs to the recorded alert, unlike the editor count checked further down,
        // which is read after the request has ended.
        QCOMPARE(alert.editorsOpen, std::size_t(1));
        QVERIFY2(alert.width >= 420, qPrintable(QString::number(alert.width)));
        QVERIFY(alert.informativeSelectable);
        QCOMPARE(launched.app->editors().size(), std::size_t(1));
        QCOMPARE(launched.imageSize(0), QSize(240, 160));
    }

    // Two files in one request: two editors in order; closing the first leaves exactly the
    // second, found by identity.
    void twoFilesThenCloseTheFirst() {
        Launched launched;
        const QString first = launched.png(QStringLiteral("first.png"), QSize(300, 200));
        const QString second = launched.png(QStringLiteral("second.png"), QSize(200, 150));
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {first, second}});
        QCOMPARE(launched.app->editors().size(), std::size_t(2));
        QCOMPARE(launched.imageSize(0), QSize(300, 200));
        QCOMPARE(launched.imageSize(1), QSize(200, 150));
        // A QPointer becomes null when the controller is destroyed, which lets the test observe
        // the release without touching a dead object.
        const QPointer<EditorWindowController> closing(&launched.editor(0));
        EditorWindowController* staying = &launched.editor(1);
        closing->window()->close();
        QCOMPARE(launched.app->editors().size(), std::size_t(1));
        QCOMPARE(&launched.editor(0), staying);
        // The list shrinks before close() returns, but the controller itself may be destroyed
        // later from the event loop, so this check waits while the size check above does not.
        QTRY_VERIFY(!closing);
        QVERIFY(staying->window()->isVisible());
    }

    // The same file twice gives two editors with their own edits.
    void sameFileTwiceIsIndependent() {
        Launched launched;
        const QString file = launched.png(QStringLiteral("same.png"), QSize(400, 300));
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {file, file}});
        QCOMPARE(launched.app->editors().size(), std::size_t(2));
        EditorWindowController& one = launched.editor(0);
        EditorWindowController& other = launched.editor(1);
        QVERIFY(&one != &other);
        QVERIFY(one.window() != other.window());
        QVERIFY(QTest::qWaitForWindowExposed(one.window()));
        const QRect area = one.canvas()->rect();
        // Dragging from 40 left and 20 above the centre to 40 right and 20 below it spans 80 x 40
        // widget pixels. With the tool a new editor starts with, that draws one item.
        QTest::mousePress(one.canvas(), Qt::LeftButton, {}, area.center() - QPoint(40, 20));
        QTest::mouseMove(one.canvas(), area.center() + QPoint(40, 20));
        QTest::mouseRelease(one.canvas(), Qt::LeftButton, {}, area.center() + QPoint(40, 20));
        QCOMPARE(one.canvas()->state().items.size(), std::size_t(1));
        // Both the items and the undo history are compared, since either could be shared by
        // mistake when two editors come from one path.
        QCOMPARE(other.canvas()->state().items.size(), std::size_t(0));
        QVERIFY(one.canvas()->canUndo());
        QVERIFY(!other.canvas()->canUndo());
    }

    // Closes four editors out of order and compares the whole list each time, so removing the
    // wrong one or reordering the rest is caught. By opening number the list goes from 0 1 2 3 to
    // 0 1 3, then 1 3, then 1, then empty.
    void closingEveryEditorReleasesThem() {
        Launched launched;
        std::vector<QPointer<EditorWindowController>> opened;
        for (int i = 0; i < 4; ++i) {
            launched.app->openEditor(launched.png(QStringLiteral("%1.png").arg(i), QSize(90, 60)),
                                     1.0);
            opened.emplace_back(&launched.editor(std::size_t(i)));
        }
        // The expected list, held as raw pointers for comparison with the delegate's own.
        std::vector<EditorWindowController*> open(opened.begin(), opened.end());
        for (std::size_t i : {2, 0, 3, 1}) {
            opened[i]->window()->close();
            // This needs the controller to outlive close(): were it destroyed at once, data()
            // would be null, nothing would be erased and the comparison below would fail. The
            // release is only awaited at the end of the test.
            std::erase(open, opened[i].data());
            std::vector<EditorWindowController*> listed;
            for (const auto& editor : launched.app->editors())
                listed.push_back(editor.get());
            QCOMPARE(listed, open);
        }
        QVERIFY(launched.app->editors().empty());
        QTRY_VERIFY(std::all_of(opened.begin(), opened.end(), [](const auto& e) { return !e; }));
    }

    void openDialog_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("a file chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void openDialog() {
        QFETCH(bool, choose);
        Launched launched;
        const QString file = launched.png(QStringLiteral("chosen.png"), QSize(321, 123));
        // Starts at a value other than the expected ExistingFile, so the check below cannot pass
        // on the initial value.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QStringList filters;
        bool shown = false;
        // The callback has to be registered before handle(), which does not return until the
        // dialog is answered. It captures the locals by reference and fills them in for the checks
        // that follow. The cast to QDialog is needed because accept() is protected in QFileDialog;
        // the call is virtual, so the file dialog's own version still runs.
        whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            shown = true;
            mode = dialog->fileMode();
            filters = dialog->nameFilters();
            if (!choose) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(launched.dir.path());
            dialog->selectFile(file);
            // The dialog's own accept() checks the chosen name, as its Open button does.
            static_cast<QDialog*>(dialog)->accept();
        });
        // "pixelmarque open" without a file asks for one.
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {}});
        QVERIFY(shown);
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QCOMPARE(filters.size(), 1);
        QVERIFY(filters[0].startsWith(QStringLiteral("Images (")));
        for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp"})
            QVERIFY2(filters[0].contains(QLatin1String(pattern)), pattern);
        // The filter must not offer every file, whether as a lone "(*)" or as a bare "*" between
        // the other patterns.
        QVERIFY(!filters[0].contains(QStringLiteral("(*)")) && !filters[0].contains(" * "));
        QCOMPARE(launched.app->editors().size(), std::size_t(choose ? 1 : 0));
        if (choose) {
            QCOMPARE(launched.imageSize(0), QSize(321, 123));
            // A file picked in the dialog is opened with a floor of 1, like one opened from the
            // menu, not with the screens' scale.
            QCOMPARE(launched.editor(0).canvas()->pixelsPerPoint(), 1.0);
        }
    }

    // A file chosen in the dialog that turns out to be no image is named in the alert.
    void openDialogBadFile() {
        Launched launched;
        const QString fake = writeBytes(launched.dir, QStringLiteral("faux.png"), "pas une image");
        whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            dialog->setDirectory(launched.dir.path());
            dialog->selectFile(fake);
            static_cast<QDialog*>(dialog)->accept();
        });
        AlertWatcher alerts(launched.app.get());
        launched.app->openImage();
        // Waits for the alert instead of expecting it on return, so the check holds even if it is
        // shown after openImage() has come back.
        QTRY_COMPARE(alerts.seen.size(), std::size_t(1));
        QCOMPARE(alerts.seen[0].informativeText,
                 unreadable +
                     QStringLiteral("\n«\u00a0faux.png\u00a0»\u00a0: ce n'est pas une image."));
        QVERIFY(launched.app->editors().empty());
    }

    // Cut, copy, paste and select all belong to the label being typed, not to the editor.
    void editingKeysReachTheLabel() {
        Launched launched;
        launched.app->openEditor(launched.png(QStringLiteral("shot.png"), QSize(600, 400)), 1.0);
        EditorWindowController& editor = launched.editor(0);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known text to start from: the later comparison with "Bonjour" then proves that Ctrl+C
        // replaced it.
        clipboard->setText(QStringLiteral("avant"));
        QLineEdit* field = typeLabel(editor, QStringLiteral("Bonjour"));
        QVERIFY(field);

        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("Bonjour"));
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("Bonjour"));
        // An image here would mean that the editor's own copy had handled the key.
        QVERIFY(clipboard->image().isNull());
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(field->text(), QString());
        // The cut left "Bonjour" on the clipboard and the field empty, so two pastes must give the
        // word twice. One paste alone would look the same as an undone cut.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("BonjourBonjour"));

        // The editor neither copied its image nor began to close.
        QTest::qWait(700);
        QVERIFY(editor.window()->isVisible());
        QCOMPARE(launched.app->editors().size(), std::size_t(1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    }

    // Runs the event loop as the app does; Ctrl+Q must end it.
    void ctrlQQuits_data() {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("quits");
        // The column holds an int, so the flags are converted to plain numbers. Control and Shift
        // are different bits, so adding them below equals combining them.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("from the canvas") << false << ctrl << true;
        QTest::newRow("while a label is typed") << true << ctrl << true;
        QTest::newRow("Ctrl+Shift+Q is another key")
            << false << ctrl + int(Qt::ShiftModifier) << false;
        QTest::newRow("plain Q while typing is a letter") << true << 0 << false;
    }
    void ctrlQQuits() {
        QFETCH(bool, typing);
        QFETCH(int, modifiers);
        QFETCH(bool, quits);
        Launched launched;
        launched.app->openEditor(launched.png(QStringLiteral("shot.png"), QSize(600, 400)), 1.0);
        EditorWindowController& editor = launched.editor(0);
        QVERIFY(QTest::qWaitForWindowActive(editor.window()));
        QWidget* target = editor.canvas();
        if (typing) {
            target = typeLabel(editor, QStringLiteral("abc"));
            QVERIFY(target);
        }
        const QPointer<QWidget> typed(target);
        // The key must be pressed while the loop is running, because a quit requested before
        // exec() has no effect. A zero timer fires on the loop's first turns, and having target as
        // its context cancels it if that widget is gone.
        QTimer::singleShot(0, target, [target, modifiers] {
            QTest::keyClick(target, Qt::Key_Q, Qt::KeyboardModifiers(modifiers));
        });
        // Any value other than 0 would do: it only has to differ from the exit code of a normal
        // quit. As a constexpr it can be used in the lambda without being captured.
        constexpr int notQuit = 7;
        QTimer failsafe;
        failsafe.setSingleShot(true);
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(notQuit); });
        // Ends the loop when the key does not quit, so the rows expecting no quit finish after 600
        // ms and a broken Ctrl+Q fails instead of hanging.
        failsafe.start(600);
        QCOMPARE(QApplication::exec(), quits ? 0 : notQuit);
        // The unmodified key has to be typed into the field: "abc" followed by "q".
        if (!quits && typing)
            QCOMPARE(qobject_cast<QLineEdit*>(typed.data())->text(), QStringLiteral("abcq"));
    }
};

// Creates the QApplication that the windows, clipboard and exec() need, then runs each private
// slot, once per row where it has a _data function. The class is declared in a source file, so its
// generated moc code has to be included here as well.
QTEST_MAIN(EditorListTest)
#include "EditorListTest.moc"
