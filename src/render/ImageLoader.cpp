/*
 * Both loading functions ignore their arguments and return an empty optional.
 */
#include "ImageLoader.h"

std::optional<LoadedImage> loadImage(const QString&, double) { return std::nullopt; }
std::optional<LoadedImage> decodeImage(const QByteArray&, double) { return std::nullopt; }
