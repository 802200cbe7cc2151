// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The picture a screenshot portal answers with becomes a capture like any grab: its pixels as
// they are, untagged, so the capture file carries no colour profile even when the compositor's
// picture did; and the portal's file does not stay behind where removing it is safe.
#include "capture/PortalPicture.h"
#include "imageio/ImageEncoder.h"

#include "IccProfiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

class PortalPictureTest : public QObject {
    Q_OBJECT

private slots:
    void pictureIsTakenUntagged_data() {
        QTest::addColumn<QColorSpace>("space");
        QTest::addColumn<QImage::Format>("format");
        const QColorSpace displayP3 = QColorSpace::fromIccProfile(icc::markedDisplayP3());
        QTest::newRow("untagged") << QColorSpace() << QImage::Format_RGB32;
        QTest::newRow("Display P3") << displayP3 << QImage::Format_RGB32;
        QTest::newRow("Display P3, with alpha") << displayP3 << QImage::Format_ARGB32;
    }

    void pictureIsTakenUntagged() {
        QFETCH(QColorSpace, space);
        QFETCH(QImage::Format, format);
        QImage image(64, 40, format);
        image.fill(QColor(30, 160, 90));
        image.setColorSpace(space);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screenshot.png"));
        QVERIFY(QImageWriter(path, "png").write(image));

        const std::variant<QImage, QString> read =
            readPortalPicture(QUrl::fromLocalFile(path).toString());

        QVERIFY(std::holds_alternative<QImage>(read));
        const QImage& picture = std::get<QImage>(read);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(picture.pixel(10, 10), qRgb(30, 160, 90));
        QVERIFY(!picture.colorSpace().isValid());
        const std::optional<QByteArray> capture =
            ImageEncoder::encode(picture, ImageEncoder::ImageType::png, 72);
        QVERIFY(capture);
        QVERIFY(!capture->contains("iCCP"));
    }

    // A compositor draws the whole layout at its largest scale: a screen Qt shows at ratio 1
    // beside one at 2 holds two picture pixels per logical pixel all the same, and the overlay
    // and the capture's density must count them so.
    void layoutAtTheLargestScale() {
        const std::vector<ScreenArea> screens{{"ONE", QRect(0, 0, 40, 30), 1.0, true},
                                              {"TWO", QRect(40, 0, 20, 10), 2.0, false}};
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const ScreenShot shot = layoutShot(picture, screens, 1.0);
        QCOMPARE(shot.screens.size(), std::size_t(2));
        QCOMPARE(shot.screens[0].geometry, QRect(0, 0, 80, 60));
        QCOMPARE(shot.screens[1].geometry, QRect(80, 0, 40, 20));
        QCOMPARE(shot.screens[0].devicePixelRatio, 2.0);
        QCOMPARE(shot.screens[1].devicePixelRatio, 2.0);
        QCOMPARE(shot.image.pixel(100, 40), qRgb(0, 0, 0));
    }

    // The portal leaves a file for every request; once read it goes, unless another user could
    // have put something else under its name.
    void portalFileIsRemovedWhereSafe_data() {
        QTest::addColumn<QFile::Permissions>("folderMode");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("removed");
        const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFile::Permissions everyone = own | QFile::ReadGroup | QFile::WriteGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                            QFile::ExeOther;
        QTest::newRow("private folder") << own << false << true;
        QTest::newRow("folder others may write to") << everyone << false << false;
        QTest::newRow("sticky shared folder, as /tmp") << everyone << true << true;
    }

    void portalFileIsRemovedWhereSafe() {
        QFETCH(QFile::Permissions, folderMode);
        QFETCH(bool, sticky);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/Screenshot_20270104_101010.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(QImageWriter(path, "png").write(image));
        QVERIFY(QFile::setPermissions(folder, folderMode));
        if (sticky)
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);

        const std::variant<QImage, QString> read =
            readPortalPicture(QUrl::fromLocalFile(path).toString());

        QVERIFY(std::holds_alternative<QImage>(read));
        QCOMPARE(!QFileInfo::exists(path), removed);
    }
};

QTEST_GUILESS_MAIN(PortalPictureTest)
#include "PortalPictureTest.moc"
