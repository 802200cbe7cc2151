// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Copy and save from the editor, with the files and clipboard contents checked by outside
// readers where it matters, and the failures that must leave the editor and its edits in place.
#include "ActAsUser.h"
#include "ExportTestSupport.h"
#include "ScratchMount.h"
#include "editor/EditorWindow.h"
#include "editor/FormatHandler.h"
#include "editor/ImageExport.h"
#include "editor/SavedFile.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QFileDialog* openSaveDialog(EditorWindowController& editor) {
    editor.saveImage();
    auto* dialog = editor.window()->findChild<QFileDialog*>();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

QString nameField(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

// Types a name into the dialog's name field, as the user does.
void typeName(QFileDialog* dialog, const QString& name) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

// A folder anyone may write in, for the cases run as nobody.
void openToAll(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), 0777);
}

// Answers the next question box (the overwrite confirmation) with Yes.
void confirmNextQuestion() {
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
    });
}

QMessageBox* shownAlert(EditorWindowController& editor) {
    for (QMessageBox* box : editor.window()->findChildren<QMessageBox*>())
        if (box->isVisible() && box->text() == QStringLiteral("Pixelmarque"))
            return box;
    return nullptr;
}

} // namespace

class EditorExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        useSandboxHome(home);
    }

    void copyPutsPngThenTiff() {
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        // When the window closes, measured from the copy: the checks below start outside
        // readers, which may take longer than the delay on a busy machine.
        QElapsedTimer sinceCopy;
        qint64 closedAfter = -1;
        editor->onClose = [&](EditorWindowController*) {
            ++closes;
            closedAfter = sinceCopy.elapsed();
        };
        sinceCopy.start();
        editor->copyImage();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->formats(),
                 (QStringList{QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
        QTemporaryDir dir;
        const QString png = writeTemp(dir, "copy.png", data->data(QStringLiteral("image/png")));
        QCOMPARE(identify(png, "%m %w %h"), QStringLiteral("PNG 200 100"));
        QCOMPARE(dpi(png), 144);
        // The highlight tints the left half yellow; the right half stays white.
        const QImage pixels(png);
        QVERIFY(pixels.pixelColor(50, 50).blue() < 100);
        QCOMPARE(pixels.pixelColor(150, 50), QColor(Qt::white));
        // The TIFF is the same bitmap, sized 100 × 50 points through its resolution.
        const QString tiff = writeTemp(dir, "copy.tiff", data->data(QStringLiteral("image/tiff")));
        QCOMPARE(identify(tiff, "%m %w %h"), QStringLiteral("TIFF 200 100"));
        QCOMPARE(dpi(tiff), 144);

        auto* button = editor->window()->findChild<QPushButton*>(QStringLiteral("copyButton"));
        QCOMPARE(button->text(), QStringLiteral("Copié \u2713"));
        QCOMPARE(button->accessibleDescription(), QStringLiteral("Copié"));
        // One check mark: the title's, with no check-mark symbol beside it.
        QVERIFY(button->icon().isNull());
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 15000);
        QVERIFY2(closedAfter >= 540, qPrintable(QString::number(closedAfter)));
    }

    void copyCommitsTypedLabelAndPlaysSound() {
        auto sound = std::make_shared<CountingSound>();
        auto editor = newEditor(400, 200, 1, {sound, std::make_shared<NullShareServices>()});
        showEditor(*editor);
        editor->select(Tool::text);
        QTest::mouseClick(editor->canvas(), Qt::LeftButton, {},
                          widgetPoint(*editor->canvas(), QPointF(50, 100)));
        auto* field = editor->canvas()->findChild<QLineEdit*>();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Ici"));
        editor->copyImage();
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        const QImage copied = QImage::fromData(
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")));
        QCOMPARE(copied.size(), QSize(400, 200));
        QVERIFY(copied.convertToFormat(QImage::Format_RGB32) !=
                whiteImage(400, 200)->convertToFormat(QImage::Format_RGB32));
        QCOMPARE(sound->played, 1);
    }

    void saveThroughDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << QStringLiteral("photo.png") << QStringLiteral("PNG");
        QTest::newRow("upper-case JPG") << QStringLiteral("photo.JPG") << QStringLiteral("JPEG");
        QTest::newRow("jpeg") << QStringLiteral("photo.jpeg") << QStringLiteral("JPEG");
        QTest::newRow("no extension") << QStringLiteral("photo") << QStringLiteral("PNG");
    }
    void saveThroughDialog() {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque")).clear();
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        QFileDialog* dialog = openSaveDialog(*editor);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(home.filePath(QStringLiteral("Desktop"))).canonicalPath());
        QCOMPARE(nameField(dialog), editor->defaultName() + QStringLiteral(".png"));
        QTemporaryDir target;
        const QString path = target.filePath(name);
        dialog->setDirectory(target.path());
        typeName(dialog, name);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it; the override runs
        QCOMPARE(identify(path, "%m %w %h"), format + QStringLiteral(" 200 100"));
        QCOMPARE(dpi(path), 144);
        QTRY_COMPARE(closes, 1);
        QCOMPARE(QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"))
                     .value(QStringLiteral("lastSaveDirectory"))
                     .toString(),
                 QFileInfo(path).absolutePath());

        // The next dialog, in another editor, starts in that folder.
        int otherCloses = 0;
        auto other = annotatedEditor(&otherCloses);
        QFileDialog* next = openSaveDialog(*other);
        QVERIFY(next);
        QCOMPARE(QDir(next->directory()).canonicalPath(), QDir(target.path()).canonicalPath());
        next->reject();
        QCOMPARE(otherCloses, 0);
    }

    void formatChoiceRewritesTheName() {
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        QFileDialog* dialog = openSaveDialog(*editor);
        QVERIFY(dialog);
        const QString base = editor->defaultName();
        dialog->selectNameFilter(FormatHandler::jpegFilter);
        emit dialog->filterSelected(FormatHandler::jpegFilter);
        QCOMPARE(nameField(dialog), base + QStringLiteral(".jpg"));
        dialog->selectNameFilter(FormatHandler::pngFilter);
        emit dialog->filterSelected(FormatHandler::pngFilter);
        QCOMPARE(nameField(dialog), base + QStringLiteral(".png"));
        typeName(dialog, QStringLiteral("sans extension"));
        emit dialog->filterSelected(FormatHandler::jpegFilter);
        QCOMPARE(nameField(dialog), QStringLiteral("sans extension.jpg"));
        typeName(dialog, QStringLiteral("a.b.png"));
        emit dialog->filterSelected(FormatHandler::jpegFilter);
        QCOMPARE(nameField(dialog), QStringLiteral("a.b.jpg"));
        // A dot in a typed folder is no extension.
        typeName(dialog, QStringLiteral("v1.2/shot"));
        emit dialog->filterSelected(FormatHandler::jpegFilter);
        QCOMPARE(nameField(dialog), QStringLiteral("v1.2/shot.jpg"));
        dialog->reject();
        QCOMPARE(closes, 0);
    }

    // A last save folder that has gone, then a home without a desktop folder: the dialog opens
    // on a folder that exists, never on the working folder.
    void dialogStartsInAFolderThatExists() {
        QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"))
            .setValue(QStringLiteral("lastSaveDirectory"), home.filePath(QStringLiteral("gone")));
        QTemporaryDir working;
        QVERIFY(QDir::setCurrent(working.path()));
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        const QString desktop = home.filePath(QStringLiteral("Desktop"));
        for (const QString& expected : {desktop, home.path()}) {
            QFileDialog* dialog = openSaveDialog(*editor);
            QVERIFY(dialog);
            QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
            dialog->reject();
            QTRY_VERIFY(!editor->window()->findChild<QFileDialog*>());
            QVERIFY(QDir(desktop).removeRecursively());
        }
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
    }

    // A write-protected file stays as it was; the editor stays open with its edits.
    void saveOverWriteProtectedFile() {
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        QTemporaryDir target;
        const QString path = writeTemp(target, "protected.png", "old bytes");
        QFile::setPermissions(path, QFile::ReadOwner);
        QFileDialog* dialog = openSaveDialog(*editor);
        QVERIFY(dialog);
        dialog->setDirectory(target.path());
        typeName(dialog, QStringLiteral("protected.png"));
        openToAll(target.path());
        {
            ActAsUser user;
            confirmNextQuestion();
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it; the override runs
            QTRY_VERIFY(shownAlert(*editor));
        }
        QCOMPARE(shownAlert(*editor)->windowModality(), Qt::WindowModal);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old bytes"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("protected.png")});
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(closes, 0);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
    }

    // Whatever makes the write fail, on a real file system of each kind: the file saved over
    // keeps its bytes, no new file is left, the editor stays open with its edits, and the alert
    // says why in French.
    void saveFailuresKeepTheOldFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full"
                                   << "plus de place sur le disque";
        QTest::newRow("read-only file system") << "read-only"
                                               << "disque en lecture seule";
        QTest::newRow("another user's link in a shared folder")
            << "foreign link"
            << "appartient à un autre utilisateur";
    }
    void saveFailuresKeepTheOldFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The test machines run the suite as root; anywhere else this says why it cannot work.
        QVERIFY2(::geteuid() == 0,
                 "mounting a file system and planting another user's link need root");
        QTemporaryDir scratch;
        std::unique_ptr<ScratchMount> mount;
        QString folder = scratch.path();
        QString old = writeTemp(scratch, "old.png", "old bytes");
        if (kind == "full") {
            mount = ScratchMount::tmpfs(64 * 1024);
            QVERIFY(mount);
            folder = mount->path();
            old = folder + "/old.png";
            QFile::copy(scratch.filePath("old.png"), old);
            QVERIFY(mount->fill());
        } else if (kind == "read-only") {
            mount = ScratchMount::readOnlyView(scratch.path());
            QVERIFY(mount);
            folder = mount->path();
        } else {
            folder = scratch.filePath("shared");
            QVERIFY(QDir().mkdir(folder));
            openToAll(scratch.path());
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            QProcess ln;
            ln.start("runuser", {"-u", "nobody", "--", "ln", "-s", old, folder + "/old.png"});
            QVERIFY(ln.waitForFinished() && ln.exitCode() == 0);
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);

        int closes = 0;
        auto editor = annotatedEditor(&closes);
        QFileDialog* dialog = openSaveDialog(*editor);
        QVERIFY(dialog);
        dialog->setDirectory(folder);
        typeName(dialog, QStringLiteral("old.png"));
        confirmNextQuestion();
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it; the override runs
        QTRY_VERIFY(shownAlert(*editor));

        const QString said = shownAlert(*editor)->informativeText();
        QVERIFY2(said.contains(reason), qPrintable(said));
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old bytes"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
                 before);
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(closes, 0);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
    }

    void saveIntoVanishedFolder() {
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("gone"));
        QDir().mkpath(folder);
        QFileDialog* dialog = openSaveDialog(*editor);
        QVERIFY(dialog);
        dialog->setDirectory(folder);
        typeName(dialog, QStringLiteral("image.png"));
        QVERIFY(QDir(folder).removeRecursively());
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it; the override runs
        QTRY_VERIFY(shownAlert(*editor));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(closes, 0);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
    }

    // When flattening fails the bare image must not leave as if it were the edited one: a blur
    // that vanished would show what it hid. The user is told and the editor stays.
    void flatteningFailureIsNotExported_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("copy") << 0;
        QTest::newRow("save") << 1;
        QTest::newRow("share") << 2;
    }
    void flatteningFailureIsNotExported() {
        QFETCH(int, operation);
        int closes = 0;
        auto editor = newEditor(200, 100);
        editor->onClose = [&](EditorWindowController*) { ++closes; };
        // A base no bitmap can be made from: the renderer falls back to it.
        editor->canvas()->setState(
            {makeImageRef(QImage()), {BlurAnnotation{QRectF(0, 0, 50, 50)}}});
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        if (operation == 0)
            editor->copyImage();
        else if (operation == 1)
            editor->saveImage();
        else
            editor->shareImage();
        QVERIFY(shownAlert(*editor));
        QCOMPARE(shownAlert(*editor)->windowModality(), Qt::WindowModal);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
        QVERIFY(!editor->window()->findChild<QFileDialog*>());
        QVERIFY(!editor->window()->findChild<QMenu*>());
        QTest::qWait(operation == 0 ? 700 : 0);
        QCOMPARE(closes, 0);
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
    }

    void atomicWriteReplacesWhole() {
        QTemporaryDir dir;
        const QString path = writeTemp(dir, "a.png", QByteArray(100000, 'x'));
        QVERIFY(!writeSavedFile(path, "new"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.png")});
        // Into a folder that cannot be written: an error, and nothing left behind.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
        {
            ActAsUser user;
            QVERIFY(writeSavedFile(dir.filePath(QStringLiteral("b.png")), "b").has_value());
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.png")});
    }
};

QTEST_MAIN(EditorExportTest)
#include "EditorExportTest.moc"
