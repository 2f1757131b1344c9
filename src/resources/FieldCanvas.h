#pragma once
// Where the field controls of the main window go: a virtual canvas, 418 units high and 420 units wide
// (500 on a small screen), stretched over the dialog's client area by the page layout.

#include <span>

namespace editusr {

inline constexpr int kCanvasHeight = 418;
inline constexpr int kCanvasWidthNormal = 420;
inline constexpr int kCanvasWidthSmall = 500;

// The tab page a field control belongs to.
enum class FieldPage { General = 0, AdvancedOptions = 1, Messaging = 2, None = -1 };

struct CanvasPlacement {
    int id;
    FieldPage page;
    int x, y, width, height;  // canvas units
};

// Every control the page layout places (79 of them), page by page, in the order they are placed.
std::span<const CanvasPlacement> FieldCanvas();

// The placement of one control; nullptr for a control the layout does not place.
const CanvasPlacement* FindCanvasPlacement(int id);

}  // namespace editusr
