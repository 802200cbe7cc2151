#include "Renderer.h"

namespace Renderer {
double blurBlockSize(QSize) { return 8; }
ImageRef makeBlurred(const ImageRef& image) { return image; }
} // namespace Renderer
