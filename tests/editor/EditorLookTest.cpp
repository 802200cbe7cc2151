// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// How the editor window looks: text sizes in pixels and their relations, the bars' spacings,
// every label whole at the minimum width, and contrast that reads in light and dark palettes,
// measured on the pixels the widgets draw.
#include "EditorTestSupport.h"
#include "editor/AccentButton.h"
#include "editor/ColorContrast.h"
#include "editor/ColorSwatch.h"
#include "editor/InfoLabel.h"
#include "editor/ToolSegment.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>

namespace {

template <typename T = QWidget> T* child(EditorWindowController& editor, const char* name) {
    return editor.window()->findChild<T*>(QString::fromLatin1(name));
}

InfoLabel* infoLabel(EditorWindowController& editor) {
    return editor.window()->findChild<InfoLabel*>();
}

int pixelSize(const QWidget* widget) {
    return QFontInfo(widget->font()).pixelSize();
}

// The pixel of `area` that contrasts most with `against`: a glyph's or a symbol's full colour.
QColor strongestPixel(const QImage& image, const QRect& area, const QColor& against) {
    QColor strongest = against;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (ColorContrast::ratio(pixel, against) > ColorContrast::ratio(strongest, against))
                strongest = pixel;
        }
    return strongest;
}

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Every drawn pixel of the icon, at 16 pixels, has `color`.
bool iconDrawnIn(const QIcon& icon, QIcon::Mode mode, const QColor& color) {
    const QImage shape = icon.pixmap(QSize(16, 16), 1.0, mode).toImage();
    int drawn = 0;
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            const QColor pixel = shape.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++drawn;
            if (distance(pixel, color) > 2)
                return false;
        }
    return drawn > 0;
}

// An editor shown at `width`, its tool chosen, a crop rectangle pending for the crop tool.
std::unique_ptr<EditorWindowController> laidOutEditor(Tool tool, int width) {
    auto editor = newEditor(640, 400);
    editor->window()->resize(width, 460);
    editor->window()->show();
    if (!QTest::qWaitForWindowExposed(editor->window()))
        return nullptr;
    editor->select(tool);
    if (tool == Tool::crop)
        dragOnCanvas(*editor->canvas(), QPointF(100, 100), QPointF(300, 300));
    QApplication::processEvents();
    return editor;
}

const char* toolName(int tool) {
    const char* names[] = {"text", "highlight", "blur", "crop"};
    return names[tool];
}

const char* schemeName(Scheme scheme) {
    return scheme == Scheme::light ? "light" : scheme == Scheme::dark ? "dark" : "darker";
}

void addLookRows() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<Scheme>("scheme");
    for (const char* style : {"Fusion", "Windows"})
        for (Scheme scheme : {Scheme::light, Scheme::dark, Scheme::darker})
            QTest::addRow("%s %s", style, schemeName(scheme))
                << QString::fromLatin1(style) << scheme;
}

} // namespace

class EditorLookTest : public QObject {
    Q_OBJECT

private slots:
    // Sizes given in points are logical pixels: the secondary line is smaller than body text
    // and the export buttons no larger than the tool selector, at any screen resolution.
    void textSizesInPixels() {
        auto editor = newEditor();
        const int body = QFontInfo(QApplication::font()).pixelSize();
        InfoLabel* info = infoLabel(*editor);
        QCOMPARE(info->font().pixelSize(), 11);
        QVERIFY2(pixelSize(info) < body, qPrintable(QString::number(body)));
        const QList<ToolSegment*> segments = editor->window()->findChildren<ToolSegment*>();
        QCOMPARE(segments.size(), 4);
        for (const char* name : {"shareButton", "saveButton", "copyButton"}) {
            auto* button = child<QPushButton>(*editor, name);
            QCOMPARE(button->font().pixelSize(), 13);
            QCOMPARE(button->font().weight(), QFont::Medium);
            for (ToolSegment* segment : segments)
                QVERIFY2(pixelSize(button) <= pixelSize(segment), name);
        }
        // No font of ours is given in points, which would grow with the screen's dpi.
        for (QWidget* widget : editor->window()->findChildren<QWidget*>())
            if (widget->testAttribute(Qt::WA_SetFont))
                QVERIFY2(widget->font().pixelSize() > 0,
                         qPrintable(widget->objectName() + widget->metaObject()->className()));
    }

    void barSpacings() {
        auto editor = laidOutEditor(Tool::text, 760);
        QVERIFY(editor);
        QWidget* tools = child(*editor, "toolControl");
        QWidget* options = child(*editor, "textOptions");
        QWidget* undo = child(*editor, "undoButton");
        QWidget* redo = child(*editor, "redoButton");
        QWidget* topBar = tools->parentWidget();
        QCOMPARE(topBar->layout()->spacing(), 12);
        QCOMPARE(topBar->layout()->contentsMargins(), QMargins(14, 10, 14, 10));
        QCOMPARE(tools->x(), 14);
        QCOMPARE(options->x() - tools->geometry().right() - 1, 12);
        QCOMPARE(redo->x() - undo->geometry().right() - 1, 12);
        QCOMPARE(topBar->width() - redo->geometry().right() - 1, 14);

        const QList<ColorSwatch*> swatches = options->findChildren<ColorSwatch*>();
        QCOMPARE(swatches.size(), 7);
        for (qsizetype i = 1; i < swatches.size(); ++i)
            QCOMPARE(swatches[i]->x() - swatches[i - 1]->geometry().right() - 1, 2);
        auto* sizes = options->findChild<QComboBox*>();
        QCOMPARE(sizes->x() - swatches.back()->geometry().right() - 1, 10);

        QWidget* share = child(*editor, "shareButton");
        QWidget* save = child(*editor, "saveButton");
        QWidget* copy = child(*editor, "copyButton");
        QWidget* bottomBar = copy->parentWidget();
        QCOMPARE(bottomBar->layout()->spacing(), 10);
        QCOMPARE(bottomBar->layout()->contentsMargins(), QMargins(14, 10, 14, 12));
        QCOMPARE(infoLabel(*editor)->x(), 14);
        QCOMPARE(save->x() - share->geometry().right() - 1, 10);
        QCOMPARE(copy->x() - save->geometry().right() - 1, 10);
        QCOMPARE(bottomBar->width() - copy->geometry().right() - 1, 14);
        QCOMPARE(copy->y(), 10);
        QCOMPARE(bottomBar->height() - copy->geometry().bottom() - 1, 12);

        editor->window()->resize(500, 200);
        QCOMPARE(editor->window()->size(), QSize(680, 380));
    }

    // At the minimum width every tool label is whole, the current tool's controls are shown
    // whole, and the information line reads in full.
    void labelsWholeAtWidth_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("width");
        for (int width : {680, 760})
            for (int tool = 0; tool < 4; ++tool)
                QTest::addRow("%s at %d", toolName(tool), width) << tool << width;
    }
    void labelsWholeAtWidth() {
        QFETCH(int, tool);
        QFETCH(int, width);
        auto editor = laidOutEditor(*toolFromRawValue(tool), width);
        QVERIFY(editor);
        QCOMPARE(editor->window()->width(), width);
        for (ToolSegment* segment : editor->window()->findChildren<ToolSegment*>()) {
            const int needed = segment->showsIcon() ? segment->sizeHint().width()
                                                    : segment->minimumSizeHint().width();
            QVERIFY2(segment->width() >= needed, qPrintable(segment->text()));
            // However the layout shares out the room, a segment never gets less than its label
            // with a space either side.
            const QFontMetrics metrics = segment->fontMetrics();
            const int label = metrics.horizontalAdvance(segment->text()) +
                              2 * metrics.horizontalAdvance(QLatin1Char(' '));
            QVERIFY2(segment->minimumSizeHint().width() >= label, qPrintable(segment->text()));
            QVERIFY2(segment->width() >= label, qPrintable(segment->text()));
            // The default width has room for every symbol.
            if (width == 760)
                QVERIFY2(segment->showsIcon(), qPrintable(segment->text()));
        }
        QWidget* options = child(*editor, "textOptions");
        QCOMPARE(options->isVisible(), tool == rawValue(Tool::text));
        auto* sizes = options->findChild<QComboBox*>();
        if (sizes->isVisible())
            QVERIFY(sizes->width() >= sizes->sizeHint().width());
        auto* apply = child<QPushButton>(*editor, "cropApplyButton");
        QCOMPARE(apply->isVisible(), tool == rawValue(Tool::crop));
        if (apply->isVisible())
            QVERIFY(apply->width() >= apply->sizeHint().width());
        // Nothing pushed past the bar's right inset.
        QWidget* redo = child(*editor, "redoButton");
        QVERIFY(redo->geometry().right() < redo->parentWidget()->width() - 13);

        InfoLabel* info = infoLabel(*editor);
        QVERIFY2(info->showsWholeText(), qPrintable(info->shownLines().join(QLatin1Char('|'))));
        QVERIFY(!info->shownLines().join(QString()).contains(QChar(0x2026)));
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), info->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(info, &ask);
        QVERIFY(info->toolTip().isEmpty());
    }

    // Where two lines are not enough the line is cut with an ellipsis, the size stays whole, and
    // the whole text is in the tool tip.
    void infoLineCutKeepsMeaning() {
        auto editor = laidOutEditor(Tool::crop, 680);
        QVERIFY(editor);
        InfoLabel* info = infoLabel(*editor);
        const QString whole = info->text();
        info->resize(150, info->height());
        QVERIFY(!info->showsWholeText());
        const QStringList shown = info->shownLines();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].startsWith(QStringLiteral("640 \u00D7 400 px")));
        QVERIFY(shown[1].endsWith(QChar(0x2026)));
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), info->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(info, &ask);
        QCOMPARE(info->toolTip(), whole);
    }

    // Lines break only inside the hint, never before a separator, and lose nothing.
    void infoLineBreaks() {
        const QString text = QStringLiteral("640 \u00D7 400 px  \u2014  Tracez la zone à garder, "
                                            "puis \u21A9\uFE0E ou double-clic pour valider · "
                                            "\u00C9chap pour annuler");
        QFont font;
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        const QString size = QStringLiteral("640 \u00D7 400 px");
        for (int width = 60; width <= 700; width += 3) {
            const QStringList lines = InfoLabel::lines(text, metrics, width);
            QVERIFY(lines.size() <= 2);
            for (const QString& line : lines) {
                QVERIFY2(!line.startsWith(QChar(0x00B7)) && !line.startsWith(QChar(0x2014)),
                         qPrintable(line));
                QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            }
            // The image size is never split over two lines.
            if (lines.size() == 2)
                QVERIFY2(lines[0].startsWith(size), qPrintable(lines[0]));
            if (lines.size() == 2 && !lines[1].endsWith(QChar(0x2026)))
                QCOMPARE(lines[0] + QLatin1Char(' ') + lines[1], text);
        }
    }

    // The accent buttons' text reads on their face (WCAG AA) in light and dark palettes, under
    // each style, and their symbol is drawn in the text colour.
    void accentButtonsReadable_data() { addLookRows(); }
    void accentButtonsReadable() {
        QFETCH(QString, style);
        QFETCH(Scheme, scheme);
        const LookScope look(style, scheme);
        auto editor = laidOutEditor(Tool::crop, 760);
        QVERIFY(editor);
        for (const char* name : {"copyButton", "cropApplyButton"}) {
            auto* button = child<AccentButton>(*editor, name);
            QVERIFY(button->isVisible());
            const QImage shot = button->grab().toImage();
            const QColor face = shot.pixelColor(shot.width() / 2, 3);
            const QRect inside = shot.rect().adjusted(4, 4, -4, -4);
            const QColor text = strongestPixel(shot, inside, face);
            const double ratio = ColorContrast::ratio(face, text);
            QVERIFY2(ratio >= ColorContrast::readableText,
                     qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                    .arg(QLatin1String(name), text.name(), face.name())
                                    .arg(ratio)));
            QVERIFY2(iconDrawnIn(button->icon(), QIcon::Normal, text), name);
            // The symbol on screen: the strongest pixel of the first columns that hold any.
            int left = inside.left();
            while (left < inside.right() &&
                   ColorContrast::ratio(
                       strongestPixel(shot, QRect(left, 4, 1, inside.height()), face), face) < 2)
                ++left;
            const QColor symbol = strongestPixel(shot, QRect(left, 4, 12, inside.height()), face);
            QVERIFY2(distance(symbol, text) <= 16, qPrintable(symbol.name() + text.name()));
        }
    }

    // The chosen tool stands out from the other segments by a shape at 3:1, in every palette:
    // a style's slightly darker face is lost on a dark bar.
    void chosenToolVisible_data() { addLookRows(); }
    void chosenToolVisible() {
        QFETCH(QString, style);
        QFETCH(Scheme, scheme);
        const LookScope look(style, scheme);
        auto editor = laidOutEditor(Tool::blur, 760);
        QVERIFY(editor);
        ToolSegment* chosen = nullptr;
        for (ToolSegment* segment : editor->window()->findChildren<ToolSegment*>())
            if (segment->isChecked())
                chosen = segment;
        QVERIFY(chosen);
        QCOMPARE(chosen->text(), QStringLiteral("Flouter"));
        const QImage on = chosen->grab().toImage();
        editor->select(Tool::highlight);
        const QImage off = chosen->grab().toImage();
        QCOMPARE(on.size(), off.size());
        // Along the bottom edge, under the label: some pixel of the chosen segment stands 3:1
        // from the same segment's pixel when another tool is chosen.
        double best = 1;
        for (int y = on.height() - 7; y < on.height() - 2; ++y)
            for (int x = 6; x < on.width() - 6; ++x)
                best =
                    std::max(best, ColorContrast::ratio(on.pixelColor(x, y), off.pixelColor(x, y)));
        QVERIFY2(best >= ColorContrast::visibleShape, qPrintable(QString::number(best)));
    }

    // A desktop that turns dark while an editor is open recolours its symbols.
    void paletteChangeReachesSymbols() {
        const LookScope look(QStringLiteral("Fusion"), Scheme::light);
        auto editor = laidOutEditor(Tool::highlight, 760);
        QVERIFY(editor);
        QApplication::setPalette(darkerPalette());
        QApplication::processEvents();
        auto* copy = child<AccentButton>(*editor, "copyButton");
        QVERIFY(iconDrawnIn(copy->icon(), QIcon::Normal,
                            AccentButton::colorsFor(copy->palette()).text));
        auto* save = child<QPushButton>(*editor, "saveButton");
        QVERIFY(
            iconDrawnIn(save->icon(), QIcon::Normal, darkerPalette().color(QPalette::ButtonText)));
    }

    // The secondary line, the swatches and every symbol stay readable on the bars.
    void barsReadable_data() { addLookRows(); }
    void barsReadable() {
        QFETCH(QString, style);
        QFETCH(Scheme, scheme);
        const LookScope look(style, scheme);
        auto editor = laidOutEditor(Tool::text, 760);
        QVERIFY(editor);
        const QImage shot = editor->window()->grab().toImage();
        const QPalette palette = QApplication::palette();

        InfoLabel* info = infoLabel(*editor);
        const QRect line(info->mapTo(editor->window(), QPoint(0, 0)), info->size());
        const QColor bar = shot.pixelColor(line.left() - 6, line.center().y());
        const QColor text = strongestPixel(shot, line, bar);
        QVERIFY2(ColorContrast::ratio(text, bar) >= ColorContrast::readableText,
                 qPrintable(text.name() + QStringLiteral(" on ") + bar.name()));

        const QList<ColorSwatch*> swatches = editor->window()->findChildren<ColorSwatch*>();
        for (ColorSwatch* swatch : swatches) {
            const QPoint origin = swatch->mapTo(editor->window(), QPoint(0, 0));
            // The disc's outline, left of its centre, and the selection ring outside it.
            const QColor outline =
                strongestPixel(shot, QRect(origin + QPoint(2, 9), QSize(3, 5)), bar);
            QVERIFY2(ColorContrast::ratio(outline, bar) >= ColorContrast::visibleShape,
                     qPrintable(swatch->toolTip() + outline.name() + bar.name()));
            if (swatch->isSelected()) {
                const QColor ring = shot.pixelColor(origin + QPoint(1, 11));
                QVERIFY2(ColorContrast::ratio(ring, bar) >= ColorContrast::visibleShape,
                         qPrintable(ring.name() + bar.name()));
            }
        }

        // Symbols take the palette's button text colour, the disabled one when disabled.
        auto* share = child<QPushButton>(*editor, "shareButton");
        QVERIFY(iconDrawnIn(share->icon(), QIcon::Normal, palette.color(QPalette::ButtonText)));
        auto* undo = child<QPushButton>(*editor, "undoButton");
        QVERIFY(!undo->isEnabled());
        QVERIFY(iconDrawnIn(undo->icon(), QIcon::Disabled,
                            palette.color(QPalette::Disabled, QPalette::ButtonText)));
        for (ToolSegment* segment : editor->window()->findChildren<ToolSegment*>())
            QVERIFY(
                iconDrawnIn(segment->icon(), QIcon::Normal, palette.color(QPalette::ButtonText)));
    }
};

QTEST_MAIN(EditorLookTest)
#include "EditorLookTest.moc"
