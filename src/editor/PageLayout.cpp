/*
 * Turns canvas rectangles into client pixels and answers, from constant tables of control ids,
 * which controls a record shows on a tab page. A caller builds a CanvasScale from the client size
 * and then maps each placement with it. The tables live in static storage, so the spans handed out
 * stay valid after the call.
 */
#include "editor/PageLayout.h"

#include <array>
#include <cmath>
#include <vector>

#include "resources/ResourceIds.h"

namespace editusr {

namespace {

constexpr std::array kGroupGeneral = {IDC_NAME_LABEL,        IDC_KEYPAD_NAME,        IDC_NAME,
                                      IDC_DESCRIPTION_LABEL, IDC_KEYPAD_DESCRIPTION, IDC_DESCRIPTION,
                                      IDC_LEVEL_LABEL,       IDC_KEYPAD_LEVEL,       IDC_LEVEL};

constexpr std::array kUserGeneral = {
    IDC_NAME_LABEL,  IDC_KEYPAD_NAME,  IDC_NAME,  IDC_DESCRIPTION_LABEL, IDC_KEYPAD_DESCRIPTION, IDC_DESCRIPTION,
    IDC_LEVEL_LABEL, IDC_KEYPAD_LEVEL, IDC_LEVEL, IDC_PASSWORD_LABEL,    IDC_KEYPAD_PASSWORD,    IDC_PASSWORD};

constexpr auto GroupAdvanced() {
    // Thirteen ids are listed here and the 16 level boxes follow them, so the array size and the
    // offset 13 below must change together with the list.
    std::array<int, 13 + 16> ids{IDC_LANGUAGE_LABEL,    IDC_LANGUAGE,           IDC_ENABLE_AUTO_LOGOFF,
                                 IDC_EXPIRY_LABEL,      IDC_KEYPAD_EXPIRY,      IDC_EXPIRY,
                                 IDC_AUTO_LOGOFF_LABEL, IDC_KEYPAD_AUTO_LOGOFF, IDC_AUTO_LOGOFF,
                                 IDC_WEB_LOGOFF_LABEL,  IDC_KEYPAD_WEB_LOGOFF,  IDC_WEB_LOGOFF,
                                 IDC_ACCESS_FRAME};
    // This rests on the level box ids being consecutive: IDC_LEVEL_BOX_FIRST lands in slot 13 and
    // IDC_LEVEL_BOX_FIRST + 15 in slot 28.
    for (int box = 0; box < 16; ++box) ids[13 + box] = IDC_LEVEL_BOX_FIRST + box;
    return ids;
}

constexpr auto UserAdvanced() {
    constexpr auto group = GroupAdvanced();
    // A user's page is the group's page with seven more ids: slots 0 to 28 are the copy, 29 to 35
    // the extra ones. A control added to GroupAdvanced thus appears for users too.
    std::array<int, group.size() + 7> ids{};
    for (size_t i = 0; i < group.size(); ++i) ids[i] = group[i];
    constexpr std::array more = {IDC_DISABLED,
                                 IDC_LOCKED,
                                 IDC_MUST_CHANGE_PASSWORD,
                                 IDC_CANNOT_CHANGE_PASSWORD,
                                 IDC_NUMERIC_PASSWORD_LABEL,
                                 IDC_KEYPAD_NUMERIC_PASSWORD,
                                 IDC_NUMERIC_PASSWORD};
    for (size_t i = 0; i < more.size(); ++i) ids[group.size() + i] = more[i];
    return ids;
}

constexpr auto kGroupAdvanced = GroupAdvanced();
constexpr auto kUserAdvanced = UserAdvanced();

constexpr std::array kUserMessaging = {IDC_COUNTRY_CODE_TITLE,
                                       IDC_AREA_CODE_TITLE,
                                       IDC_PHONE_NUMBER_TITLE,
                                       IDC_MOBILE_LABEL,
                                       IDC_KEYPAD_MOBILE_COUNTRY,
                                       IDC_MOBILE_COUNTRY,
                                       IDC_KEYPAD_MOBILE_AREA,
                                       IDC_MOBILE_AREA,
                                       IDC_KEYPAD_MOBILE_NUMBER,
                                       IDC_MOBILE_NUMBER,
                                       IDC_EMAIL_LABEL,
                                       IDC_KEYPAD_EMAIL,
                                       IDC_EMAIL};

constexpr std::array kNeverLaidOut = {
    IDC_VOICE_LABEL,        IDC_KEYPAD_VOICE_COUNTRY, IDC_VOICE_COUNTRY,   IDC_KEYPAD_VOICE_AREA,
    IDC_VOICE_AREA,         IDC_KEYPAD_VOICE_NUMBER,  IDC_VOICE_NUMBER,    IDC_FAX_LABEL,
    IDC_KEYPAD_FAX_COUNTRY, IDC_FAX_COUNTRY,          IDC_KEYPAD_FAX_AREA, IDC_FAX_AREA,
    IDC_KEYPAD_FAX_NUMBER,  IDC_FAX_NUMBER,           IDC_MESSENGER_LABEL, IDC_KEYPAD_MESSENGER,
    IDC_MESSENGER};

}  // namespace

CanvasScale CanvasScale::ForClient(int width, int height, bool smallScreen) {
    // Only the width of the canvas depends on the screen class; the height is shared.
    double across = 1.0 / (smallScreen ? kCanvasWidthSmall : kCanvasWidthNormal);
    double down = 1.0 / kCanvasHeight;
    return {width * across, height * down};
}

QRect CanvasScale::Map(const CanvasPlacement& p) const {
    // A normal client 630 pixels wide gives sx of about 1.5, so an x of 7 becomes 10.5 and is cut
    // to 10. A width of 7 also becomes 10, so the right edge lies at 20 and not at 21.
    auto scale = [](double factor, int value) { return static_cast<int>(std::trunc(factor * value)); };
    return QRect(scale(sx, p.x), scale(sy, p.y), scale(sx, p.width), scale(sy, p.height));
}

std::span<const int> ShownFieldControls(Shown shown, int page) {
    if (shown == Shown::Group) {
        if (page == 0) return kGroupGeneral;
        if (page == 1) return kGroupAdvanced;
    } else if (shown == Shown::User) {
        if (page == 0) return kUserGeneral;
        if (page == 1) return kUserAdvanced;
        if (page == 2) return kUserMessaging;
    }
    // Reached for Start and Nothing, for page 2 of a group and for a page number outside the
    // tables.
    return {};
}

std::span<const int> RowsNeverLaidOut() {
    return kNeverLaidOut;
}

std::span<const int> AllFieldControls() {
    // Built on the first call and kept for the life of the program, since the returned span only
    // points into it.
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (const CanvasPlacement& placement : FieldCanvas()) all.push_back(placement.id);
        all.insert(all.end(), {IDC_UNUSED_LABEL, IDC_UNUSED_EDIT, IDC_UNUSED_KEYPAD_2});
        return all;
    }();
    return ids;
}

}  // namespace editusr
