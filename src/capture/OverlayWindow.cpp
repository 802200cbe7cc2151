// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayWindow.h"

#include "capture/QtScreenRatio.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

QRegion scaled(const QRegion& region, double factor) {
    QRegion result;
    for (const QRect& rect : region) {
        const QRectF exact(rect.x() * factor, rect.y() * factor, rect.width() * factor,
                           rect.height() * factor);
        result += exact.toAlignedRect();
    }
    return result;
}

// The first frame lands in a backing store Qt has just allocated: a 4K screen's is 33 MB whose
// pages would each be faulted in by the copy of the frozen picture, which then costs twice what
// the copy alone does. Asking the kernel for all of them at once is much cheaper. A kernel
// without MADV_POPULATE_WRITE (before Linux 5.14) refuses, and the copy faults them in as before.
void populate(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || !engine->paintDevice() || engine->paintDevice()->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t begin = first / page * page;
    const std::uintptr_t end = first + std::uintptr_t(image->sizeInBytes());
#if defined(MADV_POPULATE_WRITE)
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}

} // namespace

OverlayWindow::OverlayWindow(const ScreenArea& area_, Handlers handlers_)
    : area(area_)
    , handlers(std::move(handlers_)) {
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setTitle(QStringLiteral("pixelmarque-screencapture"));
    setCursor(Qt::CrossCursor);
    // Qt keeps a screen's top-left corner in device pixels and divides only its size.
    QRect logical(area.geometry.topLeft(), area.geometry.size() / area.devicePixelRatio);
    if (QScreen* screen = qtScreenFor(area)) {
        setScreen(screen);
        logical = screen->geometry();
    }
    setGeometry(logical);
}

void OverlayWindow::setFrozen(QImage frozen) {
    painter.emplace(std::move(frozen), area.geometry.topLeft(), area.devicePixelRatio);
    painted = false;
    update();
}

void OverlayWindow::setView(const OverlayView& next) {
    if (next.mode != view.mode)
        setCursor(next.mode == SelectionMode::window ? Qt::PointingHandCursor : Qt::CrossCursor);
    // Until the first paint, which covers the whole window, there is nothing to mend; and
    // measuring the labels then would load fonts before the window is even mapped.
    if (!painted) {
        view = next;
        return;
    }
    const QRegion damage = painter->damage(view, next);
    view = next;
    if (!damage.isEmpty())
        update(scaled(damage, 1.0 / area.devicePixelRatio));
}

// Qt would otherwise flush its blank backing store on the first expose.
bool OverlayWindow::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (!painter &&
        (type == QEvent::Expose || type == QEvent::Paint || type == QEvent::UpdateRequest))
        return true;
    return QRasterWindow::event(event);
}

void OverlayWindow::paintEvent(QPaintEvent* event) {
    QPainter target(this);
    if (!painted)
        populate(target);
    // The picture is painted at its own pixels per logical pixel: one to one where that is the
    // screen's ratio (always on X11), resampled where a compositor drew the layout at another
    // screen's larger scale.
    const double ratio = area.devicePixelRatio;
    target.scale(1.0 / ratio, 1.0 / ratio);
    painter->paint(target, view, scaled(event->region(), ratio));
    painted = true;
}

QPoint OverlayWindow::toDesktop(QPointF local) const {
    const double ratio = area.devicePixelRatio;
    return area.geometry.topLeft() +
           QPoint(int(std::lround(local.x() * ratio)), int(std::lround(local.y() * ratio)));
}

void OverlayWindow::mouseMoveEvent(QMouseEvent* event) {
    handlers.onMove(toDesktop(event->position()));
}

void OverlayWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        handlers.onCancel();
    else if (event->button() == Qt::LeftButton)
        handlers.onPress(toDesktop(event->position()));
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        handlers.onRelease(toDesktop(event->position()));
}

void OverlayWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        handlers.onCancel();
    else if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        handlers.onToggleMode();
}
