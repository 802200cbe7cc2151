// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// What the capture tool's X tests put on the screen:
//   CaptureTestHelper wallpaper WIDTH HEIGHT FILE   writes a picture in which no two pixels
//                                                   share a colour (each tells where it lies)
//   CaptureTestHelper window WIDTH HEIGHT COLOR     shows a window of that inside size and one
//                                                   colour, titled "capture-test-window"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class SolidWindow final : public QRasterWindow {
public:
    explicit SolidWindow(QColor color_)
        : color(color_) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect({}, size()), color); }

private:
    QColor color;
};

int writeWallpaper(int width, int height, const char* path) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256) % 16);
    }
    return image.save(QString::fromLocal8Bit(path)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: CaptureTestHelper wallpaper|window WIDTH HEIGHT FILE|COLOR\n", stderr);
        return 2;
    }
    const QByteArray mode = argv[1];
    const int width = QByteArray(argv[2]).toInt();
    const int height = QByteArray(argv[3]).toInt();
    if (mode == "wallpaper")
        return writeWallpaper(width, height, argv[4]);
    QGuiApplication app(argc, argv);
    SolidWindow window{QColor(QString::fromLatin1(argv[4]))};
    window.setTitle(QStringLiteral("capture-test-window"));
    window.resize(width, height);
    window.show();
    return app.exec();
}
