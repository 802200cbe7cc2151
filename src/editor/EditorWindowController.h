// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "editor/EditorServices.h"
#include "model/EditState.h"
#include "model/Tool.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccentButton;
class CanvasView;
class ImageExporter;
class ColorSwatch;
class DesktopSaveDialog;
class EditorWindow;
class InfoLabel;
class QButtonGroup;
class QComboBox;
class QMenu;
class QPushButton;
class QWidget;

// The controller of one editor window: builds the window around a canvas, with the tool bar
// above (tools, text colour and size, crop validation, undo, redo) and the export bar below
// (image size and hint, share, save, copy), and keeps every control in step with the canvas.
// It owns the window; the window and every callback it installs refer back to it weakly.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    // Builds the window, not shown. `pixelsPerPoint` is at least 1.
    EditorWindowController(ImageRef image, double pixelsPerPoint,
                           EditorServices services = EditorServices::system());
    ~EditorWindowController() override;

    CanvasView* canvas() const { return canvasView; }
    EditorWindow* window() const { return editorWindow.get(); }

    // Called with the controller when its window is about to close, once per closing. It runs
    // inside the window's close event: release the controller with deleteLater(), not delete.
    std::function<void(EditorWindowController*)> onClose;

    void select(Tool tool);
    // Derives every enabled, hidden and text state of the controls from the canvas.
    void refreshControls();
    // "Capture 2024-03-05 à 14.07.09", fixed when the editor is created.
    QString defaultName() const;

    void copyImage();
    void saveImage();
    void shareImage();
    void undo();
    void redo();
    void applyCrop();

private:
    friend class EditorWindow;
    void windowWillClose();

    void buildUI();
    QWidget* buildTopBar();
    QWidget* buildToolControl();
    QWidget* buildTextOptions();
    QWidget* buildBottomBar();
    void toolChanged(int id);
    void sizeChanged(int index);
    void selectSwatch(ColorSwatch* clicked);

    std::optional<ImageRef> imageToExport();
    void showAlert(const QString& message);
    void saveWithDesktopDialog(FileChooser& chooser, const ImageRef& image);
    void saveWithWidgetDialog(const ImageRef& image);
    void finishSave(const QString& path, const ImageRef& image);
    void showShareMenu(const QString& filePath);

    CanvasView* canvasView = nullptr; // owned through the window
    std::unique_ptr<EditorWindow> editorWindow;
    EditorServices platform;
    std::unique_ptr<ImageExporter> exporter;
    std::unique_ptr<DesktopSaveDialog> desktopSave;

    QButtonGroup* toolControl = nullptr;
    std::vector<ColorSwatch*> swatches;
    QComboBox* sizePopup = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;
    AccentButton* cropApplyButton = nullptr;
    AccentButton* copyButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* shareButton = nullptr;
    InfoLabel* infoLabel = nullptr;
    QWidget* textOptions = nullptr;
    QPointer<QMenu> shareMenu;
    const QDateTime captureDate;
};
