// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QSize>

// Shows the busy cursor over every window of the app for as long as it lives, around work that
// blocks the event loop: reading a file, the first blur of an image, an export. It is on the
// screen before the constructor returns, and goes when the guard is destroyed, also by an
// exception. Without a GUI application (command-line tools, GUI-less tests) it does nothing.
class BusyCursor {
public:
    // Shown whatever the work: for steps whose length nothing tells in advance.
    BusyCursor();
    // Shown only for work on an image of at least longWorkPixels pixels.
    explicit BusyCursor(QSize imageSize);
    ~BusyCursor();

    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // The smallest image whose blur source or PNG encoding may take about 150 ms, from which a
    // wait is felt; below it the cursor would only flicker, at every copy of a small screenshot.
    // Measured on two shared cores under load (median of five): blur and PNG each about 55 ms
    // at 2.1 Mpx (full HD), 130 ms at 4.1 Mpx (2560 x 1600), 195 ms at 6 Mpx, 190 ms at 8.3 Mpx
    // (4K), 330-440 ms at 14.7 Mpx (5K), 1.7-2 s at 64 Mpx. The bound errs on the slow side.
    static constexpr qint64 longWorkPixels = 4'000'000;
    static bool isLongWork(QSize imageSize);

    bool isShown() const { return shown; }

private:
    void show();

    bool shown = false;
};
