// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The yardstick for the benchmarks that time a window coming up: the least a Qt program does to
// show one. `--overlay` shows a frameless window over the whole screen that bypasses the window
// manager, as the capture tool's overlay does; without it, a plain managed window the size of an
// editor on that screen. Both paint one flat colour, and run until they are stopped.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace {

class FlatWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGray);
    }
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool overlay = app.arguments().contains(QStringLiteral("--overlay"));
    FlatWindow window;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (overlay) {
        window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::X11BypassWindowManagerHint);
        window.setGeometry(screen->geometry());
    } else {
        const QRect area = screen->availableGeometry();
        window.resize(area.size() * 3 / 4);
    }
    window.show();
    return app.exec();
}
