// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The status menu, the login check mark, the window standing in for the tray, the permission
// alert at launch and the queue of requests that arrive while a dialog is open.
#include "AppTestSupport.h"
#include "app/AppIcons.h"
#include "app/FallbackWindow.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QScopeGuard>
#include <QSystemTrayIcon>

namespace {

// No capture tool where the tests point the app: every capture ends in the launch alert.
const QString missingTool = QStringLiteral("/nonexistent/pixelmarque-screencapture");

// Compares just the beginning: the reason after the colon comes from the failed start and may
// vary. The text is the French one, so the catalogue has to be loaded first.
bool isLaunchFailure(const QString& informativeText) {
    return informativeText.startsWith(QStringLiteral("Impossible de lancer la capture : "));
}

// An app already launched on fakes. The fakes are declared before the app and so outlive it, since
// members are destroyed in reverse order.
struct Launched {
    Fakes fakes;
    std::unique_ptr<AppDelegate> app;

    // The permission is set before the app is built, because launching without it asks for it at
    // once and brings up an alert later.
    explicit Launched(bool granted = true) {
        fakes.permission->granted = granted;
        app = std::make_unique<AppDelegate>(fakes.services(), missingTool);
        app->applicationDidFinishLaunching();
    }
    // `index` counts from 0 and includes the separators at 4 and 6, so the login item is row 7,
    // not 5.
    QAction* row(int index) const { return app->statusMenu()->actions().at(index); }
};

// Opens the menu as the tray would and closes it again.
void openAndCloseMenu(QMenu& menu) {
    // popup() returns at once, where exec() would block until the menu closed. Opening it sends
    // aboutToShow, as a real click would. A failed QVERIFY here leaves just this helper; the
    // calling test is marked failed but goes on.
    menu.popup(QPoint(10, 10));
    QVERIFY(menu.isVisible());
    menu.close();
}

// The tests give their images different sizes, so the size tells which file an editor holds.
QSize imageSizeOf(const AppDelegate& app, std::size_t index) {
    return app.editors().at(index)->canvas()->imageSize();
}

// The whole alert text, so that a comparison checks both the reason and the folder, each in its
// place.
QString loginAlertText(const QString& error, const QString& folder) {
    return QStringLiteral("Impossible de modifier le lancement au démarrage : ") + error +
           QStringLiteral("\n\nAstuce : Pixelmarque s'inscrit dans le dossier « ") + folder +
           QStringLiteral(" », qui doit vous être accessible en écriture.");
}

} // namespace

// Most of these tests start an app of their own on new fakes, so the counters they compare begin
// at zero and the tests don't depend on their order.
class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test. The expected titles, alerts and key names below
    // are French and would not match without it.
    void initTestCase() { loadFrenchCatalogue(); }

    void statusMenuRows_data() {
        // `row` is the index from 0, while the tags count from 1: tag "6" is index 5. Tags 5 and 7
        // are absent because those places hold the separators.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("shownKeys");
        const auto ctrl = Qt::CTRL;
        QTest::newRow("1") << 0 << "Capturer une zone" << QKeySequence(ctrl | Qt::SHIFT | Qt::Key_2)
                           << "Ctrl+Maj+2";
        // The shown text has its own order of modifiers: Shift comes before Alt in the flags, yet
        // Alt comes first in the text.
        QTest::newRow("2") << 1 << "Capturer une fenêtre"
                           << QKeySequence(ctrl | Qt::SHIFT | Qt::ALT | Qt::Key_3)
                           << "Ctrl+Alt+Maj+3";
        QTest::newRow("3") << 2 << "Capturer l'écran entier"
                           << QKeySequence(ctrl | Qt::SHIFT | Qt::Key_1) << "Ctrl+Maj+1";
        QTest::newRow("4") << 3 << "Capturer l'écran dans 5 secondes" << QKeySequence() << "";
        QTest::newRow("6") << 5 << "Ouvrir une image à éditer\u2026"
                           << QKeySequence(ctrl | Qt::Key_O) << "Ctrl+O";
        QTest::newRow("8") << 7 << "Lancer à l'ouverture de session" << QKeySequence() << "";
        QTest::newRow("9") << 8 << "Relancer Pixelmarque" << QKeySequence() << "";
        QTest::newRow("10") << 9 << "Quitter Pixelmarque" << QKeySequence(ctrl | Qt::Key_Q)
                            << "Ctrl+Q";
    }
    void statusMenuRows() {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, shownKeys);
        Launched launched;
        const QList<QAction*> rows = launched.app->statusMenu()->actions();
        // The count and the separators are checked before the row itself, so an item added or
        // moved shows up here and not as a puzzling title mismatch.
        QCOMPARE(rows.size(), 10);
        QVERIFY(rows.at(4)->isSeparator());
        QVERIFY(rows.at(6)->isSeparator());
        QAction* action = rows.at(row);
        QVERIFY(!action->isSeparator());
        QCOMPARE(action->text(), title);
        QCOMPARE(action->shortcut(), keys);
        // NativeText gives the translated key names, hence "Maj" for Shift. A row without a
        // shortcut gives an empty string.
        QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), shownKeys);
        // A tray menu counts as a context menu, where Qt may hide shortcuts.
        QVERIFY(action->isShortcutVisibleInContextMenu());
        QCOMPARE(action->isCheckable(), row == 7);
    }

    // What each row does; the capture rows run the (missing) capture tool.
    void menuCommands_data() {
        QTest::addColumn<int>("row");
        for (int row : {0, 1, 2, 3})
            QTest::addRow("capture row %d runs the tool", row + 1) << row;
        QTest::newRow("open shows the open dialog") << 5;
        QTest::newRow("login registers") << 7;
    }
    void menuCommands() {
        QFETCH(int, row);
        Launched launched;
        bool dialogShown = false;
        // Set up before the trigger, because the dialog is modal and has to be dismissed from
        // inside its own event loop. Rejecting it chooses no file, so no editor may open.
        whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            dialogShown = true;
            dialog->reject();
        });
        AlertWatcher alerts;
        launched.row(row)->trigger();
        // Compared right after the trigger: rows 0 to 3 must count as capturing at once, before
        // the tool has had time to fail. Rows 5 and 7 must not.
        QCOMPARE(launched.app->isCapturing(), row < 4);
        QCOMPARE(dialogShown, row == 5);
        QCOMPARE(launched.fakes.login->registrations, row == 7 ? 1 : 0);
        // Runs the event loop until the failed start has been reported. For rows 5 and 7 it passes
        // immediately.
        QTRY_VERIFY(!launched.app->isCapturing());
        QCOMPARE(alerts.seen.size(), std::size_t(row < 4 ? 1 : 0));
        if (row < 4) {
            QCOMPARE(alerts.seen[0].text, QStringLiteral("Pixelmarque"));
            QVERIFY(isLaunchFailure(alerts.seen[0].informativeText));
        }
        QVERIFY(launched.app->editors().empty());
    }

    // Read from the system at each opening, whatever was shown before or chosen since.
    void loginCheckFollowsTheSystem() {
        Launched launched;
        FakeLoginItem& login = *launched.fakes.login;
        QAction* item = launched.row(7);
        // Launching may read the state too, so the test compares the difference and not the total.
        const int readsBefore = login.reads;
        // The repeated true matters: an item that merely flipped its mark at each opening would
        // pass a strict alternation but fail here.
        for (bool enabled : {false, true, true, false}) {
            login.enabled = enabled;
            openAndCloseMenu(*launched.app->statusMenu());
            QCOMPARE(item->isChecked(), enabled);
        }
        // One read for each of the four openings: fewer would mean a remembered state.
        QCOMPARE(login.reads - readsBefore, 4);

        // Choosing the item registers; the next opening shows the new state.
        item->trigger();
        // The loop ended with the login item disabled, so choosing it has to register and not
        // unregister.
        QCOMPARE(login.registrations, 1);
        openAndCloseMenu(*launched.app->statusMenu());
        QVERIFY(item->isChecked());

        // A refused change leaves the mark where the system is.
        login.failure = QStringLiteral("refusé");
        AlertWatcher alerts;
        // Qt flips the mark of a checkable action by itself when it is triggered, here from
        // checked to unchecked, while the refusal leaves the fake enabled. The next opening has to
        // put the mark back.
        item->trigger();
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        openAndCloseMenu(*launched.app->statusMenu());
        QVERIFY(item->isChecked());
    }

    // A failure names the autostart folder as the user knows it, wherever their configuration
    // folder is (XDG_CONFIG_HOME, "" for unset).
    void toggleLogin_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("folder");
        // Expected folders inside the home folder are written with "~", so the configured path is
        // built from the real home folder, whatever it is on the machine running the test.
        const QString home = QDir::homePath();
        QTest::newRow("off: registers") << false << QString() << ""
                                        << "";
        QTest::newRow("on: unregisters") << true << QString() << ""
                                         << "";
        QTest::newRow("registration refused")
            << false << QStringLiteral("dossier en lecture seule") << ""
            << "~/.config/autostart";
        QTest::newRow("unregistration refused")
            << true << QStringLiteral("entrée « org.pixelmarque.Pixelmarque.desktop » illisible")
            << ""
            << "~/.config/autostart";
        QTest::newRow("configuration elsewhere in the home folder")
            << false << QStringLiteral("refus") << home + "/réglages"
            << "~/réglages/autostart";
        QTest::newRow("configuration outside the home folder")
            << false << QStringLiteral("refus") << "/srv/conf"
            << "/srv/conf/autostart";
        QTest::newRow("relative configuration folder, ignored")
            << false << QStringLiteral("refus") << "conf"
            << "~/.config/autostart";
    }
    void toggleLogin() {
        QFETCH(bool, enabled);
        QFETCH(QString, failure);
        QFETCH(QString, configHome);
        QFETCH(QString, folder);
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        // qgetenv returns an empty array both for an unset variable and for an empty one, so
        // whether it was set is kept separately.
        const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // A failed QCOMPARE returns early, and the guard restores the variable on that path as
        // well. The app is declared after it and so is destroyed before the variable changes back.
        const auto restore = qScopeGuard([&] {
            if (hadConfigHome)
                qputenv("XDG_CONFIG_HOME", savedConfigHome);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        Launched launched;
        FakeLoginItem& login = *launched.fakes.login;
        // Set after the launch: the toggle has to go by the state at the time of the click, not by
        // one remembered from the start.
        login.enabled = enabled;
        if (!failure.isEmpty())
            login.failure = failure;
        AlertWatcher alerts;
        launched.app->toggleLogin();
        // A refused attempt counts as well: with `enabled` false and a failure, one registration
        // is expected although the state stays false.
        QCOMPARE(login.registrations, enabled ? 0 : 1);
        QCOMPARE(login.unregistrations, enabled ? 1 : 0);
        QCOMPARE(login.enabled, failure.isEmpty() ? !enabled : enabled);
        QCOMPARE(alerts.seen.size(), std::size_t(failure.isEmpty() ? 0 : 1));
        if (!failure.isEmpty()) {
            const SeenAlert& alert = alerts.seen.front();
            QCOMPARE(alert.text, QStringLiteral("Pixelmarque"));
            QCOMPARE(alert.informativeText, loginAlertText(failure, folder));
            QCOMPARE(alert.buttons, QStringList{QStringLiteral("OK")});
        }
    }

    // The offscreen platform has no tray, as GNOME without its extension.
    void fallbackWindowOffersTheCommands() {
        // The window exists as a replacement for the tray, so the rest of the test would mean
        // nothing on a platform that has one.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        Launched launched;
        FallbackWindow* window = launched.app->fallbackWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Pixelmarque"));
        // QIcon has no comparison, so both are rendered at the same size and compared as pixels.
        QCOMPARE(window->windowIcon().pixmap(64).toImage(),
                 AppIcons::application().pixmap(64).toImage());

        QStringList commands;
        // The separators and the checkable login item, which the window shows as a check box, are
        // left out: 10 rows less 3 leave 7 commands.
        for (const QAction* action : launched.app->statusMenu()->actions()) {
            if (!action->isSeparator() && !action->isCheckable())
                commands.append(action->text());
        }
        QStringList buttons;
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            buttons.append(button->text());
        // The lists are compared in order, so the buttons must also follow the order of the menu.
        QCOMPARE(buttons, commands);
        QCOMPARE(window->loginBox()->text(), QStringLiteral("Lancer à l'ouverture de session"));
        QVERIFY(!window->loginBox()->isChecked());

        // The box shows the system's state and changes it.
        QTest::mouseClick(window->loginBox(), Qt::LeftButton);
        QCOMPARE(launched.fakes.login->registrations, 1);
        QVERIFY(window->loginBox()->isChecked());
        launched.fakes.login->failure = QStringLiteral("non");
        {
            // The block ends this watcher before the next one is made, so each sees just its own
            // alert. The click unchecks the box by itself; after the refusal it must be checked
            // again.
            AlertWatcher alerts;
            QTest::mouseClick(window->loginBox(), Qt::LeftButton);
            QCOMPARE(alerts.seen.size(), std::size_t(1));
        }
        QVERIFY(window->loginBox()->isChecked());

        // Its buttons run the menu's commands.
        {
            AlertWatcher alerts;
            window->findChildren<QPushButton*>().front()->click();
            // The capture counts as running as soon as the click returns, while the alert comes
            // later from the event loop, hence the retrying comparison below.
            QVERIFY(launched.app->isCapturing());
            QTRY_COMPARE(alerts.seen.size(), std::size_t(1));
            QVERIFY(isLaunchFailure(alerts.seen[0].informativeText));
        }

        // Closing only hides it; starting again brings it back, with a fresh login state.
        const QPointer<FallbackWindow> guard(window);
        window->close();
        QTest::qWait(20);
        QVERIFY(guard && !window->isVisible());
        // Changed while the window is hidden and its box still checked, so an unchecked box
        // afterwards proves that the state was read again. The empty request stands for a plain
        // start.
        launched.fakes.login->enabled = false;
        launched.app->handle({});
        QVERIFY(window->isVisible());
        QVERIFY(!window->loginBox()->isChecked());
    }

    // Started with the session, the window stays out of sight, also when the session starts the
    // app again; a plain start shows it.
    void fallbackWindowHiddenAtLogin() {
        // Built by hand because Launched starts the app without the argument that marks a start
        // with the session.
        Fakes fakes;
        AppDelegate app(fakes.services(), missingTool);
        app.applicationDidFinishLaunching(true);
        app.handle({AppRequest::Action::login, CaptureKind::area, {}});
        FallbackWindow* window = app.fallbackWindow();
        QVERIFY(window);
        // That a window does not appear cannot be waited for, so this leaves it some time to show
        // up wrongly.
        QTest::qWait(100);
        QVERIFY(!window->isVisible());
        app.handle({});
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Once the window is shown, a further start by the session must not hide it either.
        app.handle({AppRequest::Action::login, CaptureKind::area, {}});
        QVERIFY(window->isVisible());
    }

    void permissionAlertAtLaunch_data() {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted: nothing") << true;
        QTest::newRow("missing: asked, then the alert a second later") << false;
    }
    void permissionAlertAtLaunch() {
        QFETCH(bool, granted);
        // Made before the launch, with no app to pass yet, so that it is already watching when the
        // launch starts the delay.
        AlertWatcher alerts(nullptr, QStringLiteral("Plus tard"));
        Launched launched(granted);
        QCOMPARE(launched.fakes.permission->requests, granted ? 0 : 1);
        if (granted) {
            // Outlasts the one-second delay by half a second, so an alert shown by mistake would
            // have been seen.
            QTest::qWait(1500);
            QVERIFY(alerts.seen.empty());
            return;
        }
        // Waits longer than the 5 seconds accepted below, so an alert that is merely late fails
        // with its measured time and not with a bare timeout.
        QTRY_COMPARE_WITH_TIMEOUT(alerts.seen.size(), std::size_t(1), 10000);
        const SeenAlert& alert = alerts.seen.front();
        // A second after the launch: never before; later only on a very busy machine.
        QVERIFY2(alert.shownAfterMs >= 950 && alert.shownAfterMs < 5000,
                 qPrintable(QString::number(alert.shownAfterMs)));
        QCOMPARE(alert.icon, QMessageBox::Warning);
        QCOMPARE(alert.text, QStringLiteral("Autorisation « Capture d'écran » requise"));
        QCOMPARE(alert.informativeText,
                 QStringLiteral(
                     "Sans elle, GNOME refuse toutes les captures d'écran de Pixelmarque.\n\n"
                     "1. Cliquez « Redemander l'autorisation ».\n"
                     "2. À la prochaine capture, GNOME demande « Allow Applications to Take "
                     "Screenshots? » (« Autoriser les applications à faire des captures "
                     "d'écran ? ») : cliquez « Allow » (« Autoriser »).\n"
                     "3. Si ça ne marche toujours pas, cliquez « Relancer Pixelmarque » dans le "
                     "menu de l'icône ou dans la fenêtre de Pixelmarque."));
        QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Plus tard"),
                                             QStringLiteral("Redemander l'autorisation"),
                                             QStringLiteral("Relancer Pixelmarque")}));
        // Enter asks again, while Escape takes the choice that changes nothing.
        QCOMPARE(alert.defaultButton, QStringLiteral("Redemander l'autorisation"));
        QCOMPARE(alert.escapeButton, QStringLiteral("Plus tard"));
        // "Plus tard" does nothing more; the app goes on.
        QTest::qWait(50);
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        QVERIFY(launched.app->fallbackWindow()->isVisible());
    }

    // The first button has the desktop ask again; when it cannot, the user is told why. Either
    // way the app goes on, with nothing opened.
    void askAgainButtonForgetsTheRefusal_data() {
        QTest::addColumn<QString>("error");
        QTest::newRow("forgotten") << QString();
        QTest::newRow("the store fails") << QStringLiteral("le magasin ne répond pas");
    }
    void askAgainButtonForgetsTheRefusal() {
        QFETCH(QString, error);
        Launched launched;
        // Withdrawn after a launch that had it, so no alert from the launch mixes with the one the
        // capture raises.
        launched.fakes.permission->granted = false;
        launched.fakes.permission->forgetError = error;
        AlertWatcher alerts(launched.app.get(), QStringLiteral("Redemander l'autorisation"));
        launched.app->captureArea();
        QCOMPARE(launched.fakes.permission->forgotten, 1);
        // The permission alert alone when forgetting works; a second one with the reason when it
        // fails.
        QCOMPARE(alerts.seen.size(), error.isEmpty() ? std::size_t(1) : std::size_t(2));
        if (!error.isEmpty())
            QCOMPARE(alerts.seen.back().informativeText,
                     QStringLiteral("Impossible de redemander l'autorisation : ") + error);
        QTest::qWait(50);
        QVERIFY(launched.app->editors().empty());
        QVERIFY(!launched.app->isCapturing());
    }

    // A second launch while a dialog is open: its request waits, then runs in its turn.
    void requestsWaitForTheModalDialog() {
        QTemporaryDir dir;
        const QString first = writePng(dir, QStringLiteral("a.png"), QSize(300, 200));
        const QString second = writePng(dir, QStringLiteral("b.png"), QSize(200, 100));
        Launched launched;
        AppDelegate& app = *launched.app;

        QMessageBox busy(QMessageBox::Information, QStringLiteral("x"), QStringLiteral("busy"));
        // A value that no run can produce: if the inner timer never fired, the comparison with 0
        // fails instead of passing by accident.
        std::size_t editorsWhileBusy = 99;
        // Fires inside the event loop of exec() below, so the three requests arrive while the
        // dialog is open.
        QTimer::singleShot(50, &busy, [&] {
            app.handle({AppRequest::Action::open, CaptureKind::area, {first}});
            app.handle({AppRequest::Action::capture, CaptureKind::window, {}});
            app.handle({AppRequest::Action::open, CaptureKind::area, {second}});
            // Leaves 250 ms in which a request that did not wait could open its editor. The count
            // is taken before the dialog is accepted, since the queue may move on after that.
            QTimer::singleShot(250, &busy, [&] {
                editorsWhileBusy = app.editors().size();
                busy.accept();
            });
        });
        busy.exec();
        QCOMPARE(editorsWhileBusy, std::size_t(0));

        // Made once the dialog is gone, so that it does not take that one for an alert. The
        // waiting requests run when the next line lets the event loop turn.
        AlertWatcher alerts(&app);
        QTRY_COMPARE(app.editors().size(), std::size_t(2));
        QVERIFY(app.editors()[0]->window()->isVisible());
        // The capture was taken in its turn; its tool starts a moment later, and fails.
        QVERIFY(app.isCapturing());
        QTRY_COMPARE(alerts.seen.size(), std::size_t(1));
        QVERIFY(isLaunchFailure(alerts.seen[0].informativeText));
        // The editors stand in the order of their requests, though a capture came between the two
        // files.
        QCOMPARE(imageSizeOf(app, 0), QSize(300, 200));
        QCOMPARE(imageSizeOf(app, 1), QSize(200, 100));
    }

    // A request that shows an alert holds back the ones that come while the alert is up.
    void requestsWaitForAnAlertOfAnEarlierRequest() {
        QTemporaryDir dir;
        const QString good = writePng(dir, QStringLiteral("good.png"), QSize(120, 90));
        const QString missing = dir.filePath(QStringLiteral("missing.png"));
        Launched launched;
        AppDelegate& app = *launched.app;
        std::size_t editorsDuringAlert = 99;
        // Set up before the request, because handle() does not return until the alert for the
        // missing file is closed. The second request therefore has to come from inside the alert.
        whenModal<QMessageBox>(this, [&](QMessageBox* alert) {
            app.handle({AppRequest::Action::open, CaptureKind::area, {good}});
            QTimer::singleShot(200, alert, [&, alert] {
                editorsDuringAlert = app.editors().size();
                alert->accept();
            });
        });
        app.handle({AppRequest::Action::open, CaptureKind::area, {missing}});
        // Nothing opened during the 200 ms the alert stayed up. The good file is then waited for,
        // since it opens from the queue afterwards.
        QCOMPARE(editorsDuringAlert, std::size_t(0));
        QTRY_COMPARE(app.editors().size(), std::size_t(1));
    }
};

// Creates the application object, then runs the private slots as tests, pairing each with its
// `_data` function. The class is declared in a source file, so its moc output has to be included
// after it.
QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
