// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// The capture tool from its command line to its exit status: 0 when it wrote the capture or the
// user cancelled (then no file is written), 1 when no screen could be grabbed or the file not
// written, 2 for bad arguments; each failure is one French line on standard error. Once the
// screens are grabbed the process ends from within, without Qt's slow teardown.
//
// PIXELMARQUE_CAPTURE_SHM=0 in the environment reads the screen by plain GetImage, as on a
// server without MIT-SHM. PIXELMARQUE_CAPTURE_CUE=SECONDS makes the tool wait, once its -T delay
// has passed, for a line or the end of standard input (SECONDS at most, a minute at the very
// most) before it grabs: the app says so once its own windows and countdown are off the screen.
// PIXELMARQUE_CAPTURE_FILE=private says the file is the app's, read once and deleted: it is then
// a plain BMP of the pixels rather than a small PNG (CaptureEncoding.h). PIXELMARQUE_CAPTURE_STATUS=1 has the
// tool say on standard output, by the line "portal", that it starts waiting on the Screenshot
// portal, and by "answered" that the portal has answered or the wait has failed.
namespace CaptureTool {

int run(int argc, char** argv);

} // namespace CaptureTool
