/*
 * Builds the main icon from three embedded PNG sizes, so that Qt can pick one fitting the size
 * drawn.
 */
#include "gui/Icons.h"

#include "resources/ResourceIds.h"

namespace editusr {

QIcon LoadIconResource(int id) {
    if (id != IDR_MAINFRAME) return {};
    QIcon icon;
    for (int size : {16, 32, 64}) icon.addFile(QStringLiteral(":/icons/editusr-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace editusr
