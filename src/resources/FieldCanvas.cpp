#include "resources/FieldCanvas.h"

#include "resources/FieldCanvasData.h"

namespace editusr {

std::span<const CanvasPlacement> FieldCanvas() {
    return detail::kFieldCanvas;
}

const CanvasPlacement* FindCanvasPlacement(int id) {
    return detail::FindInCanvas(id);
}

}  // namespace editusr
