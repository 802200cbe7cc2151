// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The busy cursor guard: shown from which image size, restored on every way out of its scope,
// nested guards each undoing their own, and nothing at all without a GUI application.
#include "canvas/BusyCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

bool busyShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

class BusyCursorTest : public QObject {
    Q_OBJECT

private slots:
    void fromWhichSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QSize(0, 0) << false;
        QTest::newRow("full HD") << QSize(1920, 1080) << false;
        QTest::newRow("just under the bound") << QSize(1999, 2000) << false;
        QTest::newRow("at the bound") << QSize(2000, 2000) << true;
        QTest::newRow("4K") << QSize(3840, 2160) << true;
        QTest::newRow("64 Mpx") << QSize(8000, 8000) << true;
    }
    void fromWhichSize() {
        QFETCH(QSize, size);
        QFETCH(bool, shown);
        QVERIFY(!busyShown());
        {
            const BusyCursor busy(size);
            QCOMPARE(busy.isShown(), shown);
            QCOMPARE(busyShown(), shown);
        }
        QVERIFY(!busyShown());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void nestedAndThrown() {
        {
            const BusyCursor outer;
            QVERIFY(busyShown());
            {
                const BusyCursor inner(QSize(4000, 4000));
                QVERIFY(busyShown());
            }
            // The inner guard took back its own cursor only.
            QVERIFY(busyShown());
        }
        QVERIFY(!QGuiApplication::overrideCursor());

        try {
            const BusyCursor busy;
            QVERIFY(busyShown());
            throw std::runtime_error("failed in the middle");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// The first case runs under a plain core application, where a guard must neither crash nor
// leave anything; the rest under a GUI application, as the app runs them.
int main(int argc, char* argv[]) {
    {
        QCoreApplication core(argc, argv);
        const BusyCursor busy;
        if (busy.isShown()) {
            qCritical("a guard was shown without a GUI application");
            return 1;
        }
    }
    QGuiApplication app(argc, argv);
    BusyCursorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "BusyCursorTest.moc"
