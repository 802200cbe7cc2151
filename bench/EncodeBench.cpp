// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "BenchFixtures.h"
#include "imageio/ImageEncoder.h"

#include <QBuffer>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 2 pixels per point, what a HiDPI capture is exported at.
constexpr double benchDpi = 144;

// The fixture image is fetched before the loop, so only the encoding is timed. A failed encode
// marks the run as an error and returns, which leaves its bytes counter unset.
void BM_EncodePng(benchmark::State& state, const char* file) {
    const QImage& image = fixtureImage(file);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png =
            ImageEncoder::encode(image, ImageEncoder::ImageType::png, benchDpi);
        if (!png) {
            state.SkipWithError("encode failed");
            return;
        }
        // Overwritten on each pass, so the counter below reports the size of the last file, not a
        // sum.
        bytes = png->size();
    }
    state.counters["bytes"] = double(bytes);
}

// The baseline: Qt's own PNG writer with its default settings.
void BM_QImageWriterPng(benchmark::State& state, const char* file) {
    // A copy, unlike in the other benchmarks here: setting the resolution detaches it and leaves
    // the shared fixture as it was.
    QImage image = fixtureImage(file);
    // benchDpi in dots per metre: 144 / 0.0254 = 5669.3, stored as the whole number 5669. Change
    // both together.
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(5669);
    qsizetype bytes = 0;
    for (auto _ : state) {
        // A new array per pass, so every write starts empty and its growth is part of the measured
        // time.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            state.SkipWithError("QImageWriter failed");
            return;
        }
        bytes = png.size();
    }
    state.counters["bytes"] = double(bytes);
}

// No quality is passed here, so the figure set in BM_QImageWriterJpeg has to be kept in step by
// hand.
void BM_EncodeJpeg(benchmark::State& state, const char* file) {
    const QImage& image = fixtureImage(file);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> jpeg =
            ImageEncoder::encode(image, ImageEncoder::ImageType::jpeg, benchDpi);
        if (!jpeg) {
            state.SkipWithError("encode failed");
            return;
        }
        bytes = jpeg->size();
    }
    state.counters["bytes"] = double(bytes);
}

// For comparison only: Qt's JPEG writer at the same quality.
void BM_QImageWriterJpeg(benchmark::State& state, const char* file) {
    // A reference is enough, as no resolution is set on this image.
    const QImage& image = fixtureImage(file);
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (!writer.write(image)) {
            state.SkipWithError("QImageWriter failed");
            return;
        }
        bytes = jpeg.size();
    }
    state.counters["bytes"] = double(bytes);
}

void registerAll() {
    using Function = void (*)(benchmark::State&, const char*);
    const std::pair<const char*, Function> benchmarks[] = {
        {"BM_EncodePng/", BM_EncodePng},
        {"BM_QImageWriterPng/", BM_QImageWriterPng},
        {"BM_EncodeJpeg/", BM_EncodeJpeg},
        {"BM_QImageWriterJpeg/", BM_QImageWriterJpeg},
    };
    for (const BenchFixture& fixture : benchFixtures) {
        for (const auto& [prefix, function] : benchmarks) {
            // Prefix and fixture name form the full name, such as BM_EncodePng/ followed by the
            // fixture's name. The library copies that temporary string, but fixture.file is kept
            // as a pointer and must stay valid until the benchmarks have run.
            benchmark::RegisterBenchmark((std::string(prefix) + fixture.name).c_str(), function,
                                         fixture.file)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, registerAll);
}
