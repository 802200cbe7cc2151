// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The one alert text for the files of a request that gave no image: the fixed first line, then a
// line per file that names it and tells why.
#include "app/LoadFailure.h"

#include <QDir>
#include <QTest>

namespace {

// Has no line break at its end: each file's line brings its own in front, so the whole text ends
// without one.
const QString first = QStringLiteral("Impossible de lire l'image.");

// The line of one file, as the alert writes it: « name » : reason.
QString line(const QString& name, const QString& reason) {
    // The spaces inside the quotation marks and before the colon are no-break spaces (U+00A0).
    // Ordinary spaces look the same in a failure report but do not compare equal.
    return QStringLiteral("\n«\u00a0") + name + QStringLiteral("\u00a0»\u00a0: ") + reason + u'.';
}

using Failures = std::vector<LoadFailure>;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds the alias.
Q_DECLARE_METATYPE(Failures)

class LoadFailureTest : public QObject {
    Q_OBJECT

private slots:
    void message_data() {
        QTest::addColumn<Failures>("failures");
        QTest::addColumn<QString>("message");
        // Read at run time, so the rows that expect ~ hold for whichever user runs the test.
        const QString home = QDir::homePath();
        const QString notImage = QStringLiteral("ce n'est pas une image");
        const QString missing = QStringLiteral("fichier ou dossier introuvable");
        const QString denied = QStringLiteral("accès refusé");
        const QString tooLarge = QStringLiteral("fichier trop grand");

        QTest::newRow("one file") << Failures{{"/tmp/a/notes.txt", notImage}}
                                  << first + line("notes.txt", notImage);
        QTest::newRow("each reason, in the request's order")
            << Failures{{"/tmp/a/notes.txt", notImage},
                        {"/tmp/a/missing.png", missing},
                        {"/tmp/b/locked.png", denied},
                        {"/tmp/b/huge.png", tooLarge}}
            << first + line("notes.txt", notImage) + line("missing.png", missing) +
                   line("locked.png", denied) + line("huge.png", tooLarge);
        // Only the two files called shot.png are written with their paths. notes.txt is in the
        // home folder too, but its name is unique in the request and stays bare.
        QTest::newRow("the same name in two folders: the paths, the home folder as ~")
            << Failures{{home + "/Images/shot.png", missing},
                        {"/srv/shared/shot.png", denied},
                        {home + "/notes.txt", notImage}}
            << first + line("~/Images/shot.png", missing) + line("/srv/shared/shot.png", denied) +
                   line("notes.txt", notImage);
        // The repeat must not count as a name clash either, or the line would show the path
        // instead of gone.png.
        QTest::newRow("the same file twice: one line")
            << Failures{{"/tmp/a/gone.png", missing}, {"/tmp/a/gone.png", missing}}
            << first + line("gone.png", missing);
        // The line break is replaced by U+FFFD; kept as it is, it would look like the start of
        // another file's line.
        QTest::newRow("a line break in a name stays inside its line")
            << Failures{{"/tmp/a/two\nlines.png", notImage}}
            << first + line(QStringLiteral("two\uFFFDlines.png"), notImage);
        // Nothing follows the last slash of "/", so the file name is empty and the path stands in
        // for it.
        QTest::newRow("no name at all: the path")
            << Failures{{"/", QStringLiteral("ce n'est pas un fichier ordinaire")}}
            << first + line("/", QStringLiteral("ce n'est pas un fichier ordinaire"));
    }
    void message() {
        QFETCH(Failures, failures);
        // This local hides the slot of the same name; its name has to match the column's.
        QFETCH(QString, message);
        QCOMPARE(loadFailureMessage(failures), message);
    }
};

QTEST_GUILESS_MAIN(LoadFailureTest)
#include "LoadFailureTest.moc"
