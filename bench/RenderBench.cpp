#include "BenchFixtures.h"
#include "Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Twenty annotations of the sizes a person makes on a 4K screenshot: highlighted lines of
// text, blurred names and panels, and labels of the default size at 2 pixels per point.
std::vector<Annotation> twentyAnnotations(QSize size) {
    std::vector<Annotation> items;
    for (int i = 0; i < 20; ++i) {
        const double x = 100 + (i * 331) % (size.width() - 900);
        const double y = 100 + (i * 577) % (size.height() - 400);
        switch (i % 3) {
        case 0:
            items.push_back(HighlightAnnotation{QRectF(x, y, 620, 48)});
            break;
        case 1:
            items.push_back(BlurAnnotation{QRectF(x, y, 360, 220)});
            break;
        default:
            items.push_back(TextAnnotation{QStringLiteral("Étape %1 : cliquer ici").arg(i),
                                           QPointF(x, y), QColor(230, 40, 40), 44});
        }
    }
    return items;
}

void BM_Copy4k(benchmark::State& state) {
    const QImage& image = fixtureImage("desktop-3840x2160.png");
    QImage target(image.size(), image.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), image.constBits(), image.sizeInBytes());
        benchmark::ClobberMemory();
    }
}

void BM_Render4k20(benchmark::State& state) {
    const ImageRef base = makeImageRef(fixtureImage("desktop-3840x2160.png"));
    const ImageRef blurred = Renderer::makeBlurred(base);
    const EditState edit{base, twentyAnnotations(base->size())};
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::render(edit, *blurred));
}

// The same with every label new to the renderer (as after a change of text size), so that no
// label bitmap can be reused.
void BM_Render4k20FreshLabels(benchmark::State& state) {
    const ImageRef base = makeImageRef(fixtureImage("desktop-3840x2160.png"));
    const ImageRef blurred = Renderer::makeBlurred(base);
    EditState edit{base, twentyAnnotations(base->size())};
    double size = 44;
    for (auto _ : state) {
        size += 0.001;
        for (Annotation& item : edit.items)
            if (auto* label = std::get_if<TextAnnotation>(&item))
                label->size = size;
        benchmark::DoNotOptimize(Renderer::render(edit, *blurred));
    }
}

} // namespace

BENCHMARK(BM_Copy4k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render4k20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render4k20FreshLabels)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
