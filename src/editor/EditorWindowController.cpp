// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/EditorWindowController.h"

#include "canvas/BusyCursor.h"
#include "canvas/CanvasView.h"
#include "editor/AccentButton.h"
#include "editor/ColorSwatch.h"
#include "editor/ControlLook.h"
#include "editor/DesktopSaveDialog.h"
#include "editor/EditorIcons.h"
#include "editor/EditorWindow.h"
#include "editor/FormatHandler.h"
#include "editor/ImageExport.h"
#include "editor/ImageExporter.h"
#include "editor/InfoLabel.h"
#include "editor/InitialWindowSize.h"
#include "editor/SaveStartFolder.h"
#include "editor/ToolSegment.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives the usage hint that refreshControls() appends to the image size. The switch has no
// default, which lets the compiler warn when a new tool lacks a hint; a value outside the listed
// cases falls through to an empty string.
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

// Read by startFolder() and written by finishSave(): both must use the same key for the folder to
// be remembered.
const QString lastSaveDirectoryKey = QStringLiteral("lastSaveDirectory");
const int closeDelayAfterCopy = 550; // ms: long enough to see "Copié ✓"

// QSettings can be neither copied nor moved; returning it works because the object is built
// directly in the caller's place. Each call makes a short-lived object on the same store, and
// pending changes are written when it is destroyed.
QSettings settings() {
    return QSettings(QStringLiteral("Pixelmarque"), QStringLiteral("Pixelmarque"));
}

// With no folder saved yet the stored value converts to an empty string, and saveStartFolder()
// decides what to do with it.
QString startFolder() {
    return saveStartFolder(settings().value(lastSaveDirectoryKey).toString());
}

// The tool links a row to the rest of the editor: its raw value becomes the button's id.
struct SegmentEntry {
    Tool tool;
    EditorIcon icon;
    const char* label;
    const char* toolTip;
};

const SegmentEntry toolSegments[] = {
    {Tool::text, EditorIcon::text, "Texte", "Ajouter du texte (T)"},
    {Tool::highlight, EditorIcon::highlight, "Surligner", "Surligner en jaune (H)"},
    {Tool::blur, EditorIcon::blur, "Flouter", "Flouter une zone (F)"},
    {Tool::crop, EditorIcon::crop, "Recadrer", "Recadrer (R)"},
};

struct SwatchEntry {
    const char* name;
    QColor color;
};

// The first entry must stay the canvas's initial text colour, which it is shown as selecting.
const SwatchEntry swatchEntries[] = {
    {"Rouge", QColor(255, 59, 48)},
    {"Orange", QColor(255, 149, 0)},
    {"Jaune", QColor::fromRgbF(1.0f, 0.85f, 0.0f)},
    {"Vert", QColor(52, 199, 89)},
    {"Bleu", QColor(0, 122, 255)},
    {"Noir", QColor(Qt::black)},
    {"Blanc", QColor(Qt::white)},
};

struct SizeEntry {
    const char* title;
    int points;
};

// The second entry must stay the canvas's initial text size.
const SizeEntry sizeEntries[] = {{"Petit", 14}, {"Moyen", 22}, {"Grand", 34}, {"Très grand", 52}};

// Callers with an empty title, undo and redo, get their accessible name from the object name. The
// button starts without a parent and joins the bar through the layout.
QPushButton* iconButton(EditorIcon icon, const QString& title, const QString& objectName) {
    auto* button = new QPushButton(editorIcon(icon), title);
    button->setObjectName(objectName);
    if (title.isEmpty())
        button->setAccessibleName(objectName);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The accent counterpart of iconButton(). It has no fallback for the accessible name, so callers
// should pass a title. The return type stays AccentButton because copyImage() later calls
// clearSymbol() on the copy button.
AccentButton* accentButton(EditorIcon icon, const QString& title, const QString& objectName) {
    auto* button = new AccentButton(icon, title);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QHBoxLayout* barLayout(QWidget* bar, int spacing, QMargins margins) {
    auto* layout = new QHBoxLayout(bar);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

EditorWindowController::EditorWindowController(ImageRef image, double pixelsPerPoint,
                                               EditorServices services)
    : platform(std::move(services))
    , captureDate(QDateTime::currentDateTime()) {
    // The size must be read before the next line moves the image into the canvas. A null image
    // gives an invalid QSize, which initialContentSize() then receives.
    const QSize imagePixels = image ? image->size() : QSize();
    canvasView = new CanvasView(std::move(image), pixelsPerPoint);
    exporter = std::make_unique<ImageExporter>(canvasView->session());
    editorWindow = std::make_unique<EditorWindow>();
    editorWindow->resize(initialContentSize(imagePixels, pixelsPerPoint, availableScreenArea()));
    editorWindow->setWindowTitle(QStringLiteral("Pixelmarque"));
    editorWindow->setMinimumSize(680, 380);
    editorWindow->editor = this;
    // Needs both the canvas and the window, and fills in the control pointers that select() and
    // refreshControls() dereference, so it has to run before either.
    buildUI();

    // The callbacks are stored in the canvas, which outlives this object's destructor body; the
    // weak pointer lets them do nothing once the controller is gone.
    const QPointer<EditorWindowController> self(this);
    canvasView->onStateChange = [self] {
        if (self)
            self->refreshControls();
    };
    canvasView->onToolShortcut = [self](Tool tool) {
        if (self)
            self->select(tool);
    };
    // Comes after buildUI() because select() looks up a button in toolControl. Going through
    // select() sets the checked button and the canvas's tool together.
    select(Tool::highlight);
    refreshControls();
    canvasView->setFocus();
}

// After the body, members die in reverse order of declaration: the save dialog and the exporter go
// before the window, which takes the canvas with it. Keep that order when adding members that use
// the window or the canvas.
EditorWindowController::~EditorWindowController() {
    // The window and the canvas die after this body, while this object still looks alive to
    // the weak references they hold: cut them first.
    canvasView->onStateChange = nullptr;
    canvasView->onToolShortcut = nullptr;
    editorWindow->editor = nullptr;
    // The menu is a child of the window and would die with it anyway. If it has already closed and
    // deleted itself, the QPointer is null and the delete does nothing.
    delete shareMenu;
}

void EditorWindowController::buildUI() {
    auto* layout = new QVBoxLayout(editorWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(separator());
    // Adding the canvas to the layout makes the window its parent, and so its owner. Its stretch
    // of 1 gives it the extra height when the window grows, while the bars keep theirs.
    layout->addWidget(canvasView, 1);
    layout->addWidget(separator());
    layout->addWidget(buildBottomBar());
}

// The two bars of the editor window: tools and text options above the canvas, the information
// line and the export buttons below it.
QWidget* EditorWindowController::buildTopBar() {
    cropApplyButton = accentButton(EditorIcon::applyCrop, QStringLiteral("Valider le recadrage"),
                                   QStringLiteral("cropApplyButton"));
    connect(cropApplyButton, &QPushButton::clicked, this, &EditorWindowController::applyCrop);
    undoButton = iconButton(EditorIcon::undo, {}, QStringLiteral("undoButton"));
    undoButton->setToolTip(QStringLiteral("Annuler (Ctrl+Z)"));
    connect(undoButton, &QPushButton::clicked, this, &EditorWindowController::undo);
    redoButton = iconButton(EditorIcon::redo, {}, QStringLiteral("redoButton"));
    redoButton->setToolTip(QStringLiteral("Rétablir (Ctrl+Maj+Z)"));
    connect(redoButton, &QPushButton::clicked, this, &EditorWindowController::redo);

    auto* bar = new QWidget;
    QHBoxLayout* layout = barLayout(bar, 12, QMargins(14, 10, 14, 10));
    layout->addWidget(buildToolControl());
    layout->addWidget(buildTextOptions());
    layout->addWidget(cropApplyButton);
    layout->addStretch(1);
    layout->addWidget(undoButton);
    layout->addWidget(redoButton);
    return bar;
}

// Four joined, exclusive buttons standing in for a segmented control; the button id is the
// tool's raw value.
QWidget* EditorWindowController::buildToolControl() {
    auto* control = new QWidget;
    control->setObjectName(QStringLiteral("toolControl"));
    QHBoxLayout* layout = barLayout(control, 0, QMargins());
    // An exclusive group unchecks the previous button by itself, which is why select() checks the
    // new one and touches no other.
    toolControl = new QButtonGroup(control);
    toolControl->setExclusive(true);
    for (const SegmentEntry& segment : toolSegments) {
        auto* button = new ToolSegment;
        button->setIcon(editorIcon(segment.icon));
        button->setText(QString::fromUtf8(segment.label));
        button->setToolTip(QString::fromUtf8(segment.toolTip));
        button->setFont(ControlLook::largeFont(button->font()));
        button->setIconSize(QSize(18, 18));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        toolControl->addButton(button, rawValue(segment.tool));
        layout->addWidget(button);
    }
    // Clicks arrive here and programmatic checks do not, so select() called from a canvas shortcut
    // cannot loop back.
    connect(toolControl, &QButtonGroup::idClicked, this, &EditorWindowController::toolChanged);
    return control;
}

QWidget* EditorWindowController::buildTextOptions() {
    textOptions = new QWidget;
    textOptions->setObjectName(QStringLiteral("textOptions"));
    QHBoxLayout* layout = barLayout(textOptions, 2, QMargins());
    const QPointer<EditorWindowController> self(this);
    for (const SwatchEntry& entry : swatchEntries) {
        auto* swatch = new ColorSwatch(entry.color, QString::fromUtf8(entry.name));
        swatch->onClick = [self](ColorSwatch* clicked) {
            if (self)
                self->selectSwatch(clicked);
        };
        swatches.push_back(swatch);
        layout->addWidget(swatch);
    }
    // Sets the mark alone; the canvas hears of a colour when the user clicks a swatch.
    swatches.front()->setSelected(true);

    sizePopup = new QComboBox;
    for (const SizeEntry& entry : sizeEntries)
        sizePopup->addItem(QString::fromUtf8(entry.title), entry.points);
    sizePopup->setCurrentIndex(1);
    sizePopup->setToolTip(QStringLiteral("Taille du texte"));
    sizePopup->setFocusPolicy(Qt::TabFocus);
    // As wide as its longest title, never cut when the bar is short of room.
    sizePopup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // activated also fires when the user picks the row already shown, so sizeChanged() must accept
    // the same size twice.
    connect(sizePopup, &QComboBox::activated, this, &EditorWindowController::sizeChanged);
    // With the layout's spacing of 2 before the next widget, 10 in all after the last swatch.
    layout->addSpacing(8);
    layout->addWidget(sizePopup);
    return textOptions;
}

QWidget* EditorWindowController::buildBottomBar() {
    infoLabel = new InfoLabel;
    shareButton =
        iconButton(EditorIcon::share, QStringLiteral("Partager"), QStringLiteral("shareButton"));
    shareButton->setToolTip(QStringLiteral("Ouvrir avec, e-mail, dossier, copier le fichier…"));
    saveButton =
        iconButton(EditorIcon::save, QStringLiteral("Enregistrer…"), QStringLiteral("saveButton"));
    saveButton->setToolTip(QStringLiteral("Enregistrer en PNG ou JPEG (Ctrl+S)"));
    copyButton =
        accentButton(EditorIcon::copy, QStringLiteral("Copier"), QStringLiteral("copyButton"));
    copyButton->setToolTip(QStringLiteral("Copier dans le presse-papiers (Ctrl+C)"));
    // The braced list needs a single element type, hence the cast of the copy button to its base
    // class.
    for (QPushButton* button : {shareButton, saveButton, static_cast<QPushButton*>(copyButton)})
        ControlLook::makeProminent(button);
    connect(shareButton, &QPushButton::clicked, this, &EditorWindowController::shareImage);
    connect(saveButton, &QPushButton::clicked, this, &EditorWindowController::saveImage);
    connect(copyButton, &QPushButton::clicked, this, &EditorWindowController::copyImage);

    auto* bar = new QWidget;
    QHBoxLayout* layout = barLayout(bar, 10, QMargins(14, 10, 14, 12));
    layout->addWidget(infoLabel);
    layout->addStretch(1);
    layout->addWidget(shareButton);
    layout->addWidget(saveButton);
    layout->addWidget(copyButton);
    return bar;
}

// The leading :: reaches the free function, which this method's name would otherwise hide. The
// date is fixed at construction, so saving and sharing the same capture propose the same name.
QString EditorWindowController::defaultName() const {
    return ::defaultName(captureDate);
}

// The common path for a tool change: the constructor, the tool buttons and the canvas's shortcut
// all come through here. If the group has no button with this id, the canvas still changes tool.
void EditorWindowController::select(Tool tool) {
    if (QAbstractButton* button = toolControl->button(rawValue(tool)))
        button->setChecked(true);
    // The canvas must have the new tool before the refresh, because refreshControls() reads the
    // tool back from it.
    canvasView->setTool(tool);
    refreshControls();
}

void EditorWindowController::refreshControls() {
    undoButton->setEnabled(canvasView->canUndo());
    redoButton->setEnabled(canvasView->canRedo());
    const Tool tool = canvasView->tool();
    // Shown when both conditions hold: with the crop tool and a pending crop the expression is
    // false || false, so the button appears; with another tool, or before a zone is drawn, it is
    // hidden.
    cropApplyButton->setHidden(tool != Tool::crop || !canvasView->pendingCrop());
    textOptions->setHidden(tool != Tool::text);
    const QSize size = canvasView->imageSize();
    // For an 800 by 600 image with the blur tool the line reads "800 × 600 px  —  Glissez sur la
    // zone à flouter".
    infoLabel->setText(QStringLiteral("%1 \u00D7 %2 px  \u2014  %3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(hintFor(tool)));
}

// An id that matches no tool leaves the current one in place. The focus goes back to the canvas in
// both cases, so its keys work straight after a click.
void EditorWindowController::toolChanged(int id) {
    if (const std::optional<Tool> tool = toolFromRawValue(id))
        select(*tool);
    canvasView->setFocus();
}

void EditorWindowController::sizeChanged(int index) {
    // A combo box uses -1 for no selection. Otherwise the item's data gives the size: row 2,
    // "Grand", sends 34.
    if (index >= 0)
        canvasView->setTextPointSize(sizePopup->itemData(index).toDouble());
}

// Walking through the whole list leaves just the clicked swatch marked, whichever was marked
// before. `clicked` must not be null, as its colour is read afterwards.
void EditorWindowController::selectSwatch(ColorSwatch* clicked) {
    for (ColorSwatch* swatch : swatches)
        swatch->setSelected(swatch == clicked);
    canvasView->setTextColor(clicked->color());
}

// The Ctrl+Z shortcut calls the canvas directly and does not pass here, so work added to this
// method would run for the button alone. The controls are refreshed through onStateChange.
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

// Called from the window's close event. The callback may schedule this controller's deletion, and
// an unset onClose is allowed.
void EditorWindowController::windowWillClose() {
    if (onClose)
        onClose(this);
}

// Commits a label still being typed, then flattens. A failed flattening is reported rather
// than exported as the bare image.
std::optional<ImageRef> EditorWindowController::imageToExport() {
    canvasView->commitTextField();
    // An empty result means failure, and the alert is already on its way, so callers simply
    // return.
    std::optional<ImageRef> image = exporter->image();
    if (!image)
        showAlert(QStringLiteral("L'image annotée n'a pas pu être préparée : rien n'a été "
                                 "exporté. Vos annotations sont conservées."));
    return image;
}

// open() returns at once and the box deletes itself when closed; code after a call to this method
// runs while the alert is still on screen.
void EditorWindowController::showAlert(const QString& message) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                        QStringLiteral("Pixelmarque"), QMessageBox::Ok, editorWindow.get());
    alert->setInformativeText(message);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Flattening and encoding a large image hold the event loop up: each export shows the busy cursor
// meanwhile (BusyCursor says from which size).
void EditorWindowController::copyImage() {
    const BusyCursor busy(canvasView->imageSize());
    const std::optional<ImageRef> image = imageToExport();
    // If the copy does not succeed, the window stays open and the button keeps its title.
    if (!image || !exporter->copy(*image))
        return;
    // The title's check mark is the feedback: a check-mark symbol beside it would show two. The
    // button keeps its width for the moment it still shows.
    copyButton->setMinimumWidth(copyButton->width());
    copyButton->clearSymbol();
    copyButton->setText(QStringLiteral("Copié \u2713"));
    copyButton->setAccessibleDescription(QStringLiteral("Copié"));
    platform.sound->play(Sound::Event::complete);
    // The controller is the timer's context, so the pending close is dropped if the controller is
    // destroyed within the delay. A window already closed by hand does not report a second
    // closing.
    QTimer::singleShot(closeDelayAfterCopy, this, [this] { editorWindow->close(); });
}

void EditorWindowController::saveImage() {
    // Ctrl+S can arrive while the desktop's dialog is up. A second save would replace desktopSave
    // and destroy the dialog object still waiting for its answer.
    if (!editorWindow || (desktopSave && desktopSave->isOpen()))
        return;
    const BusyCursor busy(canvasView->imageSize());
    // The picture is flattened before a dialog opens, so the file holds the image as it was when
    // saving was asked for, whatever happens to the canvas meanwhile.
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    if (const std::shared_ptr<FileChooser> chooser = platform.fileChooser())
        saveWithDesktopDialog(*chooser, *image);
    else
        saveWithWidgetDialog(*image);
}

void EditorWindowController::saveWithDesktopDialog(FileChooser& chooser, const ImageRef& image) {
    // The dialog object dies with this controller, and its callbacks with it.
    desktopSave = std::make_unique<DesktopSaveDialog>(editorWindow.get());
    // The image is captured by value because the answer comes after this method has returned, when
    // the reference is no longer guaranteed. Both callbacks are set before open() so that no
    // answer can find them empty.
    desktopSave->onChosen = [this, image](const QString& path) { finishSave(path, image); };
    desktopSave->onNotLocal = [this] {
        showAlert(QStringLiteral("Pixelmarque enregistre seulement dans les dossiers de cet "
                                 "ordinateur : l'image n'a pas été enregistrée."));
    };
    desktopSave->open(chooser, defaultName() + QStringLiteral(".png"), startFolder());
}

// Qt's own dialog, where the desktop has none: it can be window-modal on every desktop and lets
// the format choice rewrite the name.
void EditorWindowController::saveWithWidgetDialog(const ImageRef& image) {
    auto* dialog = new QFileDialog(editorWindow.get());
    // Set before the other properties, since they would otherwise be applied to a native dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters({FormatHandler::pngFilter, FormatHandler::jpegFilter});
    // The folder comes first because the suggested name below carries none of its own.
    dialog->setDirectory(startFolder());
    dialog->selectFile(defaultName() + QStringLiteral(".png"));
    auto* format = new FormatHandler(dialog, dialog);
    connect(dialog, &QFileDialog::filterSelected, format, &FormatHandler::changed);
    const QPointer<EditorWindowController> self(this);
    // Cancelling does not emit fileSelected, so nothing is saved then. The lambda keeps its own
    // copy of the image, as the dialog outlives this call.
    connect(dialog, &QFileDialog::fileSelected, this,
            [self, rendered = image](const QString& path) {
                if (self && !path.isEmpty())
                    self->finishSave(path, rendered);
            });
    dialog->open();
}

// Both save paths end here once a file is chosen. The window closes on success alone; after a
// failure it stays open with the annotations, and the remembered folder is unchanged.
void EditorWindowController::finishSave(const QString& path, const ImageRef& image) {
    const BusyCursor busy(image->size());
    const ImageExporter::SaveResult saved = exporter->save(path, image);
    if (saved.status == ImageExporter::SaveResult::Status::notEncoded)
        return;
    if (saved.status == ImageExporter::SaveResult::Status::notWritten) {
        // The two-argument arg() replaces both markers in one pass, so a file name that itself
        // contains "%2" is shown as it is.
        showAlert(QStringLiteral("L'image n'a pas pu être enregistrée sous « %1 ».\n%2")
                      .arg(QFileInfo(path).fileName(), saved.failure));
        return;
    }
    // Keeps the folder without the file name: "/tmp/images/a.png" stores "/tmp/images", where the
    // next save dialog is asked to start.
    settings().setValue(lastSaveDirectoryKey, QFileInfo(path).absolutePath());
    editorWindow->close();
}

void EditorWindowController::shareImage() {
    const BusyCursor busy(canvasView->imageSize());
    const std::optional<ImageRef> image = imageToExport();
    if (!image)
        return;
    // The services work on a file, so the image is written out first; without a path no menu is
    // shown. Unlike copying and saving, sharing leaves the window open.
    const std::optional<QString> path = exporter->writeShareFile(*image, defaultName());
    if (!path)
        return;
    showShareMenu(*path);
}

void EditorWindowController::showShareMenu(const QString& filePath) {
    // A menu from an earlier share may still exist; deleting it first keeps a single one alive. On
    // the first share the pointer is null.
    delete shareMenu;
    shareMenu = new QMenu(editorWindow.get());
    shareMenu->setObjectName(QStringLiteral("shareMenu"));
    shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ShareService& service : platform.share->available()) {
        QAction* action = shareMenu->addAction(service.title);
        // The function and the path are copied into the lambda, because the loop's reference and
        // this method's argument are gone by the time an entry is chosen.
        connect(action, &QAction::triggered, shareMenu,
                [share = service.share, filePath] { share(filePath); });
    }
    // Above the button, its left edge on the button's.
    const QPoint anchor = shareButton->mapToGlobal(QPoint(0, 0));
    // The menu has not been laid out on screen yet, so its height comes from the size hint. With
    // the button at (900, 700) and a hint of 120, it opens at (900, 580). popup() does not wait
    // for a choice.
    shareMenu->popup(anchor - QPoint(0, shareMenu->sizeHint().height()));
}
