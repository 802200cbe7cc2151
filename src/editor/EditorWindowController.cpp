#include "editor/EditorWindowController.h"

#include "canvas/CanvasView.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorWindow.h"
#include "editor/ImageExport.h"
#include "editor/InfoLabel.h"
#include "editor/InitialWindowSize.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString hintFor(Tool tool) {
    switch (tool) {
    case Tool::text:
        return QStringLiteral("Cliquez pour écrire · cliquez un texte pour le modifier · "
                              "glissez-le pour le déplacer");
    case Tool::highlight:
        return QStringLiteral("Glissez sur la zone à surligner");
    case Tool::blur:
        return QStringLiteral("Glissez sur la zone à flouter");
    case Tool::crop:
        return QStringLiteral("Tracez la zone à garder, puis \u21A9\uFE0E ou double-clic pour "
                              "valider · Échap pour annuler");
    }
    return {};
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

EditorWindowController::EditorWindowController(ImageRef image, double pixelsPerPoint,
                                               EditorServices services)
    : platform(std::move(services))
    , captureDate(QDateTime::currentDateTime()) {
    const QSize imagePixels = image ? image->size() : QSize();
    canvasView = new CanvasView(std::move(image), pixelsPerPoint);
    editorWindow = std::make_unique<EditorWindow>();
    editorWindow->resize(initialContentSize(imagePixels, pixelsPerPoint, availableScreenArea()));
    editorWindow->setWindowTitle(QStringLiteral("Pixelmarque"));
    editorWindow->setMinimumSize(680, 380);
    editorWindow->editor = this;
    buildUI();

    const QPointer<EditorWindowController> self(this);
    canvasView->onStateChange = [self] {
        if (self)
            self->refreshControls();
    };
    canvasView->onToolShortcut = [self](Tool tool) {
        if (self)
            self->select(tool);
    };
    select(Tool::highlight);
    refreshControls();
    canvasView->setFocus();
}

EditorWindowController::~EditorWindowController() {
    // The window and the canvas die after this body, while this object still looks alive to
    // the weak references they hold: cut them first.
    canvasView->onStateChange = nullptr;
    canvasView->onToolShortcut = nullptr;
    editorWindow->editor = nullptr;
    delete shareMenu;
}

void EditorWindowController::buildUI() {
    auto* layout = new QVBoxLayout(editorWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(separator());
    layout->addWidget(canvasView, 1);
    layout->addWidget(separator());
    layout->addWidget(buildBottomBar());
}

QString EditorWindowController::defaultName() const {
    return ::defaultName(captureDate);
}

void EditorWindowController::select(Tool tool) {
    if (QAbstractButton* button = toolControl->button(rawValue(tool)))
        button->setChecked(true);
    canvasView->setTool(tool);
    refreshControls();
}

void EditorWindowController::refreshControls() {
    undoButton->setEnabled(canvasView->canUndo());
    redoButton->setEnabled(canvasView->canRedo());
    const Tool tool = canvasView->tool();
    cropApplyButton->setHidden(tool != Tool::crop || !canvasView->pendingCrop());
    textOptions->setHidden(tool != Tool::text);
    const QSize size = canvasView->imageSize();
    infoLabel->setText(QStringLiteral("%1 \u00D7 %2 px  \u2014  %3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(hintFor(tool)));
}

void EditorWindowController::toolChanged(int id) {
    if (const std::optional<Tool> tool = toolFromRawValue(id))
        select(*tool);
    canvasView->setFocus();
}

void EditorWindowController::sizeChanged(int index) {
    if (index >= 0)
        canvasView->setTextPointSize(sizePopup->itemData(index).toDouble());
}

void EditorWindowController::selectSwatch(ColorSwatch* clicked) {
    for (ColorSwatch* swatch : swatches)
        swatch->setSelected(swatch == clicked);
    canvasView->setTextColor(clicked->color());
}

void EditorWindowController::undo() {
    canvasView->undo();
}

void EditorWindowController::redo() {
    canvasView->redo();
}

void EditorWindowController::applyCrop() {
    canvasView->applyCrop();
    canvasView->setFocus();
}

void EditorWindowController::windowWillClose() {
    if (onClose)
        onClose(this);
}
