// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The edit session alone, with no widget: history, the flattened image and blurred source
// caches, and the crop.
#include "canvas/EditSession.h"

#include <QTest>

namespace {

ImageRef grey(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(128, 128, 128));
    return makeImageRef(std::move(image));
}

} // namespace

class EditSessionTest : public QObject {
    Q_OBJECT

private slots:
    // The flattened image is made once per state and dropped by every assignment; without
    // annotations it is the base image itself.
    void flattenedImageIsCachedPerState() {
        const ImageRef base = grey(40, 30);
        EditSession session(base, 2);
        QCOMPARE(session.renderedImage(), base);
        session.pushUndo();
        session.setState(session.appended(HighlightAnnotation{QRectF(5, 5, 10, 10)}));
        QVERIFY(!session.hasRenderedImage());
        const ImageRef flattened = session.renderedImage();
        QVERIFY(flattened && flattened != base);
        QCOMPARE(flattened->pixel(10, 30 - 10) == base->pixel(10, 30 - 10), false);
        QCOMPARE(session.renderedImage(), flattened);
        QVERIFY(session.undo());
        QCOMPARE(session.renderedImage(), base);
        QVERIFY(!session.undo());
        QVERIFY(session.redo());
        QCOMPARE(session.state().items.size(), size_t(1));
        QVERIFY(!session.redo());
    }

    // The blurred source follows the identity of the base image: annotations never recompute
    // it, a crop does, and so does an undo across the crop.
    void blurredSourceFollowsTheBase() {
        EditSession session(grey(64, 48), 1);
        session.blurred();
        session.pushUndo();
        session.setState(session.appended(BlurAnnotation{QRectF(0, 0, 20, 20)}));
        session.renderedImage();
        session.blurred();
        QCOMPARE(session.blurredComputations(), 1);
        session.setPendingCrop(QRectF(10, 10, 30, 20));
        QVERIFY(session.applyCrop());
        session.blurred();
        QCOMPARE(session.blurredComputations(), 2);
        QVERIFY(session.undo());
        session.blurred();
        QCOMPARE(session.blurredComputations(), 3);
    }

    // A crop cuts the flattened image, drops the annotations and the pending crop, and undoes
    // as one step; a cut under two pixels changes nothing and records nothing.
    void cropAppliesAndUndoes_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSize>("size"); // empty: nothing cut
        QTest::newRow("inside") << QRectF(4, 6, 20, 10) << QSize(20, 10);
        QTest::newRow("fractional, widened") << QRectF(4.5, 6.5, 10, 10) << QSize(11, 11);
        QTest::newRow("beyond the image") << QRectF(30, 20, 50, 50) << QSize(10, 10);
        QTest::newRow("one pixel wide") << QRectF(4, 6, 1, 10) << QSize();
    }
    void cropAppliesAndUndoes() {
        QFETCH(QRectF, rect);
        QFETCH(QSize, size);
        const ImageRef base = grey(40, 30);
        EditSession session(base, 1);
        session.setState(session.appended(HighlightAnnotation{QRectF(0, 0, 40, 30)}));
        session.setPendingCrop(rect);
        QCOMPARE(session.applyCrop(), !size.isEmpty());
        QVERIFY(!session.pendingCrop());
        if (size.isEmpty()) {
            QCOMPARE(session.state().base, base);
            QVERIFY(!session.canUndo());
            return;
        }
        QCOMPARE(session.imageSize(), size);
        QVERIFY(session.state().items.empty());
        // The highlight was flattened into the cut.
        QVERIFY(session.state().base->pixel(0, 0) != base->pixel(0, 0));
        session.setPendingCrop(QRectF(0, 0, 4, 4));
        QVERIFY(session.undo());
        QVERIFY(!session.pendingCrop());
        QCOMPARE(session.state().base, base);
        QCOMPARE(session.state().items.size(), size_t(1));
    }
};

QTEST_MAIN(EditSessionTest)
#include "EditSessionTest.moc"
