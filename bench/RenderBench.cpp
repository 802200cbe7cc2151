#include "BenchFixtures.h"
#include "Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>

static void BM_Copy4k(benchmark::State& state)
{
    const QImage& image = fixtureImage("desktop-3840x2160.png");
    QImage target(image.size(), image.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), image.constBits(), image.sizeInBytes());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Copy4k)->Unit(benchmark::kMillisecond)->UseRealTime();

PM_BENCH_MAIN_WITH_GUI()
