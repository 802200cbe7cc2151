/*
 * Tests one environment variable afresh at each call, matching exactly.
 */
#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

bool nullPlatformForced() {
    return qgetenv("PIXELMARQUE_PLATFORM") == QByteArrayLiteral("null");
}
