// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The app's own icons: the window icon is the packaged one, the tray icon stands out on a black
// panel as on a white one while keeping the name a recolouring host loads, and so do the
// countdown's digits, which carry no name.
#include "app/AppIcons.h"
#include "app/TrayIconEngine.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QString symbolicName = QStringLiteral("org.pixelmarque.Pixelmarque-symbolic");

// Relative luminance of an sRGB colour, as the WCAG contrast rules define it.
double luminance(QColor colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon drawn at `size` over a panel of `background`, as a tray draws it.
QImage onPanel(const QIcon& icon, int size, QColor background) {
    QImage panel(size, size, QImage::Format_RGB32);
    panel.fill(background);
    QPainter painter(&panel);
    icon.paint(&painter, panel.rect());
    return panel;
}

// The pixels that stand out from the panel by at least 3:1, the contrast asked of graphics.
int standingOut(const QImage& panel, QColor background) {
    int count = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            if (contrast(panel.pixelColor(x, y), background) >= 3.0)
                ++count;
    return count;
}

// The pixels where two pictures of the same size differ by more than a few levels.
int differing(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                24)
                ++count;
        }
    return count;
}

} // namespace

class AppIconsTest : public QObject {
    Q_OBJECT

private slots:
    void trayIconOnEveryPanel_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("panel");
        for (int size : {16, 22, 24}) {
            QTest::addRow("%d px on black", size) << size << QColor(Qt::black);
            QTest::addRow("%d px on white", size) << size << QColor(Qt::white);
            QTest::addRow("%d px on dark grey", size) << size << QColor(0x30, 0x30, 0x30);
            QTest::addRow("%d px on light grey", size) << size << QColor(0xd8, 0xd8, 0xd8);
        }
    }
    // At least a sixth of the square stands out: the viewfinder's corners and the camera, not a
    // few stray edge pixels.
    void trayIconOnEveryPanel() {
        QFETCH(int, size);
        QFETCH(QColor, panel);
        const QImage drawn = onPanel(AppIcons::tray(), size, panel);
        const int count = standingOut(drawn, panel);
        QVERIFY2(count >= size * size / 6,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(count).arg(size * size)));
    }

    // Each second of the countdown stands out as the icon does, on every panel at every tray size,
    // and differs from the icon and from the other seconds in a good part of its pixels.
    void countdownOnEveryPanel_data() { trayIconOnEveryPanel_data(); }
    void countdownOnEveryPanel() {
        QFETCH(int, size);
        QFETCH(QColor, panel);
        const QImage icon = onPanel(AppIcons::tray(), size, panel);
        QList<QImage> seconds;
        for (int left = 1; left <= 5; ++left) {
            const QImage drawn = onPanel(AppIcons::countdown(left), size, panel);
            const int count = standingOut(drawn, panel);
            QVERIFY2(count >= size * size / 6,
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels stand out")
                                    .arg(left)
                                    .arg(count)
                                    .arg(size * size)));
            QVERIFY2(differing(drawn, icon) >= size * size / 6, qPrintable(QString::number(left)));
            for (const QImage& other : seconds)
                QVERIFY2(differing(drawn, other) >= size * size / 20,
                         qPrintable(QString::number(left)));
            seconds.append(drawn);
        }
    }

    // A picture with no name: a StatusNotifierItem host is sent the digits, not told to load the
    // theme's icon in their place.
    void countdownHasNoName() {
        for (int left = 1; left <= 5; ++left) {
            const QIcon icon = AppIcons::countdown(left);
            QVERIFY(icon.name().isEmpty());
            QVERIFY(!icon.isMask());
            for (int size : {16, 22, 24, 32, 48, 64})
                QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        }
    }

    // A StatusNotifierItem host gets the installed symbolic icon's name, when there is one, and
    // the mask flag, as before; the picture it would otherwise draw is the haloed one.
    void trayIconKeepsTheSymbolicName() {
        const QIcon tray = AppIcons::tray();
        QVERIFY(tray.isMask());
        QCOMPARE(tray.name(), QIcon::hasThemeIcon(symbolicName) ? symbolicName : QString());

        const QIcon picture(QStringLiteral(":/pixelmarque/app/icons/viewfinder.svg"));
        const QIcon named(new TrayIconEngine(picture, symbolicName));
        QCOMPARE(named.name(), symbolicName);
        for (int size : {16, 22, 48})
            QCOMPARE(named.pixmap(size).toImage(), picture.pixmap(size).toImage());
    }

    // The icon of every window is the one the package installs.
    void applicationIconIsThePackagedOne() {
        const QIcon packaged(QStringLiteral(
            PM_PACKAGING_DIR "/icons/hicolor/scalable/apps/org.pixelmarque.Pixelmarque.svg"));
        const QIcon icon = AppIcons::application();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 128})
            QCOMPARE(icon.pixmap(size).toImage(), packaged.pixmap(size).toImage());
    }
};

QTEST_MAIN(AppIconsTest)
#include "AppIconsTest.moc"
