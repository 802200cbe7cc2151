// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureOptions.h"

#include <QTest>

// Expected outcome of one command line, written compactly: the flags that must be set
// ("i", "W", "x", "m" in any order), the delay and the path.
struct Expected {
    // A letter left out is checked as well: "ix" also demands that windowMode and mainScreenOnly
    // come out false.
    QString flags;
    double delay = 0;
    QString path;
};
// Lets QTest keep an Expected in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(Expected)

class CaptureOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before accepted(), which then runs once per row; the column names and
    // types here must match its QFETCH lines.
    void accepted_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Expected>("expected");
        // The four command lines the app runs.
        QTest::newRow("area") << QStringList{"-i", "-x", "/r/a.png"}
                              << Expected{"ix", 0, "/r/a.png"};
        QTest::newRow("window") << QStringList{"-i", "-W", "-x", "/r/w.png"}
                                << Expected{"iWx", 0, "/r/w.png"};
        QTest::newRow("full screen")
            << QStringList{"-x", "-m", "/r/f.png"} << Expected{"xm", 0, "/r/f.png"};
        QTest::newRow("delayed") << QStringList{"-x", "-m", "-T", "5", "/r/d.png"}
                                 << Expected{"xm", 5, "/r/d.png"};
        // getopt's forms.
        QTest::newRow("path alone") << QStringList{"out.png"} << Expected{"", 0, "out.png"};
        QTest::newRow("grouped flags")
            << QStringList{"-ixm", "o.png"} << Expected{"ixm", 0, "o.png"};
        QTest::newRow("value attached") << QStringList{"-T5", "o.png"} << Expected{"", 5, "o.png"};
        // T closes the group with nothing behind it, so the next argument, "2", is its value.
        QTest::newRow("value after a group")
            << QStringList{"-xmT", "2", "o.png"} << Expected{"xm", 2, "o.png"};
        // Whatever follows T inside the group is its value: x is a flag, then "3" is the delay.
        QTest::newRow("value ends the group")
            << QStringList{"-xT3", "o.png"} << Expected{"x", 3, "o.png"};
        // Zero is the lowest delay taken; refused_data() has -1 turned down.
        QTest::newRow("zero delay") << QStringList{"-T", "0", "o.png"} << Expected{"", 0, "o.png"};
        QTest::newRow("fractional delay")
            << QStringList{"-T", "0.25", "o.png"} << Expected{"", 0.25, "o.png"};
        // The i is expected though -i was not given: -W switches interactive on by itself.
        QTest::newRow("-W alone is interactive")
            << QStringList{"-W", "o.png"} << Expected{"iW", 0, "o.png"};
        QTest::newRow("repeated flag")
            << QStringList{"-x", "-x", "o.png"} << Expected{"x", 0, "o.png"};
        QTest::newRow("last -T wins")
            << QStringList{"-T", "1", "-T", "4", "o.png"} << Expected{"", 4, "o.png"};
        // After -- a leading dash no longer marks a flag, so -o.png is the path.
        QTest::newRow("-- before a dash path")
            << QStringList{"-x", "--", "-o.png"} << Expected{"x", 0, "-o.png"};
        QTest::newRow("lone dash is a path") << QStringList{"-x", "-"} << Expected{"x", 0, "-"};
        QTest::newRow("spaces and accents") << QStringList{"/r/Capture d'écran é.png"}
                                            << Expected{"", 0, "/r/Capture d'écran é.png"};
    }

    void accepted() {
        QFETCH(QStringList, arguments);
        QFETCH(Expected, expected);
        const auto parsed = parseCaptureArguments(arguments);
        // The parser returns either the options or a message. QFAIL leaves the function, so
        // std::get below cannot meet the wrong alternative.
        if (const QString* problem = std::get_if<QString>(&parsed))
            QFAIL(qPrintable(*problem));
        const CaptureOptions& options = std::get<CaptureOptions>(parsed);
        QCOMPARE(options.interactive, expected.flags.contains('i'));
        QCOMPARE(options.windowMode, expected.flags.contains('W'));
        QCOMPARE(options.silent, expected.flags.contains('x'));
        QCOMPARE(options.mainScreenOnly, expected.flags.contains('m'));
        QCOMPARE(options.delaySeconds, expected.delay);
        QCOMPARE(options.outputPath, expected.path);
    }

    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mentions"); // a piece the message must hold
        QTest::newRow("nothing") << QStringList{} << "manque";
        QTest::newRow("flags only") << QStringList{"-i", "-x"} << "manque";
        QTest::newRow("unknown flag") << QStringList{"-q", "o.png"} << "« -q »";
        // The message names the one bad letter as a flag of its own, not the whole group.
        QTest::newRow("unknown in a group") << QStringList{"-ixz", "o.png"} << "« -z »";
        QTest::newRow("long option") << QStringList{"--help", "o.png"} << "« --help »";
        QTest::newRow("-T without value") << QStringList{"-x", "-T"} << "-T";
        // -T takes the next argument whatever it is, so the complaint is about the delay "o.png"
        // and not about a missing path.
        QTest::newRow("-T eats the path") << QStringList{"-T", "o.png"} << "« o.png »";
        QTest::newRow("negative delay") << QStringList{"-T", "-1", "o.png"} << "« -1 »";
        QTest::newRow("negative attached") << QStringList{"-T-2", "o.png"} << "« -2 »";
        QTest::newRow("not a number") << QStringList{"-T", "abc", "o.png"} << "« abc »";
        QTest::newRow("number and text") << QStringList{"-T", "5s", "o.png"} << "« 5s »";
        QTest::newRow("exponent") << QStringList{"-T", "1e3", "o.png"} << "« 1e3 »";
        QTest::newRow("infinity") << QStringList{"-T", "inf", "o.png"} << "« inf »";
        // Quoting an empty value would show nothing, so the message has to name the option
        // instead.
        QTest::newRow("empty delay") << QStringList{"-T", "", "o.png"} << "pour -T";
        QTest::newRow("absurd delay") << QStringList{"-T", "999999", "o.png"} << "limité";
        QTest::newRow("two paths") << QStringList{"a.png", "b.png"} << "« a.png », « b.png »";
        // Flags end at the first path: the -x here counts as a second path, and both are listed in
        // the order given.
        QTest::newRow("flag after the path") << QStringList{"o.png", "-x"} << "« o.png », « -x »";
        // An empty path is not a missing one: it gets its own message, "vide" rather than
        // "manque".
        QTest::newRow("empty path") << QStringList{"-x", ""} << "vide";
        QTest::newRow("nothing after --") << QStringList{"-x", "--"} << "manque";
    }

    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        const auto parsed = parseCaptureArguments(arguments);
        // A failed QVERIFY returns at once, which keeps the std::get below from throwing when the
        // line was accepted.
        QVERIFY(std::holds_alternative<QString>(parsed));
        const QString message = std::get<QString>(parsed);
        QVERIFY2(message.contains(mentions), qPrintable(message));
        // The message must stay on a single line, whatever the arguments it quotes.
        QVERIFY(!message.contains('\n'));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(CaptureOptionsTest)
#include "CaptureOptionsTest.moc"
