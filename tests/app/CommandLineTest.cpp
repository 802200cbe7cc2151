// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/CommandLine.h"

#include "CraftedImages.h"
#include "TestFiles.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Pins down how an argument list becomes either a request or an exit, and how the named image
// files are then sorted into readable ones and error lines. Parsing is tested as text against a
// fixed folder, so its paths need not exist, whereas the file checks run on real entries in a
// temporary directory. Table-driven tests take their rows from the matching _data slot. Two build
// macros, PM_README and PIXELMARQUE_VERSION, feed the help and version tests.
Q_DECLARE_METATYPE(AppRequest)

namespace {

// Stands in for the current directory: relative arguments are expected to come back as absolute
// paths below it.
const QString kHome = QStringLiteral("/home/ana/Images");

AppRequest captureOf(CaptureKind kind) {
    return {AppRequest::Action::capture, kind, {}};
}

// The capture kind is only filler here, since requests() compares it for capture actions alone.
AppRequest openFiles(const QStringList& files) {
    return {AppRequest::Action::open, CaptureKind::area, files};
}

// The header announces the given size but no pixel rows follow, so a huge picture costs a few
// bytes on disk. It only passes for an image where the reader stops at the header.
QByteArray pngHeaderOnly(QSize size) {
    crafted::Png recipe;
    recipe.size = size;
    recipe.colourType = 0; // grey, one bit per pixel
    recipe.depth = 1;
    recipe.row = QByteArray(1, '\0');
    recipe.rowsStored = 0;
    return crafted::png(recipe);
}

} // namespace

// Qt Test runs each private slot as a test, except the _data ones, which it calls first to fill
// the table. A failing QVERIFY or QCOMPARE returns from the slot, so later lines can rely on what
// was checked above them.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<AppRequest>("expected");
        // No arguments at all must equal a default-constructed request, so changing the defaults
        // of AppRequest changes what this row demands.
        QTest::newRow("nothing starts") << QStringList{} << AppRequest{};
        QTest::newRow("the session's start")
            << QStringList{"--autostart"}
            << AppRequest{AppRequest::Action::login, CaptureKind::area, {}};
        QTest::newRow("capture area")
            << QStringList{"capture", "area"} << captureOf(CaptureKind::area);
        QTest::newRow("capture window")
            << QStringList{"capture", "window"} << captureOf(CaptureKind::window);
        QTest::newRow("capture screen")
            << QStringList{"capture", "screen"} << captureOf(CaptureKind::fullScreen);
        QTest::newRow("capture delayed")
            << QStringList{"capture", "delayed"} << captureOf(CaptureKind::delayed);
        QTest::newRow("open alone shows the dialog") << QStringList{"open"} << openFiles({});
        // Dots are resolved too: from /home/ana/Images, "../x/../c.jpg" goes up to /home/ana, into
        // x and back out, giving /home/ana/c.jpg. An absolute path ignores the base folder.
        QTest::newRow("open: relative, dotted and absolute paths")
            << QStringList{"open", "a.png", "./b c.png", "../x/../c.jpg", "/tmp/d.png"}
            << openFiles({kHome + "/a.png", kHome + "/b c.png", "/home/ana/c.jpg", "/tmp/d.png"});
        QTest::newRow("open keeps order and repeats")
            << QStringList{"open", "b.png", "a.png", "b.png"}
            << openFiles({kHome + "/b.png", kHome + "/a.png", kHome + "/b.png"});
        // Even --help loses its meaning after the separator, although elsewhere it wins over other
        // words.
        QTest::newRow("after --, a dash starts a file name")
            << QStringList{"open", "--", "-x.png", "--help"}
            << openFiles({kHome + "/-x.png", kHome + "/--help"});
        QTest::newRow("a lone dash is a file name")
            << QStringList{"open", "-"} << openFiles({kHome + "/-"});
    }
    void requests() {
        QFETCH(QStringList, arguments);
        QFETCH(AppRequest, expected);
        const CommandLineResult result = parseCommandLine(arguments, kHome);
        // Reporting the parser's own message and returning here keeps the std::get below from
        // throwing on the wrong alternative.
        if (const auto* done = std::get_if<CommandLineExit>(&result))
            QFAIL(qPrintable(done->err));
        const AppRequest request = std::get<AppRequest>(result);
        QCOMPARE(request.action, expected.action);
        QCOMPARE(request.files, expected.files);
        if (expected.action == AppRequest::Action::capture)
            QCOMPARE(request.capture, expected.capture);
    }

    // Each usage error is one line naming what is wrong, then a hint towards --help; status 2.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        // A fragment the first error line must contain: usually the offending word in guillemets,
        // otherwise a word from the explanation.
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "« frobnicate »";
        QTest::newRow("start is not a command") << QStringList{"start"} << "« start »";
        QTest::newRow("--autostart with a command")
            << QStringList{"--autostart", "capture", "area"} << "--autostart";
        // Without a preceding "--", a leading dash still means an option after open, so this is
        // not taken as a file called --autostart.
        QTest::newRow("--autostart after a command")
            << QStringList{"open", "--autostart"} << "--autostart";
        QTest::newRow("a command is one word") << QStringList{"Open", "a.png"} << "« Open »";
        QTest::newRow("unknown long option") << QStringList{"--verbose"} << "« --verbose »";
        QTest::newRow("unknown short option") << QStringList{"-v"} << "« -v »";
        QTest::newRow("option after the command") << QStringList{"open", "-x.png"} << "« -x.png »";
        // No wrong word exists to quote, so the message is expected to offer the accepted ones, of
        // which "area" is one.
        QTest::newRow("capture without its word") << QStringList{"capture"} << "area";
        // The word for CaptureKind::fullScreen is "screen"; the enumerator's name is not accepted.
        QTest::newRow("wrong capture word")
            << QStringList{"capture", "fullscreen"} << "« fullscreen »";
        QTest::newRow("capture words are lower case")
            << QStringList{"capture", "Area"} << "« Area »";
        QTest::newRow("extra word after capture")
            << QStringList{"capture", "area", "now"} << "« now »";
        // One bad name refuses the whole command, even with a valid a.png before it.
        QTest::newRow("empty file name") << QStringList{"open", "a.png", ""} << "vide";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const CommandLineResult result = parseCommandLine(arguments, kHome);
        const auto* done = std::get_if<CommandLineExit>(&result);
        QVERIFY(done);
        QCOMPARE(done->status, 2);
        QVERIFY(done->out.isEmpty());
        const QStringList lines = done->err.split(u'\n');
        // Splitting "a\nb\n" gives "a", "b" and an empty last piece, hence three. The check also
        // guards the indexing below.
        QCOMPARE(lines.size(), 3); // two lines, each ending in a newline
        QVERIFY2(lines[0].startsWith("pixelmarque : ") && lines[0].contains(named),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("« pixelmarque --help »"), qPrintable(lines[1]));
    }

    void helpListsEveryCommand_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        // Help is given even though "--help" sits where the capture word belongs and "nope" would
        // be an error.
        QTest::newRow("wins over a later bad word") << QStringList{"capture", "--help", "nope"};
    }
    void helpListsEveryCommand() {
        QFETCH(QStringList, arguments);
        const CommandLineResult result = parseCommandLine(arguments, kHome);
        const auto& done = std::get<CommandLineExit>(result);
        QCOMPARE(done.status, 0);
        QVERIFY(done.err.isEmpty());
        QVERIFY(done.out.startsWith("Utilisation : pixelmarque"));
        for (const char* entry :
             {"capture area", "capture window", "capture screen", "capture delayed",
              "open [FICHIER...]", "-h, --help", "--version", "(aucune)"})
            QVERIFY2(done.out.contains(QLatin1String(entry)), entry);
    }

    // The sway lines of the help are the README's, which a test loads into a real sway.
    void helpGivesTheReadmeSwayLines() {
        QFile readme(QStringLiteral(PM_README));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype begin = text.indexOf(QLatin1String("```sway\n"));
        // Searching from begin + 7, just past "```sway", keeps the opening fence from being found
        // as the closing one.
        const qsizetype end = text.indexOf(QLatin1String("```"), begin + 7);
        QVERIFY(begin >= 0 && end > begin);
        const QStringList lines =
            text.mid(begin + 8, end - begin - 8).split(u'\n', Qt::SkipEmptyParts);
        // Without a fixed count, an emptied block would let the loop below pass without comparing
        // anything.
        QCOMPARE(lines.size(), 3);
        const auto& done = std::get<CommandLineExit>(parseCommandLine({"--help"}, kHome));
        // The newlines on both sides force a whole-line match, indented by two spaces, so a longer
        // help line that merely contains the README's does not count.
        for (const QString& line : lines)
            QVERIFY2(done.out.contains(QStringLiteral("\n  ") + line + u'\n'), qPrintable(line));
    }

    void version() {
        const CommandLineResult result = parseCommandLine({"--version"}, kHome);
        const auto& done = std::get<CommandLineExit>(result);
        // The extra parentheses keep the commas inside the braces from being read as macro
        // argument separators.
        QCOMPARE(done, (CommandLineExit{0, "pixelmarque " PIXELMARQUE_VERSION "\n", {}}));
        // The comparison above would accept whatever the macro holds; this one requires three
        // dotted numbers, such as 1.2.3.
        QVERIFY(
            QRegularExpression("^pixelmarque \\d+\\.\\d+\\.\\d+\n$").match(done.out).hasMatch());
    }

    // The launching process looks at each file cheaply; the failing ones get one line each, in
    // order, and the others go on.
    void checkFiles() {
        QTemporaryDir dir;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString png = dir.filePath("good.png");
        const QString jpeg = dir.filePath("good.jpg");
        QVERIFY(image.save(png) && image.save(jpeg));
        // Judged by content, whatever the name says.
        const QString misnamed = writeFile(dir, "photo.txt", crafted::written(image, "png"));
        // At the loader's bound, never decoded here: only the header is read.
        const QString largest = writeFile(dir, "largest.png", pngHeaderOnly({16384, 16384}));
        const QString bomb = writeFile(dir, "bomb.png", pngHeaderOnly({100000, 100000}));
        // Shows that the bound applies to each side, not to the pixel count: 65536 x 1 is refused,
        // while 16384 x 16384, with 4096 times as many pixels, is accepted.
        const QString wide = writeFile(dir, "wide.png", pngHeaderOnly({65536, 1}));
        const QString empty = writeFile(dir, "empty.png", {});
        const QString text = writeFile(dir, "notes.png", "not an image at all\n");
        const QString folder = dir.filePath("folder.png");
        QVERIFY(QDir().mkdir(folder));
        const QString fifo = dir.filePath("pipe.png");
        // Opening a pipe for reading normally blocks until a writer appears, so a check that
        // opened it could hang; its kind has to be found out beforehand.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); // never opened
        // A link to a good image counts as readable and is reported under its own path, not its
        // target's.
        const QString linked = dir.filePath("link.png");
        QVERIFY(QFile::link(png, linked));
        const QString missing = dir.filePath("missing.png");
        // An empty path means the helper could not write the file, which would otherwise look like
        // a wrong verdict from the code under test.
        QVERIFY(!misnamed.isEmpty() && !largest.isEmpty() && !bomb.isEmpty() && !wide.isEmpty() &&
                !empty.isEmpty() && !text.isEmpty());

        // Good and bad paths are interleaved so that both result lists prove they keep the order
        // of the arguments.
        const CheckedFiles checked = checkImageFiles(
            {missing, png, bomb, jpeg, empty, misnamed, text, folder, largest, fifo, wide, linked});
        QCOMPARE(checked.readable, (QStringList{png, jpeg, misnamed, largest, linked}));
        const QString notAnImage = "ce n'est pas une image";
        const QString notAFile = "ce n'est pas un fichier ordinaire";
        const QString tooLarge = "image trop grande";
        const std::pair<QString, QString> refused[] = {
            {missing, "fichier ou dossier introuvable"},
            {bomb, tooLarge},
            {empty, notAnImage},
            {text, notAnImage},
            {folder, notAFile},
            {fifo, notAFile},
            {wide, tooLarge},
        };
        QString expected;
        for (const auto& [path, reason] : refused)
            expected +=
                "pixelmarque : impossible de lire l'image « " + path + " » : " + reason + '\n';
        // Comparing the whole text also catches an extra line, a missing one or a changed order.
        QCOMPARE(checked.errors, expected);
    }

    // With nothing refused, the error text must be empty, and a path given twice must come back
    // twice.
    void checkFilesAllGood() {
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QString bmp = dir.filePath("a.bmp");
        QVERIFY(image.save(bmp));
        const CheckedFiles checked = checkImageFiles({bmp, bmp});
        QCOMPARE(checked.readable, (QStringList{bmp, bmp}));
        QVERIFY(checked.errors.isEmpty());
    }
};

// Runs on a core application without a GUI, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
