// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// KWin's screenshot service describes the raw pixels it writes into a pipe; the description
// comes from another process, so it is checked before a byte is used, and a window's picture
// loses KWin's translucent shadow.
#include "capture/KWinPicture.h"

#include <QTest>

namespace {

// Builds a reply as readKWinLayout receives it. The scale is fixed at 2.0, which layoutIsChecked
// expects back from each accepted row.
QVariantMap answer(uint width, uint height, uint stride, uint format) {
    return {{QStringLiteral("type"), QStringLiteral("raw")},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("stride"), stride},
            {QStringLiteral("format"), format},
            {QStringLiteral("scale"), 2.0}};
}

} // namespace

class KWinPictureTest : public QObject {
    Q_OBJECT

private slots:
    void layoutIsChecked_data() {
        QTest::addColumn<QVariantMap>("results");
        QTest::addColumn<bool>("taken");
        const uint premultiplied = QImage::Format_ARGB32_Premultiplied;
        // Rows are tightly packed here: 1920 pixels of 4 bytes make 7680.
        QTest::newRow("as KWin answers") << answer(1920, 1080, 7680, premultiplied) << true;
        // Ten pixels need 40 bytes, so a stride of 48 leaves 8 bytes of padding per row, which is
        // allowed.
        QTest::newRow("padded rows") << answer(10, 4, 48, QImage::Format_RGB32) << true;
        // With 36 bytes for a row that needs 40, reading the last row would run past the end of
        // the data.
        QTest::newRow("rows shorter than the width") << answer(10, 4, 36, premultiplied) << false;
        QTest::newRow("no height") << answer(10, 0, 40, premultiplied) << false;
        // The stride fits the width (100000 × 4), so only the size itself can be the reason for
        // refusal.
        QTest::newRow("beyond any screen") << answer(100000, 4, 400000, premultiplied) << false;
        // At 2 bytes a pixel the stride of 40 is more than enough, which leaves the format as the
        // only ground for refusal.
        QTest::newRow("16-bit format") << answer(10, 4, 40, QImage::Format_RGB16) << false;
        QTest::newRow("unknown format") << answer(10, 4, 40, 999) << false;
        // Starts from a valid reply and replaces one entry, so the refusal can only come from that
        // entry.
        QVariantMap other = answer(10, 4, 40, premultiplied);
        other.insert(QStringLiteral("type"), QStringLiteral("png"));
        QTest::newRow("not raw") << other << false;
        QVariantMap text = answer(10, 4, 40, premultiplied);
        text.insert(QStringLiteral("width"), QStringLiteral("wide"));
        QTest::newRow("width not a number") << text << false;
    }

    void layoutIsChecked() {
        QFETCH(QVariantMap, results);
        QFETCH(bool, taken);
        const std::variant<KWinPixelLayout, QString> layout = readKWinLayout(results);
        // The variant holds either a layout or a message; a refusal must also come with a message
        // that isn't empty.
        QCOMPARE(std::holds_alternative<KWinPixelLayout>(layout), taken);
        if (taken)
            QCOMPARE(std::get<KWinPixelLayout>(layout).scale, 2.0);
        else
            QVERIFY(!std::get<QString>(layout).isEmpty());
    }

    // Exactly stride × height bytes, rows read at their stride; anything else is refused.
    void pixelsAreReadAtTheirStride() {
        // Three pixels take 12 bytes, so each 16-byte row ends in 4 bytes of padding, and two rows
        // make 32 bytes.
        const KWinPixelLayout layout{3, 2, 16, QImage::Format_ARGB32_Premultiplied, 1.0};
        QByteArray bytes(32, '\0');
        auto* first = reinterpret_cast<QRgb*>(bytes.data());
        first[0] = 0xff102030;
        // The second row starts at byte 16. A reader that ignored the padding would start it at
        // byte 12 and find zeros where pixel (2, 1) is expected.
        auto* second = reinterpret_cast<QRgb*>(bytes.data() + 16);
        second[2] = 0xff405060;
        const std::variant<QImage, QString> picture = kwinPicture(layout, bytes, false);
        QVERIFY(std::holds_alternative<QImage>(picture));
        const QImage& image = std::get<QImage>(picture);
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, 0), 0xff102030u);
        QCOMPARE(image.pixel(2, 1), 0xff405060u);
        // One byte short of 32 is refused, and so is one byte over.
        QVERIFY(std::holds_alternative<QString>(kwinPicture(layout, bytes.left(31), false)));
        QVERIFY(std::holds_alternative<QString>(kwinPicture(layout, bytes + "x", false)));
    }

    // A window drawn with a shadow around it keeps its opaque frame only.
    void shadowIsTrimmed() {
        QImage drawn(40, 30, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(qRgba(0, 0, 0, 40));
        // QRect's right and bottom are inclusive (30 and 21 here), hence the <= in both loops.
        const QRect window(6, 4, 25, 18);
        for (int y = window.top(); y <= window.bottom(); ++y)
            for (int x = window.left(); x <= window.right(); ++x)
                drawn.setPixel(x, y, qRgb(58, 127, 44));
        QCOMPARE(opaqueBounds(drawn), window);
        const KWinPixelLayout layout{40, 30, 160, QImage::Format_ARGB32_Premultiplied, 1.0};
        // 40 pixels of 4 bytes fill the 160-byte stride exactly, so the image's memory can be
        // passed on as it is.
        const QByteArray bytes(reinterpret_cast<const char*>(drawn.constBits()), 160 * 30);
        const std::variant<QImage, QString> picture = kwinPicture(layout, bytes, true);
        QVERIFY(std::holds_alternative<QImage>(picture));
        QCOMPARE(std::get<QImage>(picture).size(), window.size());
        // The cut picture's origin is the frame's corner, (6, 4) in the drawn image.
        QCOMPARE(std::get<QImage>(picture).pixel(0, 0), qRgb(58, 127, 44));

        QImage clear(5, 5, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // With no opaque pixel to bound, the whole image is kept rather than an empty rectangle.
        QCOMPARE(opaqueBounds(clear), clear.rect());
        QCOMPARE(opaqueBounds(QImage(5, 5, QImage::Format_RGB32)), QRect(0, 0, 5, 5));
    }

    void errorsAreSorted() {
        QCOMPARE(classifyKWinError(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized")),
                 KWinRefusal::unavailable);
        QCOMPARE(classifyKWinError(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")),
                 KWinRefusal::unavailable);
        QCOMPARE(classifyKWinError(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")),
                 KWinRefusal::unavailable);
        QCOMPARE(classifyKWinError(QStringLiteral("org.kde.KWin.ScreenShot2.Error.Cancelled")),
                 KWinRefusal::cancelled);
        QCOMPARE(classifyKWinError(QStringLiteral("org.kde.KWin.ScreenShot2.Error.InvalidWindow")),
                 KWinRefusal::failed);
        // Shares its prefix with ServiceUnknown above yet counts as failed, so the prefix alone
        // can't decide the class.
        QCOMPARE(classifyKWinError(QStringLiteral("org.freedesktop.DBus.Error.NoReply")),
                 KWinRefusal::failed);
    }
};

QTEST_GUILESS_MAIN(KWinPictureTest)
#include "KWinPictureTest.moc"
