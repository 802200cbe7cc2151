// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "InstanceMessages.h"
#include "app/InstanceChannel.h"

#include <QTest>
#include <QtEndian>

// Checks the instance message format from both ends: messages that are encoded and decoded must
// come back with the same fields, and damaged or inconsistent bodies must be refused whole. Qt
// Test runs the _data slots first, and their rows feed the slot of the same name. The metatype
// declaration lets InstanceMessage be a column type there. Refusal rows start from a good encoded
// body with a byte changed, added or cut off, or from bytes laid out by hand.
Q_DECLARE_METATYPE(InstanceMessage)

// What a launch writes to the instance and how strictly the instance reads it.
class InstanceMessageTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<InstanceMessage>("original");
        QTest::newRow("start") << InstanceMessage{};
        QTest::newRow("capture area")
            << message(AppRequest::Action::capture, CaptureKind::area, {});
        QTest::newRow("capture window, token")
            << message(AppRequest::Action::capture, CaptureKind::window, {}, "kwin-123_TIME42");
        // The upper bound of what a token may be: 1024 bytes pass, while oddTokenIsLeftOut shows
        // 1025 being dropped. '~' is the last printable ASCII character.
        QTest::newRow("open files, token of the longest size") << message(
            AppRequest::Action::open, CaptureKind::area, {"/a.png"}, QByteArray(1024, '~'));
        QTest::newRow("capture screen")
            << message(AppRequest::Action::capture, CaptureKind::fullScreen, {});
        QTest::newRow("capture delayed")
            << message(AppRequest::Action::capture, CaptureKind::delayed, {});
        QTest::newRow("open dialog") << openMessage({});
        // Order and duplicates must survive, so the first path comes back a second time. The long
        // path takes 4001 bytes, more than one size byte can express.
        QTest::newRow("open files")
            << openMessage({"/home/ana/a.png", "/tmp/é t\n\"é\".jpg", "/home/ana/a.png",
                            "/日本/画像.png", "/" + QString(4000, u'x')});
    }
    void roundTrip() {
        QFETCH(InstanceMessage, original);
        const QByteArray body = encodeInstanceMessage(original);
        QVERIFY(!body.isEmpty());
        const std::optional<InstanceMessage> decoded = decodeInstanceMessage(body);
        QVERIFY(decoded);
        QCOMPARE(decoded->request.action, original.request.action);
        QCOMPARE(decoded->request.capture, original.request.capture);
        QCOMPARE(decoded->request.files, original.request.files);
        QCOMPARE(decoded->activationToken, original.activationToken);
    }

    // A token with control characters could end up in a window property or a protocol line.
    void oddTokenIsLeftOut() {
        // An unfit token costs only itself, and the request still arrives. The decoder refuses a
        // body with a control character in its token, so such a token has to be dropped while
        // encoding.
        for (const QByteArray& token : {QByteArray("a\nb"), QByteArray("\x01"),
                                        QByteArray(1025, 'x'), QByteArray("caf\xc3\xa9")}) {
            const std::optional<InstanceMessage> decoded = decodeInstanceMessage(
                encodeInstanceMessage(message(AppRequest::Action::start, {}, {}, token)));
            QVERIFY(decoded);
            QVERIFY(decoded->activationToken.isEmpty());
        }
    }

    // An empty array is how the encoder reports that a message cannot be sent, which is why
    // roundTrip checks for it before decoding.
    void tooManyFilesEncodeToNothing() {
        const QStringList files(3000, "/" + QString(4000, u'f')); // 12 MB of paths
        QVERIFY(encodeInstanceMessage(openMessage(files)).isEmpty());
    }

    void malformedRefused_data() {
        QTest::addColumn<QByteArray>("body");
        const QByteArray good = encodeInstanceMessage(openMessage({"/a.png"}));
        // Offsets in the body of one file: 0 format, 1 action, 2 capture kind, 3-4 token size, 5-8
        // file count, 9-12 path size, then the path.
        const auto patched = [&](int at, char value) {
            QByteArray bytes = good;
            bytes[at] = value;
            return bytes;
        };
        const auto withFiles = [](AppRequest::Action action, const QByteArray& path) {
            // Put together by hand: the encoder never writes these.
            QByteArray bytes("\x01", 1);
            bytes += char(action);
            // Capture kind 0, an empty token and a count of one file. The explicit length is
            // needed because the bytes contain NULs.
            bytes += QByteArray("\x00\x00\x00\x00\x00\x00\x01", 7);
            QByteArray size(4, '\0');
            qToBigEndian(quint32(path.size()), size.data());
            return bytes + size + path;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown format") << patched(0, 2);
        QTest::newRow("unknown action") << patched(1, 3);
        QTest::newRow("unknown capture kind") << patched(2, 4);
        QTest::newRow("trailing byte") << good + 'x';
        QTest::newRow("count beyond the body") << patched(8, 9);
        // Declares 9 bytes of path where the 6 of "/a.png" remain.
        QTest::newRow("path size beyond the body") << patched(12, 9);
        QTest::newRow("relative path") << withFiles(AppRequest::Action::open, "a.png");
        QTest::newRow("empty path") << withFiles(AppRequest::Action::open, "");
        QTest::newRow("NUL in a path")
            << withFiles(AppRequest::Action::open, QByteArray("/a\0b", 4));
        QTest::newRow("invalid UTF-8") << withFiles(AppRequest::Action::open, "/a\xff.png");
        // The path itself is valid here: files may only accompany the open action.
        QTest::newRow("files with start") << withFiles(AppRequest::Action::start, "/a.png");
        QTest::newRow("files with capture") << withFiles(AppRequest::Action::capture, "/a.png");
        QTest::newRow("control in token")
            << QByteArray("\x01\x00\x00\x00\x01\x07\x00\x00\x00\x00", 10);
        QTest::newRow("too large") << QByteArray(maxInstanceMessageSize + 1, '\0');
        // The body is 13 + 6 = 19 bytes, so the cuts run from 0 to 18 and the complete message is
        // left out.
        for (qsizetype size = 0; size < good.size(); ++size)
            QTest::addRow("cut to %d bytes", int(size)) << good.first(size);
    }
    void malformedRefused() {
        QFETCH(QByteArray, body);
        QVERIFY(!decodeInstanceMessage(body));
    }
};

QTEST_GUILESS_MAIN(InstanceMessageTest)
#include "InstanceMessageTest.moc"
