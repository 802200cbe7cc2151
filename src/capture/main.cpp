// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureTool.h"

int main(int argc, char** argv) {
    return CaptureTool::run(argc, argv);
}
