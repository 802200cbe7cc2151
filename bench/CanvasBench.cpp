// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The canvas on the 5K fixture in a 1600 × 1000 view: a paint while a highlight or blur
// rectangle is dragged, a label drag event with its repaint over 20 annotations, and the memory
// that 100 undoable edits add. Baselines side by side: an idle repaint and a full flattening.
#include "BenchFixtures.h"
#include "canvas/CanvasView.h"
#include "render/Renderer.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

const char* const fixture = "desktop-5120x2880.png";
const QSize viewSize(1600, 1000);

std::unique_ptr<CanvasView> shownCanvas() {
    auto canvas = std::make_unique<CanvasView>(makeImageRef(fixtureImage(fixture)), 2.0);
    canvas->resize(viewSize);
    canvas->show();
    QCoreApplication::processEvents();
    canvas->repaint();
    return canvas;
}

QPointF widgetPoint(const CanvasView& canvas, QPointF image) {
    const QRectF rect = canvas.imageRect();
    const double s = canvas.viewScale();
    return {rect.x() + s * image.x(), canvas.height() - (rect.y() + s * image.y())};
}

void send(CanvasView& canvas, QEvent::Type type, QPointF image) {
    const QPointF at = widgetPoint(canvas, image);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

void rectangleDrag(benchmark::State& state, Tool tool) {
    auto canvas = shownCanvas();
    canvas->setTool(tool);
    send(*canvas, QEvent::MouseButtonPress, QPointF(1000, 800));
    send(*canvas, QEvent::MouseMove, QPointF(2000, 1500));
    canvas->repaint(); // the first preview computes the blurred source
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 50;
        send(*canvas, QEvent::MouseMove, QPointF(2000 + 20 * step, 1500 + 10 * step));
        canvas->repaint();
    }
    send(*canvas, QEvent::MouseButtonRelease, QPointF(2000, 1500));
}

// Counts the paints a widget receives, to show that each event below was painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The same drag through the event loop: the event, then the (partial) repaint it asked for.
void rectangleDragEvents(benchmark::State& state, Tool tool) {
    auto canvas = shownCanvas();
    PaintCounter counter;
    canvas->installEventFilter(&counter);
    canvas->setTool(tool);
    send(*canvas, QEvent::MouseButtonPress, QPointF(1000, 800));
    send(*canvas, QEvent::MouseMove, QPointF(2000, 1500));
    canvas->repaint();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 50;
        send(*canvas, QEvent::MouseMove, QPointF(2000 + 20 * step, 1500 + 10 * step));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    state.counters["paints_per_event"] =
        static_cast<double>(counter.paints - 1) / static_cast<double>(state.iterations());
    send(*canvas, QEvent::MouseButtonRelease, QPointF(2000, 1500));
}

void BM_CanvasHighlightDragEvent(benchmark::State& state) {
    rectangleDragEvents(state, Tool::highlight);
}
void BM_CanvasBlurDragEvent(benchmark::State& state) {
    rectangleDragEvents(state, Tool::blur);
}

void BM_CanvasHighlightDrag(benchmark::State& state) {
    rectangleDrag(state, Tool::highlight);
}
void BM_CanvasBlurDrag(benchmark::State& state) {
    rectangleDrag(state, Tool::blur);
}

void BM_CanvasIdleRepaint(benchmark::State& state) {
    auto canvas = shownCanvas();
    for (auto _ : state)
        canvas->repaint();
}

// Grabs the lowest label, so that most annotations lie above it.
void BM_CanvasLabelMove20(benchmark::State& state) {
    auto canvas = shownCanvas();
    EditState edit = canvas->state();
    edit.items = typicalAnnotations(edit.base->size(), 20);
    canvas->setState(edit);
    canvas->setTool(Tool::text);
    canvas->repaint();
    const auto& label = std::get<TextAnnotation>(edit.items[2]);
    const QPointF grab = label.origin + QPointF(20, 20);
    send(*canvas, QEvent::MouseButtonPress, grab);
    send(*canvas, QEvent::MouseMove, grab + QPointF(5, 5));
    canvas->repaint(); // the first drag event builds the layer below the label
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 100;
        send(*canvas, QEvent::MouseMove, grab + QPointF(7 * step, 3 * step));
        canvas->repaint();
    }
    send(*canvas, QEvent::MouseButtonRelease, grab);
}

// What a label move would cost if each drag event flattened the full image.
void BM_Render5k20(benchmark::State& state) {
    const ImageRef base = makeImageRef(fixtureImage(fixture));
    const ImageRef blurred = Renderer::makeBlurred(base);
    EditState edit{base, typicalAnnotations(base->size(), 20)};
    auto& label = std::get<TextAnnotation>(edit.items[2]);
    for (auto _ : state) {
        label.origin += QPointF(0.37, 0.21);
        benchmark::DoNotOptimize(Renderer::render(edit, *blurred));
    }
}

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double heapInUseMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

void edit(CanvasView& canvas, int i) {
    canvas.setTool(i % 2 ? Tool::blur : Tool::highlight);
    const QPointF from(200 + 40 * (i % 100), 200 + 20 * (i % 100));
    send(canvas, QEvent::MouseButtonPress, from);
    send(canvas, QEvent::MouseMove, from + QPointF(300, 100));
    send(canvas, QEvent::MouseButtonRelease, from + QPointF(300, 100));
    canvas.repaint();
}

// 100 undoable edits, each painted, measured once every cache is full (flattened image, blurred
// source, display copies) and the allocator has settled: the first replacement of a
// display-size buffer leaves one buffer's worth of free heap with glibc for good, which is
// not the history's doing. Both the resident size and the bytes in use are reported.
void BM_CanvasHundredEdits(benchmark::State& state) {
    for (auto _ : state) {
        auto canvas = shownCanvas();
        for (int i = 0; i < 3; ++i)
            edit(*canvas, i + 100);
        const double residentBefore = residentMegabytes();
        const double inUseBefore = heapInUseMegabytes();
        for (int i = 0; i < 100; ++i)
            edit(*canvas, i);
        state.counters["rss_growth_MB"] = residentMegabytes() - residentBefore;
        state.counters["heap_growth_MB"] = heapInUseMegabytes() - inUseBefore;
        state.counters["items"] = static_cast<double>(canvas->state().items.size());
    }
}

} // namespace

BENCHMARK(BM_CanvasIdleRepaint)
    ->Name("BM_CanvasIdleRepaint/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasHighlightDrag)
    ->Name("BM_CanvasHighlightDrag/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasBlurDrag)
    ->Name("BM_CanvasBlurDrag/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasHighlightDragEvent)
    ->Name("BM_CanvasHighlightDragEvent/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasBlurDragEvent)
    ->Name("BM_CanvasBlurDragEvent/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasLabelMove20)
    ->Name("BM_CanvasLabelMove20/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Render5k20)
    ->Name("BM_Render5k20/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CanvasHundredEdits)
    ->Name("BM_CanvasHundredEdits/desktop5k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
