// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The open dialog of "Ouvrir une image à éditer…" and of "pixelmarque open" without a file,
// with the FileChooser the platform loader picks. With PM_TEST_FILECHOOSER=portal the session
// bus has the real portal front-end with a stand-in back-end, and the desktop's dialog is
// expected; with none there is no portal, and only whichDialog runs, expecting Qt's dialog.
#include "AppTestSupport.h"
#include "FileChooserPortal.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindowController.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

bool portalExpected() {
    return qgetenv("PM_TEST_FILECHOOSER") == "portal";
}

struct Launched {
    Fakes fakes;
    std::unique_ptr<AppDelegate> app;
    QTemporaryDir dir;

    Launched() {
        AppServices services = fakes.services();
        services.editor.fileChooser = &PlatformLoader::fileChooser;
        app = std::make_unique<AppDelegate>(services);
        app->applicationDidFinishLaunching();
    }
    QString png(const QString& name, QSize size) const { return writePng(dir, name, size); }
    QSize imageSize(std::size_t index) const {
        return app->editors().at(index)->canvas()->imageSize();
    }
};

QJsonValue option(const QJsonObject& call, const char* name) {
    return call.value("options").toObject().value(QLatin1String(name)).toObject().value("value");
}

} // namespace

class OpenDialogPortalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FileChooserPortal> portal;
    int calls = 0; // received by the portal so far

    // Runs `act` once the portal has received its next call, from inside the dialog's wait.
    void whenCalled(std::function<void(const QJsonObject&)> act) {
        const int expected = ++calls;
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, expected, act] {
            const QJsonArray received = portal->calls();
            if (received.size() < expected)
                return;
            timer->stop();
            timer->deleteLater();
            act(received.at(expected - 1).toObject());
        });
        timer->start(20);
    }

private slots:
    void initTestCase() {
        loadFrenchCatalogue();
        if (portalExpected()) {
            portal = std::make_unique<FileChooserPortal>();
            QVERIFY2(portal->failure().isEmpty(), qPrintable(portal->failure()));
        }
    }

    // The desktop's dialog where the portal offers one, Qt's otherwise; cancelled either way.
    void whichDialog() {
        Launched launched;
        QJsonObject call;
        QString widgetTitle;
        if (portal) {
            whenCalled([&](const QJsonObject& received) {
                call = received;
                portal->answer(1);
            });
        }
        whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            widgetTitle = dialog->windowTitle();
            dialog->reject();
        });
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {}});
        QVERIFY(launched.app->editors().empty());
        if (!portal) {
            QCOMPARE(widgetTitle, QStringLiteral("Ouvrir une image à éditer"));
            return;
        }
        QCOMPARE(widgetTitle, QString());
        QCOMPARE(call.value("method").toString(), QStringLiteral("OpenFile"));
        QCOMPARE(call.value("title").toString(), QStringLiteral("Ouvrir une image à éditer"));
        QCOMPARE(call.value("parent_window").toString(), QString());
        QCOMPARE(option(call, "multiple").toBool(), false);
        const QJsonArray filters = option(call, "filters").toArray();
        QCOMPARE(filters.size(), 1);
        QCOMPARE(filters[0][0].toString(), QStringLiteral("Images"));
        const QJsonArray rules = filters[0][1].toArray();
        for (const QJsonArray& rule :
             {QJsonArray{0, "*.png"}, QJsonArray{0, "*.jpg"}, QJsonArray{0, "*.jpeg"},
              QJsonArray{0, "*.gif"}, QJsonArray{1, "image/png"}, QJsonArray{1, "image/jpeg"}})
            QVERIFY2(rules.contains(rule), qPrintable(rule[1].toString()));
        QVERIFY(!rules.contains(QJsonArray{0, "*"}));
        QCOMPARE(option(call, "current_filter").toArray(), filters[0].toArray());
    }

    // The file chosen in the desktop's dialog opens as Qt's dialog's choice does; a network
    // place is refused with an alert. A request that comes while the dialog is up waits for it.
    void chosenInTheDesktopDialog_data() {
        QTest::addColumn<QString>("uri"); // "file": the image file
        QTest::addColumn<uint>("response");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("alert");
        QTest::newRow("a file") << "file" << 0u << true << false;
        QTest::newRow("cancelled") << "" << 1u << false << false;
        QTest::newRow("failed") << "" << 2u << false << false;
        QTest::newRow("network place") << "sftp://serveur/chosen.png" << 0u << false << true;
    }
    void chosenInTheDesktopDialog() {
        QFETCH(QString, uri);
        QFETCH(uint, response);
        QFETCH(bool, opened);
        QFETCH(bool, alert);
        QVERIFY2(portal, "runs with the portal only (PM_TEST_FILECHOOSER=portal)");
        Launched launched;
        const QString chosen = launched.png(QStringLiteral("chosen.png"), QSize(321, 123));
        const QString waiting = launched.png(QStringLiteral("waiting.png"), QSize(50, 40));
        std::size_t editorsWhileUp = 99;
        whenCalled([&](const QJsonObject&) {
            // Held back by the dialog, as behind Qt's own.
            launched.app->handle({AppRequest::Action::open, CaptureKind::area, {waiting}});
            editorsWhileUp = launched.app->editors().size();
            const QString answered = uri == "file" ? QUrl::fromLocalFile(chosen).toString() : uri;
            portal->answer(response, answered.isEmpty() ? QStringList() : QStringList{answered},
                           QStringLiteral("Images"));
        });
        AlertWatcher alerts(launched.app.get());
        launched.app->handle({AppRequest::Action::open, CaptureKind::area, {}});
        QCOMPARE(editorsWhileUp, std::size_t(0));
        QTRY_COMPARE(launched.app->editors().size(), std::size_t(opened ? 2 : 1));
        if (opened) {
            QCOMPARE(launched.imageSize(0), QSize(321, 123));
            QCOMPARE(launched.app->editors().at(0)->canvas()->pixelsPerPoint(), 1.0);
        }
        QCOMPARE(launched.imageSize(opened ? 1 : 0), QSize(50, 40));
        QCOMPARE(alerts.seen.size(), std::size_t(alert ? 1 : 0));
        if (alert)
            QVERIFY(alerts.seen[0].informativeText.contains(QStringLiteral("cet ordinateur")));
    }
};

QTEST_MAIN(OpenDialogPortalTest)
#include "OpenDialogPortalTest.moc"
