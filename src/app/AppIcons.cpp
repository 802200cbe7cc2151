// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppIcons.h"

#include "app/TrayIconEngine.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

const QString appIconName = QStringLiteral("org.pixelmarque.Pixelmarque");
const QString symbolicIconName = QStringLiteral("org.pixelmarque.Pixelmarque-symbolic");

// The sizes trays ask for, from a 16 px panel to a 2x 32 px one; Qt scales from the nearest.
constexpr int countdownSizes[] = {16, 22, 24, 32, 48, 64};

QPixmap countdownPicture(int size, const QString& digit) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim is what shows on a dark panel, the badge on a light one.
    const qreal rim = std::max(1.0, size / 16.0);
    const QRectF badge = QRectF(picture.rect()).adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), rim));
    painter.setBrush(QColor(0x1c, 0x1c, 0x1c));
    painter.drawRoundedRect(badge, size * 0.22, size * 0.22);
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(9, int(size * 0.82)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, digit);
    return picture;
}

} // namespace

QIcon AppIcons::application() {
    return QIcon::fromTheme(
        appIconName, QIcon(QStringLiteral(":/pixelmarque/app/icons/%1.svg").arg(appIconName)));
}

// An XEmbed tray never recolours an icon, whatever its mask flag says: the picture itself has to
// show on a black panel as on a white one. The mask flag stays for the hosts that go by it.
QIcon AppIcons::tray() {
    const QIcon picture(QStringLiteral(":/pixelmarque/app/icons/viewfinder.svg"));
    QIcon icon(new TrayIconEngine(picture, QIcon::hasThemeIcon(symbolicIconName) ? symbolicIconName
                                                                                 : QString()));
    icon.setIsMask(true);
    return icon;
}

QIcon AppIcons::countdown(int secondsLeft) {
    const QString digit = QString::number(std::clamp(secondsLeft, 1, 9));
    QIcon icon;
    for (int size : countdownSizes)
        icon.addPixmap(countdownPicture(size, digit));
    return icon;
}
