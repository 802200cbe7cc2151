// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "BenchFixtures.h"
#include "imageio/BmpImage.h"
#include "imageio/ImageLoader.h"
#include "imageio/PngDecoder.h"
#include "imageio/PngEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The bytes of a fixture file, read once: both sides decode from memory.
QByteArray fileBytes(const char* file) {
    QFile in(fixturePath(file));
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    return in.readAll();
}

// The same screenshot as a JPEG at the quality the editor saves with.
QByteArray jpegBytes(const char* file) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(fixtureImage(file)))
        std::abort();
    return bytes;
}

// The screenshot as the capture tool writes it for a person: a PNG.
QByteArray captureBytes(const char* file) {
    const std::optional<QByteArray> bytes =
        PngEncoder::encode(fixtureImage(file), 72, PngEncoder::automaticParts, {},
                           PngEncoder::Compression::small);
    if (!bytes)
        std::abort();
    return *bytes;
}

// ... and for the app to read once: a plain BMP of the pixels.
QByteArray privateCaptureBytes(const char* file) {
    const QImage& image = fixtureImage(file);
    std::optional<QByteArray> bytes = BmpImage::header(image.size(), 72);
    if (!bytes)
        std::abort();
    bytes->append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return *bytes;
}

// The baseline: Qt's reader alone, over the same bytes in memory.
void BM_QImageReader(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image;
        if (!reader.read(&image)) {
            state.SkipWithError("QImageReader failed");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DecodeImage(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state) {
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        if (!loaded) {
            state.SkipWithError("decodeImage failed");
            return;
        }
        benchmark::DoNotOptimize(loaded->image->constBits());
    }
    state.counters["bytes"] = double(bytes.size());
}

// The fast PNG path alone, without the loader's resolution reading around it.
void BM_DecodePng(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state) {
        const PngDecoding decoded = decodePng(bytes);
        if (decoded.outcome != PngDecoding::Outcome::decoded) {
            state.SkipWithError("decodePng left the file alone");
            return;
        }
        benchmark::DoNotOptimize(decoded.image.constBits());
    }
}

// What opening a file spends before reading it whole: judging its first bytes.
void BM_JudgeImageHead(benchmark::State& state, const QByteArray& bytes) {
    const QByteArray head = bytes.left(imageHeadBytes);
    for (auto _ : state) {
        if (judgeImageHead(head) != ImageHead::mayDecode) {
            state.SkipWithError("judgeImageHead refused the file");
            return;
        }
    }
}

void registerAll() {
    static std::vector<std::pair<std::string, QByteArray>> inputs;
    for (const BenchFixture& fixture : benchFixtures)
        inputs.emplace_back(fixture.name, fileBytes(fixture.file));
    inputs.emplace_back("desktop4k-jpeg", jpegBytes(benchFixtures[0].file));
    using Function = void (*)(benchmark::State&, const QByteArray&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"BM_QImageReader/", BM_QImageReader},
        {"BM_DecodeImage/", BM_DecodeImage},
        {"BM_DecodePng/", BM_DecodePng},
        {"BM_JudgeImageHead/", BM_JudgeImageHead},
    };
    for (const auto& [name, bytes] : inputs) {
        for (const auto& [prefix, function] : benchmarks) {
            if (function == BM_DecodePng && name.ends_with("-jpeg"))
                continue;
            benchmark::RegisterBenchmark((prefix + name).c_str(), function, bytes)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // The app opening the capture tool's file: as written for a person, and as written for the
    // app alone (PIXELMARQUE_CAPTURE_FILE=private), which must read back no slower.
    static std::vector<std::pair<std::string, QByteArray>> captures;
    for (const BenchFixture& fixture : benchFixtures) {
        if (!std::string(fixture.name).ends_with("4k"))
            continue;
        captures.emplace_back(std::string(fixture.name) + "-capture",
                              captureBytes(fixture.file));
        captures.emplace_back(std::string(fixture.name) + "-capture-private",
                              privateCaptureBytes(fixture.file));
    }
    for (const auto& [name, bytes] : captures) {
        benchmark::RegisterBenchmark(("BM_DecodeImage/" + name).c_str(), BM_DecodeImage, bytes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, registerAll);
}
