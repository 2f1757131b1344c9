/*
 * Exposes the compile-time canvas table at run time: the whole as a span, one entry as a pointer
 * into it.
 */
#include "resources/FieldCanvas.h"

#include "resources/FieldCanvasData.h"

namespace editusr {

std::span<const CanvasPlacement> FieldCanvas() {
    return detail::kFieldCanvas;
}

const CanvasPlacement* FindCanvasPlacement(int id) {
    int index = detail::IndexInCanvas(id);
    return index < 0 ? nullptr : &detail::kFieldCanvas[static_cast<size_t>(index)];
}

}  // namespace editusr
