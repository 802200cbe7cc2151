// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "BenchFixtures.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void makeBlurred(benchmark::State& state, const char* file) {
    // The fixture is decoded and converted to RGB32 here, before the loop, so the timing covers
    // the blur alone.
    const ImageRef base = makeImageRef(fixtureImage(file));
    for (auto _ : state) {
        const ImageRef blurred = Renderer::makeBlurred(base);
        // Getting the input back means no blur was made, so the run is marked as an error instead
        // of reporting a meaningless time.
        if (blurred == base)
            state.SkipWithError("makeBlurred fell back to its input");
        benchmark::DoNotOptimize(blurred->constBits());
    }
}

// The yardstick: one plain copy of the same pixels into a buffer allocated beforehand.
void copyPixels(benchmark::State& state, const char* file) {
    const QImage& image = fixtureImage(file);
    QImage target(image.size(), image.format());
    for (auto _ : state) {
        // Size and format match, so one block covers both images: 3840 x 2160 at 4 bytes a pixel
        // is 33,177,600 bytes.
        std::memcpy(target.bits(), image.constBits(), image.sizeInBytes());
        // Makes the compiler treat the written pixels as used, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
}

void registerAll() {
    for (const BenchFixture& fixture : benchFixtures) {
        const std::string suffix = std::string("/") + fixture.name;
        // Only the file name's pointer is kept until the run; it points to a string literal, so it
        // stays valid.
        benchmark::RegisterBenchmark(("BM_MakeBlurred" + suffix).c_str(), makeBlurred, fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Memcpy" + suffix).c_str(), copyPixels, fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, registerAll);
}
