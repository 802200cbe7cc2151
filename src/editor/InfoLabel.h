// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QLabel>

// A one-line label that cuts its text with an ellipsis when narrowed, so that the bottom bar's
// buttons keep their size; text() still holds the whole text.
class InfoLabel : public QLabel {
    Q_OBJECT

public:
    explicit InfoLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
