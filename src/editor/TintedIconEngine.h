// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>

#include <optional>

// Draws an icon's shape in one colour, as a symbol takes the colour of the text beside it: a
// fixed colour, or else the button text colour of the application's palette at the moment the
// icon is drawn (its disabled colour for the disabled mode), so a palette change, light to dark,
// reaches every icon without rebuilding the buttons.
class TintedIconEngine : public QIconEngine {
public:
    explicit TintedIconEngine(QIcon shape, std::optional<QColor> color = std::nullopt);

    // The colour that `mode` draws in.
    QColor colorFor(QIcon::Mode mode) const;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

private:
    const QIcon source;
    const std::optional<QColor> fixedColor;
};
