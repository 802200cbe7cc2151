// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "editor/EditorServices.h"
#include "model/EditState.h"

#include <QByteArrayView>
#include <QObject>

#include <memory>
#include <vector>

class EditorWindowController;

// The open editors, in the order they were opened: each new one in front, on the screen under the
// pointer, centred or a step down from the newest one still open (EditorPlacement), and each
// removed when its window closes.
class EditorList : public QObject {
    Q_OBJECT

public:
    explicit EditorList(EditorServices services);
    ~EditorList() override;

    // Opens a new editor on `image`, brought to the front with the focus through the activation
    // token of what asked for it, if any (platform/WindowActivation.h).
    void open(ImageRef image, double pixelsPerPoint, QByteArrayView activationToken = {});

    const std::vector<std::unique_ptr<EditorWindowController>>& editors() const { return list; }

private:
    void remove(EditorWindowController* closing);

    EditorServices services;
    std::vector<std::unique_ptr<EditorWindowController>> list;
};
