#include "editor/EditorWindowController.h"

#include "canvas/CanvasView.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorIcons.h"
#include "editor/EditorWindow.h"
#include "editor/FormatHandler.h"
#include "editor/ImageExport.h"
#include "editor/ImageExporter.h"
#include "editor/InfoLabel.h"
#include "editor/InitialWindowSize.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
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

const QString lastSaveDirectoryKey = QStringLiteral("lastSaveDirectory");
const int closeDelayAfterCopy = 550; // ms: long enough to see "Copié ✓"

QSettings settings() {
    return QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"));
}

QString saveStartFolder() {
    const QString last = settings().value(lastSaveDirectoryKey).toString();
    if (!last.isEmpty())
        return last;
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    return desktops.isEmpty() ? QString() : desktops.constFirst();
}

} // namespace

EditorWindowController::EditorWindowController(ImageRef image, double pixelsPerPoint,
                                               EditorServices services)
    : platform(std::move(services))
    , captureDate(QDateTime::currentDateTime()) {
    const QSize imagePixels = image ? image->size() : QSize();
    canvasView = new CanvasView(std::move(image), pixelsPerPoint);
    exporter = std::make_unique<ImageExporter>(canvasView->session());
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

// Commits a label still being typed, then flattens. A failed flattening is reported rather
// than exported as the bare image.
std::optional<ImageRef> EditorWindowController::imageToExport() {
    canvasView->commitTextField();
    std::optional<ImageRef> image = exporter->image();
    if (!image)
        showAlert(QStringLiteral("L'image annotée n'a pas pu être préparée : rien n'a été "
                                 "exporté. Vos annotations sont conservées."));
    return image;
}

void EditorWindowController::showAlert(const QString& message) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                        QStringLiteral("Pixelmarque"), QMessageBox::Ok, editorWindow.get());
    alert->setInformativeText(message);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void EditorWindowController::copyImage() {
    const std::optional<ImageRef> image = imageToExport();
    if (!image || !exporter->copy(*image))
        return;
    copyButton->setText(QStringLiteral("Copié \u2713"));
    copyButton->setIcon(editorIcon(EditorIcon::copied));
    copyButton->setAccessibleDescription(QStringLiteral("Copié"));
    platform.sound->play(Sound::Event::complete);
    QTimer::singleShot(closeDelayAfterCopy, this, [this] { editorWindow->close(); });
}

void EditorWindowController::saveImage() {
    if (!editorWindow)
        return;
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    // Qt's own dialog: it is the one that can be window-modal on every desktop and that lets the
    // format choice rewrite the name.
    auto* dialog = new QFileDialog(editorWindow.get());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters({FormatHandler::pngFilter, FormatHandler::jpegFilter});
    const QString start = saveStartFolder();
    if (!start.isEmpty())
        dialog->setDirectory(start);
    dialog->selectFile(defaultName() + QStringLiteral(".png"));
    auto* format = new FormatHandler(dialog, dialog);
    connect(dialog, &QFileDialog::filterSelected, format, &FormatHandler::changed);
    const QPointer<EditorWindowController> self(this);
    const ImageRef rendered = *image;
    connect(dialog, &QFileDialog::fileSelected, this, [self, rendered](const QString& path) {
        if (self && !path.isEmpty())
            self->finishSave(path, rendered);
    });
    dialog->open();
}

void EditorWindowController::finishSave(const QString& path, const ImageRef& image) {
    const ImageExporter::SaveResult saved = exporter->save(path, image);
    if (saved.status == ImageExporter::SaveResult::Status::notEncoded)
        return;
    if (saved.status == ImageExporter::SaveResult::Status::notWritten) {
        showAlert(QStringLiteral("L'image n'a pas pu être enregistrée sous « %1 ».\n%2")
                      .arg(QFileInfo(path).fileName(), saved.failure));
        return;
    }
    settings().setValue(lastSaveDirectoryKey, QFileInfo(path).absolutePath());
    editorWindow->close();
}

void EditorWindowController::shareImage() {
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    const std::optional<QString> path = exporter->writeShareFile(*image, defaultName());
    if (!path)
        return;
    showShareMenu(*path);
}

void EditorWindowController::showShareMenu(const QString& filePath) {
    delete shareMenu;
    shareMenu = new QMenu(editorWindow.get());
    shareMenu->setObjectName(QStringLiteral("shareMenu"));
    shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ShareService& service : platform.share->available()) {
        QAction* action = shareMenu->addAction(service.title);
        connect(action, &QAction::triggered, shareMenu,
                [share = service.share, filePath] { share(filePath); });
    }
    // Above the button, its left edge on the button's.
    const QPoint anchor = shareButton->mapToGlobal(QPoint(0, 0));
    shareMenu->popup(anchor - QPoint(0, shareMenu->sizeHint().height()));
}
