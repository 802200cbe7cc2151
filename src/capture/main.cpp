#include "capture/CaptureTool.h"

int main(int argc, char** argv) {
    return CaptureTool::run(argc, argv);
}
