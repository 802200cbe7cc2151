// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Saving through the desktop's own dialog: the real portal front-end with a stand-in back-end on
// a private session bus, the FileChooser the platform loader picks, and the files read back by
// ImageMagick. Run on the offscreen platform and on a real X server, where the dialog is tied to
// the editor window by its X11 id and the window manager's close request must wait.
#include "ExportTestSupport.h"
#include "FileChooserPortal.h"
#include "editor/EditorWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>
#include <xcb/xcb.h>

namespace {

// Drives the editor's save through a file-chooser portal and checks both ends: the JSON record of
// the call that the portal received, and the files, settings and close count left behind. init()
// gives every test row cleared settings and a new portal; openEditor() then builds an editor whose
// closes are counted in a shared member. A test calls saveImage(), waits for the call to arrive,
// then answers it or breaks the connection. The save ends later, in the event loop, so expected
// changes are polled with the QTRY_ macros, while things that must not happen are checked after a
// fixed wait.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// QSettings can be neither copied nor moved, so the object is built directly in the caller's
// place. Instances on the same store within a process share their data, so a value written by the
// editor is visible here at once.
QSettings settings() {
    return QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"));
}

// Each option is itself an object with its payload under "value". A missing name gives an
// undefined value, which converts to an empty string, an empty array or false, so a comparison
// fails without a crash.
QJsonValue option(const QJsonObject& call, const char* name) {
    return call.value("options").toObject().value(QLatin1String(name)).toObject().value("value");
}

QString fileUri(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    // Waits for the server's reply. The reply is allocated by xcb and must be freed here; it is
    // null on error, which free() accepts.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// What the window manager sends when the user clicks the window's close button.
void askToCloseAsTheWindowManagerDoes(QWindow* window) {
    // The X11 interface exists only on the xcb platform, so callers must check onX11() first.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    // By the window manager protocol, the message type is WM_PROTOCOLS and the first data word
    // names the request, here WM_DELETE_WINDOW, followed by a timestamp.
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is this process. It comes back through Qt's event loop, so it takes effect
    // only once the caller lets that loop run.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Hidden boxes are passed over, since they may remain children of the window. Null is a normal
// result: tests poll until a box appears, or require that there is none.
QMessageBox* shownBox(EditorWindowController& editor) {
    for (QMessageBox* box : editor.window()->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// The title must match the button's text exactly. If none matches, nothing is clicked and only the
// caller's later checks reveal it.
void press(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title)
            button->click();
}

} // namespace

class EditorPortalSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FileChooserPortal> portal;
    int closes = 0;

    // An annotated editor (one highlight) whose file dialogs come from the platform loader.
    std::unique_ptr<EditorWindowController> openEditor() {
        EditorServices services = quietServices();
        services.fileChooser = &PlatformLoader::fileChooser;
        // 200 × 100 pixels at 2 pixels per point, hence the 144 dpi (2 × 72) expected in the saved
        // file.
        auto editor =
            std::make_unique<EditorWindowController>(whiteImage(200, 100), 2, std::move(services));
        closes = 0;
        // The callback only counts. The test keeps ownership, so the editor can still be examined
        // after it has closed.
        editor->onClose = [this](EditorWindowController*) { ++closes; };
        EditState state = editor->canvas()->state();
        // This single item is the baseline: a count of one later on shows that no edit was added
        // or lost.
        state.items.push_back(HighlightAnnotation{QRectF(0, 0, 100, 100)});
        editor->canvas()->setState(state);
        showEditor(*editor);
        return editor;
    }

    // Ctrl+W and a drag on the canvas, as the window system delivers them.
    static void tryToCloseAndEdit(EditorWindowController& editor) {
        // Events sent to the QWindow pass Qt's modality checks as real input does; sent straight
        // to a widget they would get round the block being tested. The handle exists because
        // openEditor() has shown the window.
        QWindow* window = editor.window()->windowHandle();
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        CanvasView* canvas = editor.canvas();
        // The window expects its own coordinates, not the canvas's. The drag runs from x = 120 to
        // 180, clear of the highlight that ends at x = 100.
        const QPoint from = canvas->mapTo(editor.window(), widgetPoint(*canvas, {120, 20}));
        const QPoint to = canvas->mapTo(editor.window(), widgetPoint(*canvas, {180, 80}));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        if (onX11())
            askToCloseAsTheWindowManagerDoes(window);
        // Nothing visible should result, so there is no condition to poll; the wait gives the
        // queued events time to arrive.
        QTest::qWait(300);
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        useSandboxHome(home);
    }

    void init() {
        // Removes the lastSaveDirectory left by an earlier save, which the tests of the first
        // folder and of the refused place need absent.
        settings().clear();
        portal = std::make_unique<FileChooserPortal>();
        QVERIFY2(portal->failure().isEmpty(), qPrintable(portal->failure()));
    }

    void cleanup() { portal.reset(); }

    // The call, the window kept from closing and editing while the dialog is up, and a JPEG
    // chosen in the dialog for a name ending in .png.
    void saveAsJpegThroughTheDesktopDialog() {
        auto editor = openEditor();
        editor->saveImage();
        const QJsonObject call = portal->waitForCall(1);
        QCOMPARE(call.value("method").toString(), QStringLiteral("SaveFile"));
        QCOMPARE(call.value("title").toString(), QStringLiteral("Enregistrer l'image"));
        // The window id is written in base 16 without a prefix: 0x2a00007 becomes "x11:2a00007".
        // Off X11 the parent is an empty string.
        const QString parent =
            onX11() ? QStringLiteral("x11:%1").arg(editor->window()->windowHandle()->winId(), 0, 16)
                    : QString();
        QCOMPARE(call.value("parent_window").toString(), parent);
        QCOMPARE(option(call, "current_name").toString(),
                 editor->defaultName() + QStringLiteral(".png"));
        // The folder travels as a byte array with a closing NUL, not as a string: "/a" arrives as
        // 47, 97, 0. File name bytes need not be valid UTF-8.
        QByteArray folder;
        for (const QJsonValue byte : option(call, "current_folder").toArray())
            folder.append(char(byte.toInt()));
        QCOMPARE(folder, QFile::encodeName(home.filePath(QStringLiteral("Desktop"))).append('\0'));
        // A filter is a name and a list of pairs; 0 in a pair marks a glob pattern, as opposed to
        // a MIME type.
        const QJsonArray png{"PNG", QJsonArray{QJsonArray{0, "*.png"}}};
        const QJsonArray jpeg{"JPEG", QJsonArray{QJsonArray{0, "*.jpg"}, QJsonArray{0, "*.jpeg"}}};
        QCOMPARE(option(call, "filters").toArray(), (QJsonArray{png, jpeg}));
        QCOMPARE(option(call, "current_filter").toArray(), png);
        QCOMPARE(option(call, "modal").toBool(), true);
        // A QFileDialog child would mean that Qt's dialog had been used instead of the portal.
        QVERIFY(!editor->window()->findChild<QFileDialog*>());

        tryToCloseAndEdit(*editor);
        // A second save while the first is pending must not open another dialog, so the call count
        // below stays at 1.
        editor->saveImage();
        QTest::qWait(200);
        QCOMPARE(closes, 0);
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        QCOMPARE(portal->calls().size(), 1);

        QTemporaryDir target;
        // Response 0 means success. The selected filter outranks the typed extension, so shot.png
        // is saved as shot.jpg.
        QVERIFY(portal->answer(0, {fileUri(target.filePath(QStringLiteral("shot.png")))},
                               QStringLiteral("JPEG")));
        QTRY_COMPARE(closes, 1);
        const QString saved = target.filePath(QStringLiteral("shot.jpg"));
        QCOMPARE(identify(saved, "%m %w %h"), QStringLiteral("JPEG 200 100"));
        QCOMPARE(dpi(saved), 144);
        // Rules out both a stray shot.png and any temporary file left beside the result.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"shot.jpg"});
        QCOMPARE(settings().value(QStringLiteral("lastSaveDirectory")).toString(), target.path());
    }

    // The name the file gets from the name and the format left selected in the dialog.
    void formatChosenInTheDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("format");
        // The filter wins over the extension, whose case does not matter: JPG is replaced, not
        // followed by a second extension.
        QTest::newRow("PNG, upper-case JPG") << "photo.JPG"
                                             << "PNG"
                                             << "photo.png"
                                             << "PNG";
        QTest::newRow("JPEG, jpeg kept") << "photo.jpeg"
                                         << "JPEG"
                                         << "photo.jpeg"
                                         << "JPEG";
        // Only the last path component may be searched for an extension; cutting at the dot in
        // "v1.2" would give "v1.jpg".
        QTest::newRow("JPEG, dotted folder") << "v1.2/shot"
                                             << "JPEG"
                                             << "v1.2/shot.jpg"
                                             << "JPEG";
        // With no filter reported, the extension alone decides the format.
        QTest::newRow("no format told") << "photo.jpg"
                                        << ""
                                        << "photo.jpg"
                                        << "JPEG";
    }
    void formatChosenInTheDialog() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QFETCH(QString, format);
        QTemporaryDir target;
        QVERIFY(QDir(target.path()).mkpath(QStringLiteral("v1.2")));
        auto editor = openEditor();
        editor->saveImage();
        QVERIFY(!portal->waitForCall(1).isEmpty());
        QVERIFY(portal->answer(0, {fileUri(target.filePath(name))}, filter));
        QTRY_COMPARE(closes, 1);
        QCOMPARE(identify(target.filePath(saved), "%m"), format);
    }

    // However the dialog ends without a file, the editor stays with its edits and can be used
    // and closed again, once.
    void noFile_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("failed") << "fail";
        QTest::newRow("portal gone") << "portal gone";
        QTest::newRow("back-end gone") << "back-end gone";
    }
    void noFile() {
        QFETCH(QString, end);
        auto editor = openEditor();
        editor->saveImage();
        QVERIFY(!portal->waitForCall(1).isEmpty());
        // Response 1 is a cancel and 2 another failure. The failure still carries a URI, so the
        // later check for x.png proves that the code is obeyed before the list. The last two cases
        // end without any answer.
        if (end == "cancel")
            QVERIFY(portal->answer(1));
        else if (end == "fail")
            QVERIFY(portal->answer(2, {fileUri(home.filePath(QStringLiteral("x.png")))}));
        else if (end == "portal gone")
            portal->stopFrontEnd();
        else
            portal->stopBackEnd();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!shownBox(*editor));
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("x.png"))));
        QTest::keyClick(editor->window()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(closes, 1);
        // Leaves time for a second close to show up, which the polling above would have missed.
        QTest::qWait(100);
        QCOMPARE(closes, 1);
    }

    // A place that is no file of this computer is refused with an alert.
    void networkPlaceRefused() {
        auto editor = openEditor();
        editor->saveImage();
        QVERIFY(!portal->waitForCall(1).isEmpty());
        QVERIFY(portal->answer(0, {QStringLiteral("sftp://serveur/images/shot.png")}, "PNG"));
        QTRY_VERIFY(shownBox(*editor));
        QVERIFY(shownBox(*editor)->informativeText().contains(QStringLiteral("cet ordinateur")));
        QCOMPARE(shownBox(*editor)->windowModality(), Qt::WindowModal);
        shownBox(*editor)->accept();
        QCOMPARE(closes, 0);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        // A refused place must not be remembered as the next starting folder.
        QVERIFY(settings().value(QStringLiteral("lastSaveDirectory")).isNull());
    }

    // The dialog confirmed "shot.png"; the JPEG choice makes it "shot.jpg", which exists: asked
    // first, kept on Annuler, replaced on Remplacer.
    void renamedOntoAnExistingFileAsks() {
        QTemporaryDir target;
        const QString existing = writeTemp(target, "shot.jpg", "old bytes");
        auto editor = openEditor();
        // The attempt number is also the number of calls to wait for, since declining the
        // replacement leaves the editor open for a second save.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            editor->saveImage();
            QVERIFY(!portal->waitForCall(attempt).isEmpty());
            QVERIFY(portal->answer(0, {fileUri(target.filePath(QStringLiteral("shot.png")))},
                                   QStringLiteral("JPEG")));
            QTRY_VERIFY(shownBox(*editor));
            QVERIFY(shownBox(*editor)->informativeText().contains(QStringLiteral("« shot.jpg »")));
            QCOMPARE(shownBox(*editor)->windowModality(), Qt::WindowModal);
            press(shownBox(*editor),
                  attempt == 1 ? QStringLiteral("Annuler") : QStringLiteral("Remplacer"));
            if (attempt == 1) {
                QTest::qWait(100);
                QCOMPARE(closes, 0);
                QFile file(existing);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), QByteArray("old bytes"));
            }
        }
        QTRY_COMPARE(closes, 1);
        QCOMPARE(identify(existing, "%m %w %h"), QStringLiteral("JPEG 200 100"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"shot.jpg"});
    }

    // An editor closed by the app while its dialog is up closes the dialog too; the dialog's
    // late answer finds nothing to do.
    void editorGoneWhileTheDialogIsUp() {
        auto editor = openEditor();
        editor->saveImage();
        QVERIFY(!portal->waitForCall(1).isEmpty());
        editor.reset();
        // The record is fetched afresh on each poll, because the portal marks the call closed only
        // after the editor has been destroyed.
        QTRY_VERIFY(portal->calls().at(0).toObject().value("closed").toBool());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(EditorPortalSaveTest)
#include "EditorPortalSaveTest.moc"
