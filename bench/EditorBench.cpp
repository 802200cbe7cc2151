// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The copy command of the editor on annotated 4K and 5K screenshots: from the command to the
// clipboard holding the PNG, with the flattened image already cached by the canvas (as after
// any edit has been painted) and with a fresh flattening. Baseline side by side: encoding the
// same flattened image as PNG alone.
#include "BenchFixtures.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindowController.h"
#include "imageio/ImageEncoder.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"
#include "render/Renderer.h"

#include <QApplication>

#include <memory>
#include <string>

namespace {

std::unique_ptr<EditorWindowController> annotatedEditor(const char* file) {
    auto editor = std::make_unique<EditorWindowController>(
        makeImageRef(fixtureImage(file)), 2.0,
        EditorServices{std::make_shared<NullSound>(), std::make_shared<NullShareServices>()});
    EditState state = editor->canvas()->state();
    state.items = typicalAnnotations(state.base->size(), 12);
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
        benchmark::DoNotOptimize(ImageEncoder::encode(*image, ImageEncoder::ImageType::png, 144));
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
