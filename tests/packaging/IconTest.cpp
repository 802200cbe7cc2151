// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

// The app icons are hand-written SVG. They must stay within what Qt's SVG Tiny renderer draws
// (the tray and KDE use it), and the symbolic one must stay one flat grey so that desktops can
// recolour it for light and dark panels.

namespace {

const QString iconsDir = QStringLiteral(PM_PACKAGING_DIR "/icons/hicolor/");
const QString appIcon = iconsDir + "scalable/apps/org.pixelmarque.Pixelmarque.svg";
const QString symbolicIcon = iconsDir + "symbolic/apps/org.pixelmarque.Pixelmarque-symbolic.svg";

QImage render(const QString& file, int size) {
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixel under a point given in the 16-unit grid the symbolic icon is drawn on.
QColor at16(const QImage& image, double x, double y) {
    const double scale = image.width() / 16.0;
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool isYellow(QColor c) {
    return c.alpha() == 255 && c.red() > 200 && c.green() > 160 && c.blue() < 120;
}

bool isBlue(QColor c) {
    return c.alpha() == 255 && c.blue() > c.red() + 50 && c.blue() > c.green() + 20;
}

} // namespace

class IconTest : public QObject {
    Q_OBJECT
private slots:
    void squareViewBoxes_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("app") << appIcon;
        QTest::newRow("symbolic") << symbolicIcon;
    }
    void squareViewBoxes() {
        QFETCH(QString, file);
        QSvgRenderer renderer(file);
        QVERIFY2(renderer.isValid(), qPrintable(file));
        QVERIFY(!renderer.viewBoxF().isEmpty());
        QCOMPARE(renderer.viewBoxF().width(), renderer.viewBoxF().height());
    }

    void appIconReadsAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    // A rounded blue tile (transparent corners) with the yellow lens and its dark centre.
    void appIconReadsAtEverySize() {
        QFETCH(int, size);
        const QImage image = render(appIcon, size);
        QVERIFY(!image.isNull());
        for (QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);

        const QColor centre = image.pixelColor(size / 2, size / 2);
        QVERIFY2(centre.alpha() == 255 && centre.lightness() < 100, qPrintable(centre.name()));
        int yellow = 0;
        int blue = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                yellow += isYellow(image.pixelColor(x, y));
                blue += isBlue(image.pixelColor(x, y));
            }
        }
        const int area = size * size;
        QVERIFY2(yellow > area / 40, qPrintable(QString::number(yellow)));
        QVERIFY2(blue > area / 3, qPrintable(QString::number(blue)));
    }

    void symbolicIconIsOneGrey_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 64})
            QTest::addRow("%d", size) << size;
    }
    // Desktops recolour a symbolic icon by its alpha alone: any other colour shows as a blot.
    void symbolicIconIsOneGrey() {
        QFETCH(int, size);
        const QImage image = render(symbolicIcon, size);
        QVERIFY(!image.isNull());
        int painted = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                painted += c.alpha() > 0;
                // Edge pixels of low alpha lose precision when unpremultiplied.
                if (c.alpha() < 128)
                    continue;
                for (int channel : {c.red(), c.green(), c.blue()})
                    QVERIFY2(qAbs(channel - 0xbe) <= 2, qPrintable(c.name()));
            }
        }
        QVERIFY(painted > size * size / 5);
        QVERIFY(painted < size * size * 3 / 4);

        // The four corner brackets, the lens ring and its centre, with air between them. Curves
        // leave a little antialiasing even on the pixels they cover most.
        const auto ink = [&](double x, double y) { return at16(image, x, y).alpha() > 160; };
        const auto air = [&](double x, double y) { return at16(image, x, y).alpha() < 64; };
        QVERIFY(ink(1.5, 1.5) && ink(14.5, 1.5) && ink(1.5, 14.5) && ink(14.5, 14.5));
        QVERIFY(ink(8, 8));
        QVERIFY(ink(8, 4.2));
        QVERIFY(air(8, 2));
        QVERIFY(air(8, 6.2));
    }
};

QTEST_MAIN(IconTest)
#include "IconTest.moc"
