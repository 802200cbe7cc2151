// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The libcanberra back-end on a machine without a sound device: playing is silent, also on
// standard error, where ALSA would otherwise complain.
#include "platform/canberra/CanberraSound.h"
#include "platform/PlatformLoader.h"
#include "platform/Sound.h"

#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

class CanberraSoundTest : public QObject {
    Q_OBJECT

private slots:
    void playsWithoutNoise() {
        QTemporaryFile captured;
        QVERIFY(captured.open());
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(captured.handle(), STDERR_FILENO);
        {
            CanberraSound sound;
            sound.play(Sound::Event::complete);
            sound.play(Sound::Event::message);
            QTest::qWait(300); // the driver may report from its own thread
        }
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        captured.seek(0);
        const QByteArray noise = captured.readAll();
        QVERIFY2(noise.isEmpty(), noise.constData());
    }

    void nullWhenForced() {
        qputenv("PIXELMARQUE_PLATFORM", "null");
        const std::shared_ptr<Sound> chosen = PlatformLoader::sound();
        QVERIFY(!dynamic_cast<CanberraSound*>(chosen.get()));
        chosen->play(Sound::Event::complete);
    }
};

QTEST_MAIN(CanberraSoundTest)
#include "CanberraSoundTest.moc"
