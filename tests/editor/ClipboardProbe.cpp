// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Opens an editor on an annotated 200 × 100 image at 2 pixels per point (white, or the image
// file given as argument, opened as the app opens files), copies it, prints "copied" and stays
// alive (the X selection belongs to the process) until its input closes. With --profile, prints
// the ICC profile the test images are tagged with instead. Driven by clipboard-xvfb.sh on a
// real X server.
#include "IccProfiles.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "imageio/ImageLoader.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace {

ImageRef openedImage(const char* path) {
    if (!path) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        return makeImageRef(image);
    }
    QFile file(QString::fromLocal8Bit(path));
    const std::optional<LoadedImage> loaded =
        file.open(QIODevice::ReadOnly) ? decodeImage(file.readAll(), 1) : std::nullopt;
    return loaded ? loaded->image : ImageRef();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1] == std::string_view("--profile")) {
        const QByteArray profile = icc::markedDisplayP3();
        return std::fwrite(profile.constData(), 1, size_t(profile.size()), stdout) ==
                       size_t(profile.size())
                   ? 0
                   : 1;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const ImageRef image = openedImage(argc > 1 ? argv[1] : nullptr);
    if (!image) {
        std::fprintf(stderr, "%s: cannot open the image\n", argv[1]);
        return 1;
    }
    EditorWindowController editor(
        image, 2, {std::make_shared<NullSound>(), std::make_shared<NullShareServices>()});
    EditState state = editor.canvas()->state();
    state.items.push_back(HighlightAnnotation{QRectF(0, 0, 100, 100)});
    editor.canvas()->setState(state);
    editor.window()->show();

    QTimer::singleShot(300, &editor, [&editor] {
        editor.copyImage();
        std::printf("copied\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit); // never outlive a broken run
    return app.exec();
}
