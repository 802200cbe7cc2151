// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Opens an editor on an annotated 200 × 100 image at 2 pixels per point, copies it, prints
// "copied" and stays alive (the X selection belongs to the process) until its input closes.
// Driven by clipboard-xvfb.sh on a real X server.
#include "canvas/CanvasView.h"
#include "editor/EditorWindow.h"
#include "editor/EditorWindowController.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    EditorWindowController editor(
        makeImageRef(image), 2,
        {std::make_shared<NullSound>(), std::make_shared<NullShareServices>()});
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
