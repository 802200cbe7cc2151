// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/KWinScreenGrabber.h"

#include "capture/KWinPicture.h"
#include "capture/PortalPicture.h"
#include "platform/posix/FileDescriptor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// KWin answers first and writes the pixels after, from a thread of its own: past this without a
// byte the tool stops waiting rather than hang the capture.
constexpr int silenceMs = 10'000;
// Without a selection KWin answers at once; the wait is for a compositor that hangs.
constexpr int immediateTimeoutMs = 30'000;

// Reads exactly `count` bytes from `fd`, or fewer when the writer closes early; nothing when it
// falls silent.
std::optional<QByteArray> readAll(int fd, std::int64_t count) {
    QByteArray bytes;
    bytes.resize(qsizetype(count));
    std::int64_t done = 0;
    while (done < count) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, silenceMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.resize(qsizetype(done));
    return bytes;
}

QDBusMessage captureCall(KWinScreenGrabber::Target target, const QDBusUnixFileDescriptor& pipe) {
    const QString service = QStringLiteral("org.kde.KWin.ScreenShot2");
    const QString path = QStringLiteral("/org/kde/KWin/ScreenShot2");
    QVariantMap options{
        {QStringLiteral("include-cursor"), false},
        {QStringLiteral("native-resolution"), true},
    };
    if (target == KWinScreenGrabber::Target::workspace) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service,
                                                           QStringLiteral("CaptureWorkspace"));
        call << options << QVariant::fromValue(pipe);
        return call;
    }
    options.insert(QStringLiteral("include-decoration"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service,
                                                       QStringLiteral("CaptureInteractive"));
    constexpr uint windowKind = 0;
    call << windowKind << options << QVariant::fromValue(pipe);
    return call;
}

} // namespace

bool isKdeSession() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

std::optional<ScreenShot> KWinScreenGrabber::grab(ScreenChoice) {
    error.clear();
    wasUnavailable = wasCancelled = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    int ends[2];
    if (!bus.isConnected() || ::pipe2(ends, O_CLOEXEC) != 0) {
        wasUnavailable = true;
        return std::nullopt;
    }
    const FileDescriptor readEnd(ends[0]);
    QDBusMessage reply;
    {
        // The message holds its own copy of the write end; once it is sent, this one closes so
        // that the end of KWin's writing is seen.
        const FileDescriptor writeEnd(ends[1]);
        const QDBusUnixFileDescriptor pipe(writeEnd.get());
        const bool picking = target == Target::pickedWindow;
        // The user takes as long as they like in KWin's selection.
        reply = bus.call(captureCall(target, pipe), QDBus::Block,
                         picking ? INT_MAX : immediateTimeoutMs);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        switch (classifyKWinError(reply.errorName())) {
        case KWinRefusal::unavailable:
            wasUnavailable = true;
            break;
        case KWinRefusal::cancelled:
            wasCancelled = true;
            break;
        case KWinRefusal::failed:
            error = QStringLiteral("KWin n'a pas pu faire la capture d'écran (%1).")
                        .arg(reply.errorMessage().left(200));
            break;
        }
        return std::nullopt;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = QStringLiteral("KWin n'a pas répondu à la demande de capture d'écran.");
        return std::nullopt;
    }
    const std::variant<KWinPixelLayout, QString> layout =
        readKWinLayout(qdbus_cast<QVariantMap>(reply.arguments().constFirst()));
    if (const QString* problem = std::get_if<QString>(&layout)) {
        error = *problem;
        return std::nullopt;
    }
    const KWinPixelLayout& pixels = std::get<KWinPixelLayout>(layout);
    const std::optional<QByteArray> bytes = readAll(readEnd.get(), pixels.byteCount());
    if (!bytes) {
        error = QStringLiteral("KWin n'a pas envoyé les pixels de la capture d'écran à temps.");
        return std::nullopt;
    }
    std::variant<QImage, QString> picture =
        kwinPicture(pixels, *bytes, target == Target::pickedWindow);
    if (const QString* problem = std::get_if<QString>(&picture)) {
        error = *problem;
        return std::nullopt;
    }
    QImage& image = std::get<QImage>(picture);
    // A window is the capture itself; the workspace spans the output layout.
    if (target == Target::pickedWindow)
        return layoutShot(std::move(image), {}, pixels.scale);
    return layoutShot(std::move(image), qtLogicalScreens(), pixels.scale);
}
