// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The editor window's Ctrl shortcuts, standing aside while a label is typed, and the one close
// notification for every way of closing.
#include "EditorTestSupport.h"
#include "editor/EditorWindow.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives an editor window with simulated keys and mouse drags, then checks the result from
// outside: item count, copy button text, save dialog, window visibility and a count of close
// notifications. Each test builds its own fixture, so no undo history or pending close carries
// over. The shortcut table passes modifiers, key and expected effect as ints, and a row checks the
// other effects too, so a key that does more than it should also fails.
enum Effect { none, undone, redone, copied, saveOpened, closed };

// An editor with one highlight that can be undone, and one undone edit that can be redone.
struct KeyFixture {
    std::unique_ptr<EditorWindowController> editor = newEditor(800, 600);
    int closes = 0;

    KeyFixture() {
        // The callback holds the fixture's own address, so a fixture must stay where it was built;
        // moving one would leave the editor counting into the old object.
        editor->onClose = [this](EditorWindowController*) { ++closes; };
        showEditor(*editor);
        dragOnCanvas(*editor->canvas(), QPointF(100, 100), QPointF(300, 200));
        dragOnCanvas(*editor->canvas(), QPointF(400, 300), QPointF(600, 400));
        // Two drags make two highlights and this undo takes one back, leaving one item: a further
        // undo gives 0, a redo gives 2.
        editor->canvas()->undo();
    }
    std::size_t items() const { return editor->canvas()->state().items.size(); }
};

// Returns null when the click opened no field, so callers check the pointer before typing.
QLineEdit* openLabel(EditorWindowController& editor) {
    editor.select(Tool::text);
    QTest::mouseClick(editor.canvas(), Qt::LeftButton, {},
                      widgetPoint(*editor.canvas(), QPointF(200, 300)));
    return editor.canvas()->findChild<QLineEdit*>();
}

} // namespace

class EditorKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyTable_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("effect");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+Z undoes") << ctrl << int(Qt::Key_Z) << int(undone);
        // Modifiers are separate bits, so adding two different ones gives the same value as or-ing
        // them.
        QTest::newRow("Ctrl+Shift+Z redoes") << ctrl + shift << int(Qt::Key_Z) << int(redone);
        // Alt and Meta held with Ctrl leave a shortcut working, while Shift turns undo into redo
        // and switches off C, S and W.
        QTest::newRow("Ctrl+Alt+Z undoes")
            << ctrl + int(Qt::AltModifier) << int(Qt::Key_Z) << int(undone);
        QTest::newRow("Ctrl+Meta+C copies")
            << ctrl + int(Qt::MetaModifier) << int(Qt::Key_C) << int(copied);
        QTest::newRow("Ctrl+C copies") << ctrl << int(Qt::Key_C) << int(copied);
        QTest::newRow("Ctrl+S opens the save dialog") << ctrl << int(Qt::Key_S) << int(saveOpened);
        QTest::newRow("Ctrl+W closes") << ctrl << int(Qt::Key_W) << int(closed);
        QTest::newRow("Ctrl+Shift+C is not ours") << ctrl + shift << int(Qt::Key_C) << int(none);
        QTest::newRow("Ctrl+Shift+S is not ours") << ctrl + shift << int(Qt::Key_S) << int(none);
        QTest::newRow("Ctrl+Shift+W is not ours") << ctrl + shift << int(Qt::Key_W) << int(none);
        QTest::newRow("Ctrl+A is not ours") << ctrl << int(Qt::Key_A) << int(none);
        QTest::newRow("plain Z is not a shortcut") << 0 << int(Qt::Key_Z) << int(none);
    }
    void keyTable() {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(int, effect);
        KeyFixture f;
        // The counts below only mean something from a start of exactly one item.
        QCOMPARE(f.items(), std::size_t(1));
        QTest::keyClick(f.editor->canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.items(), std::size_t(effect == undone ? 0 : effect == redone ? 2 : 1));
        auto* copy = f.editor->window()->findChild<QPushButton*>(QStringLiteral("copyButton"));
        QCOMPARE(copy->text() == QStringLiteral("Copié \u2713"), effect == copied);
        // Null in rows where no dialog was created, which the comparison below treats as not
        // visible.
        QFileDialog* dialog = f.editor->window()->findChild<QFileDialog*>();
        QCOMPARE(dialog && dialog->isVisible(), effect == saveOpened);
        QCOMPARE(f.editor->window()->isVisible(), effect != closed);
        QCOMPARE(f.closes, effect == closed ? 1 : 0);
        if (dialog)
            dialog->reject();
    }

    // While a label is typed, the keys belong to the text field.
    void labelTypingKeepsItsKeys() {
        KeyFixture f;
        QLineEdit* field = openLabel(*f.editor);
        QVERIFY(field);
        // Focus can arrive after the click returns, so this polls. The cast gives both sides the
        // one type QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, QStringLiteral("abc"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); // the field's own undo
        // Had the canvas taken Ctrl+Z, its one highlight would be gone and the count 0.
        QCOMPARE(f.items(), std::size_t(1));
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f.editor->window()->isVisible());
        // findChild also finds hidden widgets, so this rules out a dialog that was created but not
        // shown.
        QVERIFY(!f.editor->window()->findChild<QFileDialog*>());
        QCOMPARE(f.closes, 0);
    }

    void closePathsNotifyOnce_data() {
        QTest::addColumn<int>("path");
        QTest::newRow("close button") << 0;
        QTest::newRow("Ctrl+W") << 1;
        QTest::newRow("copy, then the delayed close") << 2;
        QTest::newRow("Ctrl+W after a copy, before its delayed close") << 3;
    }
    void closePathsNotifyOnce() {
        QFETCH(int, path);
        KeyFixture f;
        EditorWindowController* reported = nullptr;
        // Replaces the fixture's callback, so it has to keep the count itself as well as record
        // the sender.
        f.editor->onClose = [&](EditorWindowController* editor) {
            reported = editor;
            ++f.closes;
        };
        if (path == 0)
            f.editor->window()->close();
        if (path == 1 || path == 3) {
            // The copy starts a delayed close that is still pending when Ctrl+W closes the window;
            // it must not notify a second time.
            if (path == 3)
                f.editor->copyImage();
            QTest::keyClick(f.editor->canvas(), Qt::Key_W, Qt::ControlModifier);
            QVERIFY(!f.editor->window()->isVisible());
        }
        if (path == 2) {
            QElapsedTimer sinceCopy;
            // Started before the copy, so the elapsed time is never less than the copy's real age
            // and the check below can't run too late unnoticed.
            sinceCopy.start();
            f.editor->copyImage();
            QTest::qWait(300);
            // Still open half a second after the copy; a busy machine may look too late to tell.
            if (sinceCopy.elapsed() < 500) {
                QVERIFY(f.editor->window()->isVisible());
                QCOMPARE(f.closes, 0);
            }
        }
        QTRY_VERIFY(!f.editor->window()->isVisible());
        QTest::qWait(path >= 2 ? 700 : 0); // past any delayed close
        QCOMPARE(f.closes, 1);
        QCOMPARE(reported, f.editor.get());
    }

    // A closed editor dropped by its owner leaves no pending close behind.
    void delayedCloseAfterControllerIsGone() {
        KeyFixture f;
        f.editor->onClose = [&](EditorWindowController*) { ++f.closes; };
        f.editor->copyImage();
        // Destroys the controller with its close still pending. The counter belongs to the fixture
        // and outlives it, so a late notification would still be counted.
        f.editor.reset();
        QTest::qWait(700);
        QCOMPARE(f.closes, 0);
    }

    void closingDiscardsTypedLabel() {
        KeyFixture f;
        QLineEdit* field = openLabel(*f.editor);
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("brouillon"));
        f.editor->window()->close();
        // Checked without waiting: the notification has to come during close(), even with a label
        // field open.
        QCOMPARE(f.closes, 1);
    }
};

QTEST_MAIN(EditorKeysTest)
#include "EditorKeysTest.moc"
