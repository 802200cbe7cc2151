// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// An image opened with a colour profile, annotated and cropped, leaves the editor with that very
// profile by every way out (saved PNG and JPEG, the clipboard's PNG and TIFF, the shared file);
// a screenshot leaves with none. Checked by exiftool on the files.
#include "ExportTestSupport.h"
#include "IccProfiles.h"
#include "canvas/EditSession.h"
#include "editor/ImageExporter.h"
#include "imageio/ImageEncoder.h"
#include "imageio/ImageLoader.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// A 240 × 160 picture with some detail, for the blur to have something to blur.
QImage picture() {
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, (x * y) % 256, 255 - y));
    return image;
}

// The file Qt's own writer makes of the picture in `space`.
QByteArray qtWritten(const QColorSpace& space, const char* format) {
    QImage image = picture();
    image.setColorSpace(space);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(image) ? bytes : QByteArray();
}

// The session after the user's edits: a highlight, a blur and a label, a crop, and a highlight
// drawn on the cropped image.
void edit(EditSession& session) {
    session.setState(session.appended(HighlightAnnotation{QRectF(10, 10, 80, 20)}));
    session.setState(session.appended(BlurAnnotation{QRectF(100, 40, 60, 60)}));
    session.setState(session.appended(
        TextAnnotation{QStringLiteral("Ici"), QPointF(20, 100), QColor(230, 40, 40), 22}));
    session.setPendingCrop(QRectF(5, 5, 200, 140));
    QVERIFY(session.applyCrop());
    session.setState(session.appended(HighlightAnnotation{QRectF(0, 0, 40, 40)}));
}

} // namespace

class EditorProfileTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        useSandboxHome(home);
    }

    void everyExportKeepsTheProfile_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("profile"); // empty for none
        const QByteArray p3 = icc::markedDisplayP3();
        const QColorSpace displayP3 = QColorSpace::fromIccProfile(p3);
        QTest::newRow("JPEG in Display P3") << qtWritten(displayP3, "jpeg") << p3;
        QTest::newRow("PNG in Display P3") << qtWritten(displayP3, "png") << p3;
        QTest::newRow("PNG tagged sRGB") << qtWritten(QColorSpace::SRgb, "png") << QByteArray();
        QTest::newRow("capture")
            << ImageEncoder::encode(picture(), ImageEncoder::ImageType::png, 144).value()
            << QByteArray();
    }

    void everyExportKeepsTheProfile() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, profile);
        const std::optional<LoadedImage> loaded = decodeImage(source, 2);
        QVERIFY(loaded);
        EditSession session(loaded->image, loaded->pixelsPerPoint);
        edit(session);
        if (QTest::currentTestFailed())
            return;
        const ImageExporter exporter(session);
        const std::optional<ImageRef> image = exporter.image();
        QVERIFY(image);
        QCOMPARE((*image)->size(), QSize(200, 140));

        QTemporaryDir dir;
        QStringList files{dir.filePath("saved.png"), dir.filePath("saved.jpg")};
        for (const QString& path : files)
            QCOMPARE(exporter.save(path, *image).status, ImageExporter::SaveResult::Status::saved);
        QVERIFY(exporter.copy(*image));
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        files << writeTemp(dir, "copied.png", copied->data(QStringLiteral("image/png")));
        files << writeTemp(dir, "copied.tiff", copied->data(QStringLiteral("image/tiff")));
        const std::optional<QString> shared = exporter.writeShareFile(*image, "partage");
        QVERIFY(shared);
        files << *shared;
        for (const QString& path : files)
            QVERIFY2(icc::profileIn(path) == profile, qPrintable(path));
    }
};

QTEST_MAIN(EditorProfileTest)
#include "EditorProfileTest.moc"
