/*
 * Definitions of crop and encode that ignore their arguments and return nothing.
 */
#include "Renderer.h"

namespace Renderer {
std::optional<QImage> crop(const QImage&, const QRectF&) { return std::nullopt; }
std::optional<QByteArray> encode(const QImage&, ImageType, double) { return std::nullopt; }
} // namespace Renderer
