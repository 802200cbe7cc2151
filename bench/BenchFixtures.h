// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <benchmark/benchmark.h>

#include "model/Annotation.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <array>
#include <cstdlib>
#include <vector>

// The realistic screenshots shared by every benchmark: a 4K desktop, the same desktop over a
// textured wallpaper, and a 5K desktop.
struct BenchFixture {
    const char* name;
    const char* file;
};

inline constexpr std::array<BenchFixture, 3> benchFixtures{{
    {"desktop4k", "desktop-3840x2160.png"},
    {"textured4k", "desktop-textured-3840x2160.png"},
    {"desktop5k", "desktop-5120x2880.png"},
}};

inline QString fixturePath(const char* file) {
    const char* dir = std::getenv("PM_FIXTURES_DIR");
    return QString::fromUtf8(dir ? dir : PM_FIXTURES_DIR) + QLatin1Char('/') +
           QString::fromUtf8(file);
}

// Loaded once per process; aborts the run when the fixture is missing, since every figure
// would be meaningless.
inline const QImage& fixtureImage(const char* file) {
    static std::array<QImage, benchFixtures.size()> cache;
    for (std::size_t i = 0; i < benchFixtures.size(); ++i) {
        if (QString::fromUtf8(benchFixtures[i].file) != QString::fromUtf8(file))
            continue;
        if (cache[i].isNull())
            cache[i] = QImage(fixturePath(file)).convertToFormat(QImage::Format_RGB32);
        if (cache[i].isNull())
            std::abort();
        return cache[i];
    }
    std::abort();
}

// Annotations as a person makes them on a 4K or 5K screenshot: highlighted lines of text,
// blurred names and panels, and labels of the default size at 2 pixels per point, in turn.
inline std::vector<Annotation> typicalAnnotations(QSize size, int count) {
    std::vector<Annotation> items;
    for (int i = 0; i < count; ++i) {
        const double x = 100 + (i * 331) % (size.width() - 900);
        const double y = 100 + (i * 577) % (size.height() - 400);
        if (i % 3 == 0)
            items.push_back(HighlightAnnotation{QRectF(x, y, 620, 48)});
        else if (i % 3 == 1)
            items.push_back(BlurAnnotation{QRectF(x, y, 360, 220)});
        else
            items.push_back(TextAnnotation{QStringLiteral("Étape %1 : cliquer ici").arg(i),
                                           QPointF(x, y), QColor(230, 40, 40), 44});
    }
    return items;
}

// Runs the benchmarks registered statically and by `registerAll`, inside a GUI application on
// the offscreen platform: fonts and image plugins need one, widgets a QApplication.
template <class Application = QGuiApplication>
int runBenchmarks(int argc, char** argv, void (*registerAll)() = nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (registerAll)
        registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
