// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/PortalPicture.h"

#include "imageio/ImageLoader.h"
#include "platform/posix/RegularFileReader.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above what any layout of screens encodes to, low enough that a planted file cannot make
// the tool read for long.
constexpr qint64 maxFileBytes = qint64(512) << 20;

QString unreadable(const QString& path, const QString& why) {
    return QStringLiteral("l'image du portail (%1) est illisible : %2.").arg(path, why);
}

QRect scaledRect(const QRect& rect, QPoint origin, double scale) {
    const auto at = [scale](int value) { return int(std::lround(value * scale)); };
    const int left = at(rect.left() - origin.x());
    const int top = at(rect.top() - origin.y());
    return QRect(QPoint(left, top), QPoint(at(rect.left() - origin.x() + rect.width()) - 1,
                                           at(rect.top() - origin.y() + rect.height()) - 1));
}

// The portal writes a new file for each request (~/Pictures/Screenshot_….png on KDE,
// ~/Screenshot.png on GNOME, /tmp/out.png on wlroots) and forgets it; the picture is ours once
// read, so the file goes. Only a regular file of this user's, reached through no link, in a
// folder nobody else may change (or a sticky one, where nobody else may remove or rename this
// user's file): then the name still stands for the file just read.
void removePortalFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat file {};
    struct stat parent {};
    if (::lstat(name.constData(), &file) != 0 || !S_ISREG(file.st_mode) ||
        file.st_uid != ::getuid() || ::stat(folder.constData(), &parent) != 0)
        return;
    const bool othersMayChange = (parent.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if ((parent.st_uid != ::getuid() || othersMayChange) && (parent.st_mode & S_ISVTX) == 0)
        return;
    ::unlink(name.constData());
}

} // namespace

std::variant<QImage, QString> readPortalPicture(const QString& uri) {
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile())
        return QStringLiteral("le portail de capture d'écran a répondu sans fichier local (%1).")
            .arg(uri.left(200));
    const QString path = url.toLocalFile();
    const std::variant<QByteArray, ReadFailure> bytes =
        readRegularFile(path, maxFileBytes, RegularFileReader::Links::ownOnly);
    if (const auto* failure = std::get_if<ReadFailure>(&bytes))
        return unreadable(path, describe(*failure));
    std::optional<LoadedImage> loaded = decodeImage(std::get<QByteArray>(bytes), 1.0);
    if (!loaded || !loaded->image || loaded->image->isNull())
        return unreadable(path, QStringLiteral("ce n'est pas une image lisible"));
    QImage picture = loaded->image->convertToFormat(QImage::Format_RGB32);
    // A capture is the screen's pixels as every other grabber hands them over: untagged, taken
    // as sRGB, and saved with no colour profile. With the loader's copy let go, forgetting a
    // compositor's tag copies no pixels.
    loaded.reset();
    picture.setColorSpace(QColorSpace());
    removePortalFile(path);
    return picture;
}

ScreenShot layoutShot(QImage picture, const std::vector<ScreenArea>& screens,
                      double fallbackRatio) {
    ScreenShot shot;
    shot.image = std::move(picture);
    const QRect whole(QPoint(0, 0), shot.image.size());
    const QRect layout = boundingRect(screens);
    const double scale = layout.isEmpty() ? 0.0 : double(whole.width()) / layout.width();
    // One pixel of slack for rounding at fractional scales.
    const bool fits =
        scale > 0 && std::abs(layout.height() * scale - whole.height()) <= 1.0 + scale;
    if (fits) {
        for (const ScreenArea& screen : screens) {
            ScreenArea placed = screen;
            placed.geometry = scaledRect(screen.geometry, layout.topLeft(), scale) & whole;
            // What the picture holds per logical pixel there, whatever Qt draws that screen at.
            placed.devicePixelRatio = scale;
            if (!placed.geometry.isEmpty())
                shot.screens.push_back(placed);
        }
    }
    if (shot.screens.empty())
        shot.screens.push_back({QString(), whole, fallbackRatio, true});
    blackenUncovered(shot.image, shot.origin, shot.screens);
    return shot;
}

std::vector<ScreenArea> qtLogicalScreens() {
    std::vector<ScreenArea> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(
            {screen->name(), screen->geometry(), screen->devicePixelRatio(), screen == primary});
    }
    return screens;
}
