// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageLoader.h"
#include "imageio/ImageResolution.h"

#include "LoadedImageCheck.h"

#include <QDir>
#include <QTest>

// The fuzzer's seeds (fuzz/corpus, all valid files) and every input that ever found a fault
// (fuzz/regressions, named after the verdict they must get: opens-... or refused-...) go through
// the loader as the fuzzer sends them: without a crash, which the sanitizer build watches, and
// keeping the loader's promises.
class FuzzCorpusTest : public QObject {
    Q_OBJECT
private slots:
    void decodes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        const QDir corpus(PM_FUZZ_DIR "/corpus");
        const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(seeds.size() >= 19);
        for (const QString& name : seeds)
            QTest::newRow(qPrintable("corpus/" + name)) << corpus.filePath(name) << true;
        const QDir regressions(PM_FUZZ_DIR "/regressions");
        for (const QString& name : regressions.entryList(QDir::Files, QDir::Name)) {
            QVERIFY2(name.startsWith("opens-") || name.startsWith("refused-"),
                     qPrintable(name + " does not say its verdict"));
            QTest::newRow(qPrintable("regressions/" + name))
                << regressions.filePath(name) << name.startsWith("opens-");
        }
    }

    void decodes() {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        storedHorizontalDpi(bytes);
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QCOMPARE(bool(loaded), opens);
        if (loaded)
            QVERIFY(keepsLoaderPromises(*loaded));
    }
};

QTEST_GUILESS_MAIN(FuzzCorpusTest)
#include "FuzzCorpusTest.moc"
