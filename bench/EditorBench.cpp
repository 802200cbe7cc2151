// The copy command of the editor on annotated 4K and 5K screenshots: from the command to the
// clipboard holding the PNG, with the flattened image already cached by the canvas (as after
// any edit has been painted) and with a fresh flattening. Baseline side by side: encoding the
// same flattened image as PNG alone.
#include "BenchFixtures.h"
#include "CanvasView.h"
#include "EditorWindowController.h"
#include "Renderer.h"
#include "null/NullShareServices.h"
#include "null/NullSound.h"

#include <QApplication>

#include <memory>
#include <string>

namespace {

// Highlighted lines, blurred names and a few labels, as on a screenshot prepared for a report.
std::vector<Annotation> annotations(QSize size) {
    std::vector<Annotation> items;
    for (int i = 0; i < 12; ++i) {
        const double x = 100 + (i * 331) % (size.width() - 900);
        const double y = 100 + (i * 577) % (size.height() - 400);
        if (i % 3 == 0)
            items.push_back(HighlightAnnotation{QRectF(x, y, 620, 48)});
        else if (i % 3 == 1)
            items.push_back(BlurAnnotation{QRectF(x, y, 360, 220)});
        else
            items.push_back(TextAnnotation{QStringLiteral("Étape %1").arg(i), QPointF(x, y),
                                           QColor(255, 59, 48), 44});
    }
    return items;
}

std::unique_ptr<EditorWindowController> annotatedEditor(const char* file) {
    auto editor = std::make_unique<EditorWindowController>(
        makeImageRef(fixtureImage(file)), 2.0,
        EditorServices{std::make_shared<NullSound>(), std::make_shared<NullShareServices>()});
    EditState state = editor->canvas()->state();
    state.items = annotations(state.base->size());
    editor->canvas()->setState(state);
    editor->canvas()->renderedImage(); // the canvas caches it, as after a repaint
    return editor;
}

void copyCached(benchmark::State& state, const char* file) {
    auto editor = annotatedEditor(file);
    for (auto _ : state)
        editor->copyImage();
}

void copyFresh(benchmark::State& state, const char* file) {
    auto editor = annotatedEditor(file);
    for (auto _ : state) {
        state.PauseTiming();
        editor->canvas()->setState(editor->canvas()->state()); // drops the flattened image
        state.ResumeTiming();
        editor->copyImage();
    }
}

void encodeAlone(benchmark::State& state, const char* file) {
    auto editor = annotatedEditor(file);
    const ImageRef image = editor->canvas()->renderedImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::encode(*image, Renderer::ImageType::png, 144));
}

void registerAll() {
    for (const BenchFixture& fixture : benchFixtures) {
        const std::string suffix = std::string("/") + fixture.name;
        benchmark::RegisterBenchmark(("BM_CopyImage" + suffix).c_str(), copyCached, fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_CopyImageFresh" + suffix).c_str(), copyFresh,
                                     fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_EditorEncodePng" + suffix).c_str(), encodeAlone,
                                     fixture.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv, registerAll);
}
