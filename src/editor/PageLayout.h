#pragma once
// The arithmetic of the page layout: canvas rectangles stretched over the dialog's client area, and the
// field controls each kind of record shows on each tab page.

#include <QRect>
#include <span>

#include "resources/FieldCanvas.h"

namespace editusr {

// What the pages show. Start and Nothing both show no record and lay out and enable the same: Start is
// the state since the file came in (start-up, Open), Nothing the state after a click on no row, a delete
// or Restore.
enum class Shown { Start, Nothing, Group, User };

// The scale of the canvas over a client area of width x height pixels: width / 420 (500 on a small
// screen) across and height / 418 down, each the product with the reciprocal in double precision.
struct CanvasScale {
    double sx, sy;
    static CanvasScale ForClient(int width, int height, bool smallScreen);
    // Position and size each scaled on its own and truncated toward zero.
    QRect Map(const CanvasPlacement& placement) const;
};

// The field controls shown for a group or a user on a tab page; empty when no record is shown.
std::span<const int> ShownFieldControls(Shown shown, int page);

// The field controls the layout never shows and a user's Messaging page leaves as they are: the voice,
// fax and messenger rows.
std::span<const int> RowsNeverLaidOut();

// Every field control the layout hides: the canvas controls and the never-shown 1062, 1094, 1096.
std::span<const int> AllFieldControls();

}  // namespace editusr
