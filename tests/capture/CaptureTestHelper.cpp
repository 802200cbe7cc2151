// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// What the capture tool's X tests put on the screen:
//   CaptureTestHelper wallpaper WIDTH HEIGHT FILE   writes a picture in which no two pixels
//                                                   share a colour (each tells where it lies)
//   CaptureTestHelper window WIDTH HEIGHT COLOR     shows a window of that inside size and one
//                                                   colour, titled "capture-test-window"
//   CaptureTestHelper pattern WIDTH HEIGHT TITLE [MS]
//                                                   shows a window of that inside size painted
//                                                   like the wallpaper, titled TITLE, that
//                                                   takes MS milliseconds over each repaint
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

QImage wallpaper(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256) % 16);
    }
    return image;
}

// Qt's windows have no background: what another window left on the screen stays there until
// the window paints itself again, which is what the capture must wait for.
class PictureWindow final : public QRasterWindow {
public:
    PictureWindow(QImage picture_, int paintMilliseconds_)
        : picture(std::move(picture_))
        , paintMilliseconds(paintMilliseconds_) {}

protected:
    // A busy client: whatever reads the window too early finds what lay over it.
    void paintEvent(QPaintEvent*) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(paintMilliseconds));
        QPainter(this).drawImage(0, 0, picture);
    }

private:
    QImage picture;
    int paintMilliseconds;
};

int writeWallpaper(int width, int height, const char* path) {
    return wallpaper(width, height).save(QString::fromLocal8Bit(path)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && QByteArray(argv[1]) == "pattern")) {
        std::fputs(
            "usage: CaptureTestHelper wallpaper|window|pattern WIDTH HEIGHT FILE|COLOR|TITLE\n",
            stderr);
        return 2;
    }
    const QByteArray mode = argv[1];
    const int width = QByteArray(argv[2]).toInt();
    const int height = QByteArray(argv[3]).toInt();
    if (mode == "wallpaper")
        return writeWallpaper(width, height, argv[4]);
    QGuiApplication app(argc, argv);
    QImage picture(width, height, QImage::Format_RGB32);
    QString title = QStringLiteral("capture-test-window");
    if (mode == "pattern") {
        picture = wallpaper(width, height);
        title = QString::fromLocal8Bit(argv[4]);
    } else {
        picture.fill(QColor(QString::fromLatin1(argv[4])));
    }
    PictureWindow window(picture, argc == 6 ? QByteArray(argv[5]).toInt() : 0);
    window.setTitle(title);
    window.resize(width, height);
    window.show();
    return app.exec();
}
