// The two bars of the editor window: tools and text options above the canvas, the information
// line and the export buttons below it.
#include "editor/EditorWindowController.h"

#include "canvas/CanvasView.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorIcons.h"
#include "editor/InfoLabel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// One row of the tool bar. The strings are UTF-8 literals, converted to QString when the button is
// built, so the table itself holds plain constants.
struct ToolSegment {
    Tool tool;
    EditorIcon icon;
    const char* label;
    const char* toolTip;
};

// The rows run from left to right in this order. Nothing else depends on it, since a button's id
// comes from rawValue(tool) and not from its position. The letter in brackets is tooltip text and
// binds no key here.
const ToolSegment toolSegments[] = {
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

// The points are stored as the combo box item's data, so sizeChanged() reads the size itself and
// needs no knowledge of this table's order.
struct SizeEntry {
    const char* title;
    int points;
};

// The second entry must stay the canvas's initial text size.
const SizeEntry sizeEntries[] = {{"Petit", 14}, {"Moyen", 22}, {"Grand", 34}, {"Très grand", 52}};

// The button is created without a parent; adding it to a bar's layout gives it one. With TabFocus
// a mouse click leaves the keyboard focus where it was, so clicking a button does not take the
// keys away from the canvas.
QPushButton* iconButton(EditorIcon icon, const QString& title, const QString& objectName) {
    auto* button = new QPushButton(editorIcon(icon), title);
    button->setObjectName(objectName);
    // An icon alone gives a screen reader nothing to read, so the object name, "undoButton" for
    // instance, becomes the accessible name.
    if (title.isEmpty())
        button->setAccessibleName(objectName);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The export buttons: a little larger, medium weight.
void makeProminent(QPushButton* button) {
    // Starting from the button's own font keeps its family and other traits; the size and weight
    // alone change.
    QFont font = button->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setMinimumHeight(30);
}

void tintWithAccent(QPushButton* button) {
    QPalette colours = button->palette();
    // setColor() without a colour group writes the active, inactive and disabled groups alike. The
    // button role and its text role change together so that the title stays readable on the accent
    // colour.
    colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    button->setPalette(colours);
}

// Constructing the layout with the bar installs it there, so the bar must not have a layout yet,
// and widgets added later become the bar's children.
QHBoxLayout* barLayout(QWidget* bar, int spacing, QMargins margins) {
    auto* layout = new QHBoxLayout(bar);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

QWidget* EditorWindowController::buildTopBar() {
    cropApplyButton = iconButton(EditorIcon::applyCrop, QStringLiteral("Valider le recadrage"),
                                 QStringLiteral("cropApplyButton"));
    tintWithAccent(cropApplyButton);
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
    // The stretch takes the free width, which keeps undo and redo at the right edge whether or not
    // the text options and the crop button are hidden.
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
    // The group handles exclusivity and ids but does not own the buttons; they belong to the
    // control through its layout, and the group dies with the control.
    toolControl = new QButtonGroup(control);
    toolControl->setExclusive(true);
    for (const ToolSegment& segment : toolSegments) {
        auto* button = new QToolButton;
        button->setIcon(editorIcon(segment.icon));
        button->setText(QString::fromUtf8(segment.label));
        button->setToolTip(QString::fromUtf8(segment.toolTip));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        // The explicit id is what toolChanged() receives and turns back into a Tool. Without it
        // QButtonGroup would hand out negative ids of its own.
        toolControl->addButton(button, rawValue(segment.tool));
        layout->addWidget(button);
    }
    // idClicked follows a click and not setChecked(), so select() can check a button without
    // coming back through toolChanged().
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
        // These are borrowed pointers for selectSwatch() to walk through; the text options widget
        // owns the swatches.
        swatches.push_back(swatch);
        layout->addWidget(swatch);
    }
    // This marks the swatch without going through selectSwatch(), so the canvas is not told of a
    // colour.
    swatches.front()->setSelected(true);

    sizePopup = new QComboBox;
    for (const SizeEntry& entry : sizeEntries)
        sizePopup->addItem(QString::fromUtf8(entry.title), entry.points);
    sizePopup->setCurrentIndex(1);
    sizePopup->setToolTip(QStringLiteral("Taille du texte"));
    sizePopup->setFocusPolicy(Qt::TabFocus);
    // activated reports a choice made by the user, so the setCurrentIndex(1) above does not reach
    // sizeChanged().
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
        iconButton(EditorIcon::copy, QStringLiteral("Copier"), QStringLiteral("copyButton"));
    copyButton->setToolTip(QStringLiteral("Copier dans le presse-papiers (Ctrl+C)"));
    tintWithAccent(copyButton);
    for (QPushButton* button : {shareButton, saveButton, copyButton})
        makeProminent(button);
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
