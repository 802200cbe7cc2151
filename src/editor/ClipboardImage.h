// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/EditState.h"

#include <QByteArray>
#include <QMimeData>

// The clipboard contents of a copy: image/png, then image/tiff. Only these two are offered, since
// a clipboard manager pulls every advertised type when the app quits. The TIFF is made only when
// a client asks for it, so a copy costs one PNG encoding.
class ClipboardImage : public QMimeData {
    Q_OBJECT

public:
    ClipboardImage(QByteArray png, ImageRef image, double dpi);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Encodes `image` as PNG at `dpi` and puts it on the clipboard; false when it cannot be
    // encoded, and the clipboard is then left as it was.
    static bool copy(const ImageRef& image, double dpi);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QByteArray tiff() const;

    const QByteArray pngBytes;
    const ImageRef source;
    const double resolution;
    mutable QByteArray tiffBytes;
};
