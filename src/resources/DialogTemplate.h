#pragma once
// Dialog templates as data: the dialog's size and font, and each control with its id, kind, text, style
// and rectangle in dialog units. The GUI builds its windows from these.

#include <cstdint>
#include <span>
#include <string_view>

namespace editusr {

enum class ControlKind { Button, CheckBox, Edit, ComboBox, ListView, TabControl, Label, GroupBox, Icon };

// Style flags of a control.
namespace ControlStyle {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Password = 1u << 0;         // edit: shows placeholder characters
inline constexpr uint32_t DigitsOnly = 1u << 1;       // edit: takes the digits of any input only
inline constexpr uint32_t Sorted = 1u << 2;           // combo box: the list keeps its entries sorted
inline constexpr uint32_t DropDown = 1u << 3;         // combo box: drop-down list with an edit part
inline constexpr uint32_t NeverShown = 1u << 4;       // starts hidden and is never shown
inline constexpr uint32_t Centered = 1u << 5;         // label: text centred
inline constexpr uint32_t ReportView = 1u << 6;       // list view: rows of text in one column
inline constexpr uint32_t SingleSelection = 1u << 7;  // list view: at most one selected row
inline constexpr uint32_t NoColumnHeader = 1u << 8;   // list view: no header above the column
inline constexpr uint32_t DefaultButton = 1u << 9;    // button: Enter presses it
inline constexpr uint32_t PlacedByLayout = 1u << 10;  // the page layout overwrites the rectangle
}  // namespace ControlStyle

struct DialogRect {
    int x, y, width, height;  // dialog units

    friend constexpr bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    // The control's text: the built-in string textId (when not 0) followed by text. For an icon,
    // textId is the icon resource id.
    int textId;
    std::u16string_view text;
    uint32_t style;
    DialogRect rect;

    bool Has(uint32_t flag) const { return (style & flag) != 0; }
};

struct DialogTemplate {
    int id;
    int width, height;  // client area, dialog units
    std::u16string_view fontName;
    int pointSize;
    // The caption: the built-in string captionId (when not 0) followed by caption.
    int captionId;
    std::u16string_view caption;
    bool systemMenu;
    // In creation order: the first control is at the bottom of the z-order and first in the tab order.
    std::span<const ControlTemplate> controls;

    const ControlTemplate* Find(int controlId) const;
};

// Templates 100 (about box), 102 and 1002 (main window, normal and small screen), 1000 and 1001 (keypad,
// wide and narrow); nullptr for other ids.
const DialogTemplate* FindDialogTemplate(int id);
// The keypad templates alone.
const DialogTemplate* FindKeypadTemplate(int id);

}  // namespace editusr
