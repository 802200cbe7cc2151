// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// WCAG contrast and the smallest lightness change that reaches a contrast, on known colours.
#include "editor/ColorContrast.h"

#include <QPalette>
#include <QTest>

// Pins ratio to fixed values first, then uses it to judge the colours that awayFrom and
// secondaryText return. The awayFrom table names no expected colours: a result passes when it has
// enough contrast, little more than enough, and the hue it started with.
class ColorContrastTest : public QObject {
    Q_OBJECT

private slots:
    void ratios() {
        QCOMPARE(ColorContrast::ratio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ColorContrast::ratio(Qt::white, Qt::black), 21.0);
        QCOMPARE(ColorContrast::ratio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        // #767676 is the lightest grey that passes AA on white.
        const double grey = ColorContrast::ratio(QColor(0x76, 0x76, 0x76), Qt::white);
        QVERIFY2(grey >= 4.5 && grey < 4.6, qPrintable(QString::number(grey)));
        QVERIFY(ColorContrast::ratio(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
    }

    void awayFrom_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("other");
        QTest::addColumn<double>("minimum");
        QTest::newRow("Fusion's accent under white text")
            << QColor(0x30, 0x8c, 0xc6) << QColor(Qt::white) << 5.5;
        QTest::newRow("a deep accent ring on a near-black bar")
            << QColor(0x12, 0x60, 0x8a) << QColor(0x22, 0x20, 0x20) << 4.0;
        // Starts at a ratio of 1. White reaches only about 4.48 against this grey, so the colour
        // has to go darker, where black gives about 4.69.
        QTest::newRow("mid grey against itself")
            << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 4.5;
        // The colour is the darker of the two, but even black reaches only about 3 against 0x59,
        // so it has to cross over and become the lighter one.
        QTest::newRow("beyond reach one way")
            << QColor(0x40, 0x40, 0x40) << QColor(0x59, 0x59, 0x59) << 4.5;
    }
    void awayFrom() {
        QFETCH(QColor, color);
        QFETCH(QColor, other);
        QFETCH(double, minimum);
        const QColor moved = ColorContrast::awayFrom(color, other, minimum);
        const double reached = ColorContrast::ratio(moved, other);
        QVERIFY2(reached >= minimum, qPrintable(moved.name() + QString::number(reached)));
        // No further than needed: one step of 8-bit lightness back would fall short.
        QVERIFY2(reached < minimum + 0.25, qPrintable(moved.name() + QString::number(reached)));
        // Greys are left out because they have no hue: hslHue() returns -1 for them.
        if (color.hslSaturation() > 0)
            QVERIFY(std::abs(moved.hslHue() - color.hslHue()) <= 2);
    }

    void enoughStaysAsItIs() {
        const QColor accent(0x12, 0x60, 0x8a);
        QCOMPARE(ColorContrast::awayFrom(accent, Qt::white, 4.5), accent);
    }

    void secondaryTextReadsOnTheWindow() {
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        // Over the window's 239 this blends to about 239 × (1 - 128 / 255) = 119, a mid grey well
        // above the lightness of 60 asked for below.
        light.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
        const QColor text = ColorContrast::secondaryText(light);
        QVERIFY(ColorContrast::ratio(text, light.color(QPalette::Window)) >=
                ColorContrast::textTarget);
        // Still secondary: lighter than the black it fades from.
        QVERIFY(text.lightness() > 60);
    }
};

QTEST_GUILESS_MAIN(ColorContrastTest)
#include "ColorContrastTest.moc"
