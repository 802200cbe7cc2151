// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Opening image files the user names: what is refused, with which French reason, and that a file
// larger than any image, or one that starts like no image, is judged without being read.
#include "app/ImageFile.h"

#include "ActAsUser.h"
#include "TestFiles.h"
#include "imageio/BmpImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(0x80, 0x80, 0x80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file of `size` bytes that holds `start` and then a hole: nothing on the disk beyond it.
QString sparseFile(const QTemporaryDir& dir, const QString& name, const QByteArray& start,
                   qint64 size) {
    const QString path = writeFile(dir, name, start);
    if (path.isEmpty() || ::truncate(QFile::encodeName(path).constData(), size) != 0)
        return {};
    return path;
}

// The bytes this process has read from files so far (rchar of /proc/self/io).
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class ImageFileTest : public QObject {
    Q_OBJECT

private slots:
    void opensAndForgetsTheFile() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "capture.png", png(QSize(6, 4)));
        const auto loaded = readImageFile(path, 2);
        QVERIFY(QFile::remove(path));
        QVERIFY(std::holds_alternative<LoadedImage>(loaded));
        const LoadedImage& image = std::get<LoadedImage>(loaded);
        QCOMPARE(image.image->size(), QSize(6, 4));
        QCOMPARE(image.image->pixel(5, 3), qRgb(0x80, 0x80, 0x80));
        QCOMPARE(image.pixelsPerPoint, 2.0);
    }

    // The capture tool's file for the app, in memory (tmpfs), is mapped rather than read, and its
    // image stays whole once the file is deleted; a user's file there is read all the same.
    void mapsOnlyTheAppsOwnFile_data() {
        QTest::addColumn<ImageFileOwner>("owner");
        QTest::addColumn<bool>("mapped");
        QTest::newRow("the app's capture") << ImageFileOwner::app << true;
        QTest::newRow("a user's file") << ImageFileOwner::user << false;
    }
    void mapsOnlyTheAppsOwnFile() {
        QFETCH(ImageFileOwner, owner);
        QFETCH(bool, mapped);
        QTemporaryDir dir(QStringLiteral("/dev/shm/imagefiletest-XXXXXX"));
        QVERIFY(dir.isValid());
        QImage picture(640, 400, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray bmp = *BmpImage::header(picture.size(), 144);
        bmp.append(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
        const QString path = writeFile(dir, "capture.bmp", bmp);

        const qint64 before = bytesRead();
        const auto loaded = readImageFile(path, 1, owner);
        const qint64 read = bytesRead() - before;
        QVERIFY(QFile::remove(path));
        QVERIFY(std::holds_alternative<LoadedImage>(loaded));
        const LoadedImage& image = std::get<LoadedImage>(loaded);
        QCOMPARE(*image.image, picture);
        QCOMPARE(image.pixelsPerPoint, 2.0);
        // The first bytes are read to judge the file either way; the pixels only when not mapped.
        QVERIFY2(mapped ? read < picture.sizeInBytes() : read >= picture.sizeInBytes(),
                 qPrintable(QString::number(read)));
    }

    // Each refusal with its reason; checkImageFile gives the same one for what it can judge
    // without reading the whole file.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("seenByCheck");
        QTest::newRow("vanished") << "vanished"
                                  << "fichier ou dossier introuvable" << true;
        QTest::newRow("no name") << "no name"
                                 << "fichier ou dossier introuvable" << true;
        QTest::newRow("folder") << "folder"
                                << "ce n'est pas un fichier ordinaire" << true;
        QTest::newRow("pipe") << "pipe"
                              << "ce n'est pas un fichier ordinaire" << true;
        QTest::newRow("empty") << "empty"
                               << "ce n'est pas une image" << true;
        QTest::newRow("text") << "text"
                              << "ce n'est pas une image" << true;
        QTest::newRow("no read permission") << "unreadable"
                                            << "accès refusé" << true;
        QTest::newRow("PNG cut after its header")
            << "cut"
            << "image endommagée ou d'un format non pris en charge" << false;
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, seenByCheck);
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QString path = dir.filePath(kind);
        if (kind == "no name")
            path.clear();
        else if (kind == "folder")
            path = dir.path();
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else if (kind == "empty")
            writeFile(dir, kind, {});
        else if (kind == "text")
            writeFile(dir, kind, "pas une image\n");
        else if (kind == "unreadable")
            QCOMPARE(::chmod(QFile::encodeName(writeFile(dir, kind, png(QSize(2, 2)))).constData(),
                             0200),
                     0);
        else if (kind == "cut")
            writeFile(dir, kind, png(QSize(64, 64)).left(60));

        const ActAsUser nobody; // root reads through every permission bit
        const auto loaded = readImageFile(path, 1);
        QVERIFY(std::holds_alternative<QString>(loaded));
        QCOMPARE(std::get<QString>(loaded), reason);
        QCOMPARE(checkImageFile(path), seenByCheck ? std::optional(reason) : std::nullopt);
    }

    // A file larger than memory is refused from its size, and a large one that starts like no
    // image from its first bytes: neither is read, by the app nor by its command line.
    void largeFilesAreNotRead_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("reason");
        const QByteArray header = png(QSize(8, 8)).left(33);
        QTest::newRow("100 GB, a PNG header")
            << header << (qint64(100) << 30) << "fichier trop grand";
        QTest::newRow("just over the bound")
            << header << (qint64(2) << 30) + (qint64(64) << 20) + 1 << "fichier trop grand";
        QTest::newRow("1 GB of no image")
            << QByteArray("%PDF-1.7\n") << (qint64(1) << 30) << "ce n'est pas une image";
    }
    void largeFilesAreNotRead() {
        QFETCH(QByteArray, start);
        QFETCH(qint64, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = sparseFile(dir, "large", start, size);
        QVERIFY(!path.isEmpty());
        const qint64 before = bytesRead();
        QVERIFY(before >= 0);
        const auto loaded = readImageFile(path, 1);
        QVERIFY(std::holds_alternative<QString>(loaded));
        QCOMPARE(std::get<QString>(loaded), reason);
        QCOMPARE(checkImageFile(path), std::optional(reason));
        QVERIFY2(bytesRead() - before < (qint64(1) << 20),
                 qPrintable(QString::number(bytesRead() - before) + " bytes read"));
    }
};

QTEST_GUILESS_MAIN(ImageFileTest)
#include "ImageFileTest.moc"
