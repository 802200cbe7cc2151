// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The editor's controls: the opening size, the initial state, tool, colour and size paths, the
// crop button and the information line, and the colour swatch itself.
#include "EditorTestSupport.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorWindow.h"
#include "editor/ImageExport.h"
#include "editor/InitialWindowSize.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>

namespace {

// Builds real editors and works their controls from outside, finding them by widget type, object
// name or text with the helpers below. After each click, key or call the tests compare places that
// must agree, such as the checked button and the canvas's tool, or the crop button and the pending
// rectangle. Tests that read QApplication::focusWidget() call showEditor first. The opening size,
// the default file name and the bare ColorSwatch are tested without an editor. The information
// line is recognised by the separator after "px", so changing that format makes infoText return an
// empty string.
QString infoText(EditorWindowController& editor) {
    for (QLabel* label : editor.window()->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral(" px  \u2014  ")))
            return label->text();
    return {};
}

// The buttons are registered in the group under the tool's raw value. The first QButtonGroup found
// is used, so a second group in the window could make this look in the wrong one.
QAbstractButton* toolButton(EditorWindowController& editor, Tool tool) {
    auto* group = editor.window()->findChild<QButtonGroup*>();
    return group ? group->button(rawValue(tool)) : nullptr;
}

// Gives null when no widget has that object name, and the callers use the result at once, so a
// widget renamed in the window must be renamed here too.
QWidget* child(EditorWindowController& editor, const char* name) {
    return editor.window()->findChild<QWidget*>(QString::fromLatin1(name));
}

std::vector<ColorSwatch*> swatchesOf(EditorWindowController& editor) {
    std::vector<ColorSwatch*> found;
    for (ColorSwatch* swatch : child(editor, "textOptions")->findChildren<ColorSwatch*>())
        found.push_back(swatch);
    return found;
}

// Leaves out DrawWindowBackground, so pixels the widget does not paint keep the given background.
// The image has the widget's size, so its pixel coordinates are the widget's own.
QImage rendered(QWidget& widget, QColor background) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class EditorControlsTest : public QObject {
    Q_OBJECT

private slots:
    void contentSize_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("pixelsPerPoint");
        QTest::addColumn<QSize>("expected");
        // With the margins of the next row this would be 140 × 198, under the minimum both ways.
        QTest::newRow("small image keeps the minimum") << QSize(100, 50) << 1.0 << QSize(760, 460);
        // The margins are 40 across and 148 down: 1000 + 40 and 600 + 148.
        QTest::newRow("image plus the bars") << QSize(1000, 600) << 1.0 << QSize(1040, 748);
        // The margins are in points and added after the division: 1920 / 2 + 40 = 1000 and 1080 /
        // 2 + 148 = 688.
        QTest::newRow("retina image in points") << QSize(1920, 1080) << 2.0 << QSize(1000, 688);
        // The image alone takes 1500 × 1000 points; 90 % of the 1440 × 900 passed below is 1296 ×
        // 810.
        QTest::newRow("capped at 90 % of the screen")
            << QSize(3000, 2000) << 2.0 << QSize(1296, 810);
        QTest::newRow("huge image still capped") << QSize(20000, 20000) << 1.0 << QSize(1296, 810);
    }
    void contentSize() {
        QFETCH(QSize, image);
        QFETCH(double, pixelsPerPoint);
        QFETCH(QSize, expected);
        QCOMPARE(initialContentSize(image, pixelsPerPoint, QSizeF(1440, 900)), expected);
    }

    void newEditorShowsHighlightState() {
        auto editor = newEditor(1200, 800);
        QVERIFY(toolButton(*editor, Tool::highlight)->isChecked());
        QCOMPARE(editor->canvas()->tool(), Tool::highlight);
        // isHidden() reads the widget's own flag, so it works although this window is never shown;
        // isVisible() would be false for every child.
        QVERIFY(child(*editor, "textOptions")->isHidden());
        QVERIFY(child(*editor, "cropApplyButton")->isHidden());
        QVERIFY(!child(*editor, "undoButton")->isEnabled());
        QVERIFY(!child(*editor, "redoButton")->isEnabled());
        QCOMPARE(infoText(*editor),
                 QStringLiteral("1200 \u00D7 800 px  \u2014  Glissez sur la zone à surligner"));
        QCOMPARE(editor->window()->windowTitle(), QStringLiteral("Pixelmarque"));
        QCOMPARE(editor->window()->minimumSize(), QSize(680, 380));
        // Asks the window which child holds its focus, which is known even while the window is not
        // active.
        QCOMPARE(editor->window()->focusWidget(), static_cast<QWidget*>(editor->canvas()));
        // Every button shows an icon, themed or bundled.
        for (QAbstractButton* button : editor->window()->findChildren<QAbstractButton*>())
            QVERIFY2(!button->icon().pixmap(16, 16).isNull(),
                     qPrintable(button->objectName() + button->text()));
    }

    // Three ways of choosing a tool end in the same state.
    void toolPaths_data() {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("hint");
        const QString textHint = QStringLiteral("Cliquez pour écrire · cliquez un texte pour le "
                                                "modifier · glissez-le pour le déplacer");
        const QString cropHint =
            QStringLiteral("Tracez la zone à garder, puis \u21A9\uFE0E ou "
                           "double-clic pour valider · \u00C9chap pour annuler");
        // The path number picks both the label in how and the branch in toolPaths, so the two must
        // keep the same order.
        for (int path = 0; path < 3; ++path) {
            const char* how[] = {"select", "click", "key"};
            QTest::addRow("%s text", how[path]) << path << 0 << textHint;
            QTest::addRow("%s blur", how[path])
                << path << 2 << QStringLiteral("Glissez sur la zone à flouter");
            QTest::addRow("%s crop", how[path]) << path << 3 << cropHint;
        }
    }
    void toolPaths() {
        QFETCH(int, path);
        QFETCH(int, tool);
        QFETCH(QString, hint);
        auto editor = newEditor(640, 480);
        showEditor(*editor);
        const Tool chosen = *toolFromRawValue(tool);
        // Indexed by the tool's raw value: 0 is t, 2 is f and 3 is r. Renumbering Tool means
        // reordering these.
        const char keys[] = {'t', 'h', 'f', 'r'};
        if (path == 0)
            editor->select(chosen);
        else if (path == 1)
            QTest::mouseClick(toolButton(*editor, chosen), Qt::LeftButton);
        else
            QTest::keyClick(editor->canvas(), keys[tool]);
        QCOMPARE(editor->canvas()->tool(), chosen);
        QVERIFY(toolButton(*editor, chosen)->isChecked());
        QCOMPARE(child(*editor, "textOptions")->isHidden(), chosen != Tool::text);
        QCOMPARE(infoText(*editor), QStringLiteral("640 \u00D7 480 px  \u2014  ") + hint);
        // Retries, since focus may only settle once pending events have run. Whichever way the
        // tool was chosen, the canvas must end up with the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->canvas()));
    }

    void cropButtonFollowsPendingCrop() {
        auto editor = newEditor(800, 600);
        showEditor(*editor);
        QWidget* apply = child(*editor, "cropApplyButton");
        editor->select(Tool::crop);
        QVERIFY(apply->isHidden());
        dragOnCanvas(*editor->canvas(), QPointF(100, 100), QPointF(500, 400));
        QVERIFY(editor->canvas()->pendingCrop());
        QVERIFY(!apply->isHidden());
        QTest::mouseClick(static_cast<QPushButton*>(apply), Qt::LeftButton);
        QVERIFY(apply->isHidden());
        const QSize cropped = editor->canvas()->imageSize();
        // The drag spans 500 - 100 = 400 by 400 - 100 = 300, give or take 2 pixels. The
        // information line is then held to the size really obtained, not to the nominal one.
        QVERIFY2(qAbs(cropped.width() - 400) <= 2 && qAbs(cropped.height() - 300) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(cropped.width()).arg(cropped.height())));
        QVERIFY(infoText(*editor).startsWith(
            QStringLiteral("%1 \u00D7 %2 px  ").arg(cropped.width()).arg(cropped.height())));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->canvas()));
        QVERIFY(child(*editor, "undoButton")->isEnabled());

        // Another tool drops the pending rectangle and hides the button.
        dragOnCanvas(*editor->canvas(), QPointF(50, 50), QPointF(200, 200));
        // The crop tool is still active after a crop is applied, so this second drag made a new
        // pending rectangle without choosing the tool again.
        QVERIFY(!apply->isHidden());
        editor->select(Tool::blur);
        QVERIFY(apply->isHidden());
    }

    void undoRedoButtonsKeepFocus() {
        auto editor = newEditor(800, 600);
        showEditor(*editor);
        dragOnCanvas(*editor->canvas(), QPointF(100, 100), QPointF(300, 200));
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        auto* undo = static_cast<QPushButton*>(child(*editor, "undoButton"));
        auto* redo = static_cast<QPushButton*>(child(*editor, "redoButton"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(editor->canvas()->state().items.empty());
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        // A click on a button must not leave the keyboard there: the tool keys are handled by the
        // canvas.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->canvas()));
        QTest::mouseClick(redo, Qt::LeftButton);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->canvas()));
    }

    void swatchSelection() {
        auto editor = newEditor();
        const std::vector<ColorSwatch*> swatches = swatchesOf(*editor);
        QCOMPARE(swatches.size(), std::size_t(7));
        QVERIFY(swatches[0]->isSelected());
        // The swatch shown selected is the colour the canvas starts with.
        QCOMPARE(swatches[0]->color(), editor->canvas()->textColor());
        // The second round clicks a swatch that is already selected, which must keep it selected
        // rather than toggle it off.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(swatches[2], Qt::LeftButton);
            for (std::size_t i = 0; i < swatches.size(); ++i)
                QCOMPARE(swatches[i]->isSelected(), i == 2);
            // QColor compares 16-bit channels, so an 8-bit near match fails: 217 / 255 is about
            // 0.851, not 0.85.
            QCOMPARE(editor->canvas()->textColor(), QColor::fromRgbF(1.0f, 0.85f, 0.0f));
        }
        QCOMPARE(swatches[2]->toolTip(), QStringLiteral("Jaune"));
    }

    void sizeMenu() {
        auto editor = newEditor();
        auto* popup = editor->window()->findChild<QComboBox*>();
        QCOMPARE(popup->count(), 4);
        QCOMPARE(popup->currentIndex(), 1);
        QCOMPARE(popup->itemData(1).toDouble(), editor->canvas()->textPointSize());
        const QStringList titles = {QStringLiteral("Petit"), QStringLiteral("Moyen"),
                                    QStringLiteral("Grand"), QStringLiteral("Très grand")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(popup->itemText(i), titles[i]);
        popup->setCurrentIndex(3);
        // Setting the index from code does not emit activated, which QComboBox keeps for a choice
        // by the user, so the test emits it itself.
        emit popup->activated(3);
        QCOMPARE(editor->canvas()->textPointSize(), 52.0);
        popup->setCurrentIndex(0);
        emit popup->activated(0);
        QCOMPARE(editor->canvas()->textPointSize(), 14.0);
    }

    void defaultNameIsFrench() {
        const QDateTime date(QDate(2024, 3, 5), QTime(14, 7, 9));
        // Month, day, minute and second are padded to two digits, and dots stand between the parts
        // of the time.
        QCOMPARE(defaultName(date), QStringLiteral("Capture 2024-03-05 à 14.07.09"));
        QCOMPARE(defaultName(QDateTime(QDate(2024, 12, 25), QTime(0, 0, 1))),
                 QStringLiteral("Capture 2024-12-25 à 00.00.01"));
    }

    void swatchBasics() {
        ColorSwatch swatch(Qt::white, QStringLiteral("Blanc"));
        QCOMPARE(swatch.size(), QSize(22, 22));
        QCOMPARE(swatch.toolTip(), QStringLiteral("Blanc"));
        QVERIFY(!swatch.isSelected());
        int clicks = 0;
        QTest::mouseClick(&swatch, Qt::LeftButton); // no callback: nothing happens
        // A failing QCOMPARE returns from the lambda only, before the count goes up, so the check
        // on clicks below fails as well.
        swatch.onClick = [&](ColorSwatch* clicked) {
            QCOMPARE(clicked, &swatch);
            ++clicks;
        };
        QTest::mouseClick(&swatch, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!swatch.isSelected()); // the swatch never selects itself
    }

    void swatchDrawing() {
        ColorSwatch swatch(Qt::white, QStringLiteral("Blanc"));
        const QColor accent = swatch.palette().color(QPalette::Highlight);
        QImage plain = rendered(swatch, Qt::white);
        // The white disc stays visible on white through its grey outline.
        bool outlined = false;
        // On the middle row of the 22-pixel swatch, the outline may fall on any of columns 2 to 5;
        // column 1 is left to the ring.
        for (int x = 2; x < 6; ++x)
            outlined |= plain.pixelColor(x, 11) != QColor(Qt::white);
        QVERIFY(outlined);
        QCOMPARE(plain.pixelColor(1, 11), QColor(Qt::white));  // no ring
        QCOMPARE(plain.pixelColor(11, 11), QColor(Qt::white)); // the disc itself

        swatch.setSelected(true);
        const QImage ringed = rendered(swatch, Qt::white);
        const QColor ring = ringed.pixelColor(1, 11);
        // Compared loosely, as smoothing at the ring's edge can mix the accent with the white
        // behind it.
        QVERIFY2(qAbs(ring.red() - accent.red()) < 40 && qAbs(ring.blue() - accent.blue()) < 40,
                 qPrintable(ring.name()));
        QCOMPARE(ringed.pixelColor(11, 11), QColor(Qt::white));
        swatch.setSelected(false);
        QCOMPARE(rendered(swatch, Qt::white).pixelColor(1, 11), QColor(Qt::white));
    }
};

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(EditorControlsTest)
#include "EditorControlsTest.moc"
