// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// An icon drawn from one picture but known by a theme name. The tray needs both: a
// StatusNotifierItem host gets the name and loads the theme's symbolic icon, which it recolours
// to match its panel; an XEmbed tray, and a host without that icon, draw the picture as it is.
class TrayIconEngine : public QIconEngine {
public:
    // `themeName` may be empty: the icon then has no name and the host draws the picture.
    TrayIconEngine(QIcon picture, QString themeName);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override { return name; }
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QIcon drawing;
    QString name;
};
