// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "BenchFixtures.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Copies the same picture the render benchmarks draw on, so its time is the cost of merely moving
// one frame's bytes.
void BM_Copy4k(benchmark::State& state) {
    const QImage& image = fixtureImage("desktop-3840x2160.png");
    QImage target(image.size(), image.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), image.constBits(), image.sizeInBytes());
        // Nothing reads the copy, so without this barrier the compiler could drop the memcpy.
        benchmark::ClobberMemory();
    }
}

void BM_Render4k20(benchmark::State& state) {
    const ImageRef base = makeImageRef(fixtureImage("desktop-3840x2160.png"));
    // Blurred once before the loop, so the timings cover render() alone.
    const ImageRef blurred = Renderer::makeBlurred(base);
    const EditState edit{base, typicalAnnotations(base->size(), 20)};
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::render(edit, *blurred));
}

// The same with every label new to the renderer (as after a change of text size), so that no
// label bitmap can be reused.
void BM_Render4k20FreshLabels(benchmark::State& state) {
    const ImageRef base = makeImageRef(fixtureImage("desktop-3840x2160.png"));
    const ImageRef blurred = Renderer::makeBlurred(base);
    EditState edit{base, typicalAnnotations(base->size(), 20)};
    double size = 44;
    for (auto _ : state) {
        // The first pass uses 44.001 and the thousandth about 45: no size repeats, yet the labels
        // grow too little to change the work much.
        size += 0.001;
        for (Annotation& item : edit.items)
            if (auto* label = std::get_if<TextAnnotation>(&item))
                label->size = size;
        benchmark::DoNotOptimize(Renderer::render(edit, *blurred));
    }
}

} // namespace

// Real time measures the wall clock; the default, the main thread's CPU time, would miss work done
// on other threads.
BENCHMARK(BM_Copy4k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render4k20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render4k20FreshLabels)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
