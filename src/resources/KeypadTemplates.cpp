// Templates 1000 (wide keypad, with a numeric block) and 1001 (narrow keypad): a value edit under the
// "Value:" label, rows of character keys, and the Caps Lock, space, BackSpace, Delete, Enter and Cancel
// keys. A character key's id is its character's code.

#include <array>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

namespace S = ControlStyle;
using K = ControlKind;

// The labels of the character keys: each printable ASCII character on its own.
constexpr auto MakeKeyLabels() {
    std::array<std::array<char16_t, 2>, 95> labels{};
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = {static_cast<char16_t>(u' ' + i), u'\0'};
    return labels;
}
constexpr auto kKeyLabels = MakeKeyLabels();

// A character key: its id is the code of the character it types, its label the character. The '&' key
// shows "&&", the way a button label shows one '&'.
constexpr ControlTemplate Key(char16_t character, int x, int y, int width, int height) {
    const std::u16string_view label =
        character == u'&' ? std::u16string_view(u"&&")
                          : std::u16string_view(kKeyLabels[static_cast<size_t>(character - u' ')].data(), 1);
    return {static_cast<int>(character), K::Button, 0, label, S::None, {x, y, width, height}};
}

constexpr ControlTemplate Command(int id, std::u16string_view text, int x, int y, int width, int height,
                                  uint32_t style = S::None) {
    return {id, K::Button, 0, text, style, {x, y, width, height}};
}

// A row of keys of one width, each `step` units from the one before.
template <size_t N>
constexpr void AddRow(auto& controls, size_t& n, const char16_t (&keys)[N], int x, int y, int width, int height,
                      int step) {
    for (size_t i = 0; i + 1 < N; ++i) controls[n++] = Key(keys[i], x + static_cast<int>(i) * step, y, width, height);
}

// ----- Narrow: 208 x 126, keys 14 x 13, two units apart.
constexpr int kNarrowStep = 16;

constexpr auto MakeNarrow() {
    std::array<ControlTemplate, 55> controls{};
    size_t n = 0;
    controls[n++] = {IDC_KEYPAD_VALUE_LABEL, K::Label, 0, u"Value:", S::None, {7, 9, 24, 8}};
    controls[n++] = {IDC_KEYPAD_VALUE, K::Edit, 0, u"", S::None, {32, 7, 170, 12}};
    AddRow(controls, n, u"1234567890*", 7, 25, 14, 13, kNarrowStep);
    AddRow(controls, n, u"QWERTYUIOP?/", 7, 41, 14, 13, kNarrowStep);
    AddRow(controls, n, u"ASDFGHJKL;@+", 7, 57, 14, 13, kNarrowStep);
    AddRow(controls, n, u"ZXCVBNM,:.-", 7, 73, 14, 13, kNarrowStep);
    controls[n++] = Command(IDC_KEYPAD_CAPS_LOCK, u"Caps &Lock", 7, 91, 36, 13);
    controls[n++] = Key(u' ', 45, 91, 72, 13);
    controls[n++] = Command(IDC_KEYPAD_BACKSPACE, u"<--", 119, 91, 22, 13);
    controls[n++] = Command(IDC_KEYPAD_CLEAR, u"&Delete", 143, 91, 36, 13);
    controls[n++] = Key(u'=', 181, 91, 14, 13);
    controls[n++] = Command(IDOK, u"&Enter", 63, 110, 38, 13, S::DefaultButton);
    controls[n++] = Command(IDCANCEL, u"&Cancel", 107, 110, 38, 13);
    if (n != controls.size()) throw "the narrow keypad's control list is incomplete";
    return controls;
}

// ----- Wide: 300 x 128, a letter block and, from x 218, a numeric block; keys 16 x 13.
constexpr int kWideStep = 18;
constexpr int kNumericX = 218;

constexpr auto MakeWide() {
    std::array<ControlTemplate, 65> controls{};
    size_t n = 0;
    controls[n++] = {IDC_KEYPAD_VALUE_LABEL, K::Label, 0, u"Value:", S::None, {7, 9, 26, 8}};
    controls[n++] = {IDC_KEYPAD_VALUE, K::Edit, 0, u"", S::None, {34, 7, 258, 12}};
    AddRow(controls, n, u"!@#$%^&()<>", 7, 25, 16, 13, kWideStep);
    AddRow(controls, n, u"789*", kNumericX, 25, 16, 13, kWideStep);
    AddRow(controls, n, u"QWERTYUIOP?", 7, 41, 16, 13, kWideStep);
    AddRow(controls, n, u"456/", kNumericX, 41, 16, 13, kWideStep);
    AddRow(controls, n, u"ASDFGHJKL;", 7, 57, 16, 13, kWideStep);
    AddRow(controls, n, u"123+", kNumericX, 57, 16, 13, kWideStep);
    AddRow(controls, n, u"ZXCVBNM,:", 7, 73, 16, 13, kWideStep);
    controls[n++] = Key(u'0', kNumericX, 73, 34, 13);
    controls[n++] = Key(u'.', kNumericX + 2 * kWideStep, 73, 16, 13);
    controls[n++] = Key(u'-', kNumericX + 3 * kWideStep, 73, 16, 13);
    controls[n++] = Command(IDC_KEYPAD_CAPS_LOCK, u"Caps &Lock", 7, 91, 44, 13);
    controls[n++] = Key(u' ', 53, 91, 105, 13);
    controls[n++] = Command(IDC_KEYPAD_BACKSPACE, u"&BackSpace", 160, 91, 44, 13);
    controls[n++] = Command(IDC_KEYPAD_CLEAR, u"&Delete", kNumericX, 91, 52, 13);
    controls[n++] = Key(u'=', kNumericX + 3 * kWideStep, 91, 16, 13);
    controls[n++] = Command(IDOK, u"&Enter", 110, 110, 38, 13, S::DefaultButton);
    controls[n++] = Command(IDCANCEL, u"&Cancel", 152, 110, 38, 13);
    if (n != controls.size()) throw "the wide keypad's control list is incomplete";
    return controls;
}

constexpr auto kNarrowControls = MakeNarrow();
constexpr auto kWideControls = MakeWide();

constexpr DialogTemplate kKeypadNarrow{
    IDD_ALPHA_KEYPAD, 208, 126, u"MS Sans Serif", 8, 0, u"Alphanumeric Keypad Entry", true, kNarrowControls,
};

constexpr DialogTemplate kKeypadWide{
    IDD_ALPHA_KEYPAD_WIDE, 300, 128, u"MS Sans Serif", 8, 0, u"Alphanumeric Keypad Entry", true, kWideControls,
};

}  // namespace

const DialogTemplate* FindKeypadTemplate(int id) {
    switch (id) {
        case IDD_ALPHA_KEYPAD:
            return &kKeypadNarrow;
        case IDD_ALPHA_KEYPAD_WIDE:
            return &kKeypadWide;
        default:
            return nullptr;
    }
}

}  // namespace editusr
