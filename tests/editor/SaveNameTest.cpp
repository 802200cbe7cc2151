// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The name rule of the save dialogs: only the last path component's extension changes, hidden
// names have none, and a name without a file part is left alone.
#include "editor/SaveName.h"

#include <QTest>

// Feeds typed names and paths to the three name functions and compares the results with fixed
// tables. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name
// without the suffix once per row, fetching columns by their names, so a renamed column has to
// change in both. The slots share no state and touch no files: the paths in the rows are plain
// strings and need not exist.
class SaveNameTest : public QObject {
    Q_OBJECT

private slots:
    // What choosing each format in the widget dialog makes of a typed name.
    void withExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("asJpeg");
        QTest::addColumn<QString>("asPng");
        // The dots inside the time are part of the name; only the one before "png" separates an
        // extension, so "14.07.09" has to survive whole.
        QTest::newRow("default name") << "Capture 2024-03-05 à 14.07.09.png"
                                      << "Capture 2024-03-05 à 14.07.09.jpg"
                                      << "Capture 2024-03-05 à 14.07.09.png";
        QTest::newRow("no extension") << "photo"
                                      << "photo.jpg"
                                      << "photo.png";
        QTest::newRow("only the last extension") << "a.b.png"
                                                 << "a.b.jpg"
                                                 << "a.b.png";
        // The old extension is replaced even when it already means JPEG, so "JPG" comes out as
        // "jpg". nameForFormat differs here and keeps it.
        QTest::newRow("upper case") << "photo.JPG"
                                    << "photo.jpg"
                                    << "photo.png";
        // The last dot of the string belongs to the folder. Cutting there would give "v1.jpg", so
        // the search must not reach past the last slash.
        QTest::newRow("dot in a folder") << "v1.2/shot"
                                         << "v1.2/shot.jpg"
                                         << "v1.2/shot.png";
        QTest::newRow("dots in folder and name") << "v1.2/a.b.jpeg"
                                                 << "v1.2/a.b.jpg"
                                                 << "v1.2/a.b.png";
        QTest::newRow("whole path") << "/home/moi/v1.2/shot"
                                    << "/home/moi/v1.2/shot.jpg"
                                    << "/home/moi/v1.2/shot.png";
        // A leading dot marks a hidden name and starts no extension: the new one is appended,
        // where replacing would leave just ".jpg".
        QTest::newRow("hidden name") << ".config"
                                     << ".config.jpg"
                                     << ".config.png";
        QTest::newRow("hidden name with extension") << ".shot.png"
                                                    << ".shot.jpg"
                                                    << ".shot.png";
        // The second dot still belongs to the leading run, so "..shot" has no extension; cutting
        // at its last dot would give "..jpg".
        QTest::newRow("two leading dots") << "..shot"
                                          << "..shot.jpg"
                                          << "..shot.png";
        QTest::newRow("hidden in a dotted folder") << "d.x/.shot"
                                                   << "d.x/.shot.jpg"
                                                   << "d.x/.shot.png";
        // An empty extension counts as one to replace, so the result has one dot and not
        // "shot..jpg".
        QTest::newRow("trailing dot") << "shot."
                                      << "shot.jpg"
                                      << "shot.png";
        // Nothing follows the last slash, so there is no name to extend; appending would make a
        // hidden file "dir.x/.jpg".
        QTest::newRow("folder only") << "dir.x/"
                                     << "dir.x/"
                                     << "dir.x/";
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        // ".." and "." name folders although they look like hidden file names, so the rule for
        // leading dots must not turn them into "...jpg" or "..jpg".
        QTest::newRow("parent folder") << "d.x/.."
                                       << "d.x/.."
                                       << "d.x/..";
        QTest::newRow("current folder") << "."
                                        << "."
                                        << ".";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void withExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, asJpeg);
        QFETCH(QString, asPng);
        // The leading :: is needed: inside the class the plain name finds the test slot, which
        // takes no arguments.
        QCOMPARE(::withExtension(typed, QStringLiteral("jpg")), asJpeg);
        QCOMPARE(::withExtension(typed, QStringLiteral("png")), asPng);
    }

    void extensionOf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "a.png"
                               << "png";
        // The extension comes back in the case it was typed, so a caller comparing it with a
        // format has to ignore case itself.
        QTest::newRow("last only") << "a.tar.GZ"
                                   << "GZ";
        // QString compares null and empty as equal, so these rows accept either as "no extension".
        QTest::newRow("none") << "shot" << QString();
        QTest::newRow("dotted folder") << "v1.2/shot" << QString();
        QTest::newRow("hidden") << ".jpg" << QString();
        QTest::newRow("hidden with extension") << ".a.jpg"
                                               << "jpg";
        QTest::newRow("folder only") << "a.png/" << QString();
    }
    void extensionOf() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(::extensionOf(name), extension);
    }

    // What a format chosen in the desktop's dialog makes of the path it answers with: a name
    // that already names the format stays as it is.
    void nameForFormat_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("asJpeg");
        QTest::addColumn<QString>("asPng");
        QTest::newRow("png name") << "/d/shot.png"
                                  << "/d/shot.jpg"
                                  << "/d/shot.png";
        QTest::newRow("jpg name") << "/d/shot.jpg"
                                  << "/d/shot.jpg"
                                  << "/d/shot.png";
        // "jpeg" already names the format, so asking for JPEG leaves the path alone; withExtension
        // would have made it "jpg".
        QTest::newRow("jpeg kept") << "/d/shot.jpeg"
                                   << "/d/shot.jpeg"
                                   << "/d/shot.png";
        QTest::newRow("upper case kept") << "/d/photo.JPG"
                                         << "/d/photo.JPG"
                                         << "/d/photo.png";
        // Each row is checked for both formats: the PNG spelling is kept in one column and gives
        // way to a lower-case "jpg" in the other.
        QTest::newRow("upper-case PNG kept") << "/d/photo.PNG"
                                             << "/d/photo.jpg"
                                             << "/d/photo.PNG";
        QTest::newRow("no extension") << "/d/shot"
                                      << "/d/shot.jpg"
                                      << "/d/shot.png";
        QTest::newRow("dotted folder") << "/v1.2/shot"
                                       << "/v1.2/shot.jpg"
                                       << "/v1.2/shot.png";
        // An extension of neither format is replaced, not kept in front as in "shot.gif.jpg".
        QTest::newRow("other extension") << "/d/shot.gif"
                                         << "/d/shot.jpg"
                                         << "/d/shot.png";
        QTest::newRow("hidden") << "/d/.config"
                                << "/d/.config.jpg"
                                << "/d/.config.png";
    }
    void nameForFormat() {
        QFETCH(QString, path);
        QFETCH(QString, asJpeg);
        QFETCH(QString, asPng);
        QCOMPARE(::nameForFormat(path, ImageEncoder::ImageType::jpeg), asJpeg);
        QCOMPARE(::nameForFormat(path, ImageEncoder::ImageType::png), asPng);
    }
};

// Only strings are handled, so the guiless main is enough and the test runs without a display.
QTEST_GUILESS_MAIN(SaveNameTest)
#include "SaveNameTest.moc"
