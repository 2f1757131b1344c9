/*
 * Holds the texts as one constant array sorted by id, and finds a text by binary search over it.
 * Because the search is only right on sorted data, the order is checked while compiling, so an
 * entry in the wrong place stops the build instead of giving wrong texts at run time. The two
 * public functions read the same array: one hands out the whole table as a view, the other looks
 * up a single id. Nothing here is changed after compilation, so the calls need no set-up and no
 * order.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <array>

#include "resources/ResourceIds.h"

namespace editusr {

namespace {

// The element type and the count are deduced from the initializers, so adding a line is enough, as
// long as it stands where its id belongs; the ids 148 to 156, for instance, must fit between
// IDS_LOAD_FILE and IDS_USER_LEVEL_ADMINISTRATOR. Only ids have to be unique: IDS_DELETE and
// IDS_BULK_DELETE share the text "Delete". A space at the end of a text is part of it, as in "Name
// length must be at least of ". Literals that stand side by side are joined with nothing between
// them, so a text split over source lines needs its space inside one of the pieces.
constexpr std::array kEntries = {
    StringTableEntry{IDS_TITLE, u"Edit Varnolux Users"},
    StringTableEntry{IDS_SAVE, u"Save"},
    StringTableEntry{IDS_NAME, u"Name"},
    StringTableEntry{IDS_CHANGE, u"Change"},
    StringTableEntry{IDS_DELETE, u"Delete"},
    StringTableEntry{IDS_CANCEL, u"Cancel"},
    StringTableEntry{IDS_ADD_USER, u"Add User"},
    StringTableEntry{IDS_ABOUT_TITLE, u"Varnolux Users"},
    StringTableEntry{IDS_INVALID_FILE_FORMAT, u"Invalid file format!"},
    StringTableEntry{IDS_GROUPS, u"Groups"},
    StringTableEntry{IDS_PROPERTIES, u"Properties"},
    StringTableEntry{IDS_ADD_GROUP, u"Add Group"},
    StringTableEntry{IDS_PASSWORD, u"Password"},
    StringTableEntry{IDS_DESCRIPTION, u"Description (Electronic Signature CRF21)"},
    StringTableEntry{IDS_NUMERIC_PASSWORD, u"Numeric Password"},
    StringTableEntry{IDS_USER_LEVEL, u"User Level"},
    StringTableEntry{IDS_EXPIRING_PASSWORD, u"Expiring Password (Days)"},
    StringTableEntry{IDS_AUTO_LOGOFF_TIMEOUT, u"Auto Logoff Timeout (Sec.)"},
    StringTableEntry{IDS_COUNTRY_CODE, u"Country Code"},
    StringTableEntry{IDS_AREA_CODE, u"Area Code"},
    StringTableEntry{IDS_PHONE_NUMBER, u"Phone Number"},
    StringTableEntry{IDS_MOBILE, u"Mobile:"},
    StringTableEntry{IDS_VOICE, u"Voice:"},
    StringTableEntry{IDS_FAX, u"Fax:"},
    StringTableEntry{IDS_EMAIL, u"Email"},
    StringTableEntry{IDS_MESSENGER_RECIPIENT, u"Messenger Recipient"},
    StringTableEntry{IDS_ENABLE_AUTO_LOGOFF, u"Enable Auto Logoff"},
    StringTableEntry{IDS_USER_ACCESS_LEVEL, u"User Access Level"},
    StringTableEntry{IDS_DISABLED, u"Disabled"},
    StringTableEntry{IDS_LOCKED, u"Locked"},
    StringTableEntry{IDS_MUST_CHANGE_PASSWORD, u"Must Change Password"},
    StringTableEntry{IDS_LEVEL_BOX, u"lev."},
    StringTableEntry{IDS_DEFAULT_ACCESS_LEVEL, u"Default Access Level"},
    StringTableEntry{IDS_DEFAULT_LEVEL, u"Default Level"},
    StringTableEntry{IDS_RESTORE, u"Restore"},
    StringTableEntry{IDS_USER_ALREADY_PRESENT, u"User already present"},
    StringTableEntry{IDS_GROUP_ALREADY_PRESENT, u"Group already present"},
    StringTableEntry{IDS_OK, u"Ok"},
    StringTableEntry{IDS_LOAD_FILE, u"Load File"},
    StringTableEntry{148, u"User Level 0 (0)"},
    StringTableEntry{149, u"User Level 1 (1)"},
    StringTableEntry{150, u"User Level 2 (2)"},
    StringTableEntry{151, u"User Level 3 (3)"},
    StringTableEntry{152, u"User Level 4 (4)"},
    StringTableEntry{153, u"User Level 5 (5)"},
    StringTableEntry{154, u"User Level 6 (6)"},
    StringTableEntry{155, u"User Level 7 (7)"},
    StringTableEntry{156, u"User Level 8 (8)"},
    StringTableEntry{IDS_USER_LEVEL_ADMINISTRATOR, u"User Level Administrator (1023)"},
    StringTableEntry{IDS_USER_LEVEL_DEVELOPER, u"User Level Developer (1024)"},
    StringTableEntry{IDS_GET_GROUP_LEVEL, u"Get Group Level (-1)"},
    StringTableEntry{IDS_SAVE_CHANGES, u"Save changes?"},
    StringTableEntry{IDS_SAVE_AS, u"Save as..."},
    StringTableEntry{IDS_NAME_LENGTH, u"Name length must be at least of "},
    StringTableEntry{IDS_DESCRIPTION_LENGTH, u"Description length must be at least of "},
    StringTableEntry{IDS_PASSWORD_LENGTH, u"Password length must be at least of "},
    StringTableEntry{IDS_DESCRIPTION_IN_PROJECT,
                     u"Description already present in Quellant Project\nThis may be cause Quellant to reject User"},
    StringTableEntry{IDS_DESCRIPTION_IN_RUNTIME, u"Description already present in Runtime Users"},
    StringTableEntry{IDS_ERROR_FOR_USER, u"Error is for User: "},
    StringTableEntry{IDS_TERMINAL_SETTINGS_FILE, u"VarnoluxCE.ini"},
    StringTableEntry{IDS_SAVE_UNCRYPTED, u"Save uncrypted"},
    StringTableEntry{IDS_LANGUAGE_FILE, u"EditUsrLangLOC.xml"},
    StringTableEntry{IDS_WEB_CLIENT_AUTO_LOGOFF, u"Web Client Auto Log off (sec)"},
    StringTableEntry{IDS_HELP, u"Help"},
    StringTableEntry{IDS_LANGUAGE, u"Language"},
    StringTableEntry{IDS_CANNOT_CHANGE_PASSWORD, u"Cannot Change Password"},
    StringTableEntry{IDS_NO_FREE_NAME, u"No free name is left: the numbers 1 to 99998 are all in use"},
    StringTableEntry{IDS_FILE_CHANGED_ON_DISK,
                     u"Another program changed the users file since it was opened here (the HMI runtime does when an "
                     u"operator changes a password):\n\nYes: save over it; the other program's changes are lost.\n"
                     u"No: open it again; your changes are lost.\nCancel: go back to your changes.\n\nFile: "},
    StringTableEntry{IDS_RELOAD_LOSES_CHANGES, u"Open the users file again and lose your changes?"},
    StringTableEntry{IDS_UNDO, u"Undo"},
    StringTableEntry{IDS_REDO, u"Redo"},
    StringTableEntry{IDS_REVIEW_TITLE, u"Changes to save"},
    StringTableEntry{IDS_REVIEW_HEADING, u"Saving writes these changes to the users file:"},
    StringTableEntry{IDS_BACK, u"Back"},
    StringTableEntry{IDS_UNSAVED_CHANGES,
                     u"The users have changes that are not saved.\n\nDiscard: close and lose them.\n"
                     u"Review: see them, then save them.\nBack: go back to them."},
    StringTableEntry{IDS_SEARCH, u"Search"},
    StringTableEntry{IDS_STATUS_ALL, u"All"},
    StringTableEntry{IDS_STATUS_LOCKED, u"[L] Locked"},
    StringTableEntry{IDS_STATUS_DISABLED, u"[D] Disabled"},
    StringTableEntry{IDS_STATUS_EXPIRED, u"[X] Expired"},
    StringTableEntry{IDS_STATUS_EXPIRING, u"[E] Expiring"},
    StringTableEntry{IDS_STATUS_MUST_CHANGE, u"[M] Must change"},
    StringTableEntry{IDS_STATUS_LEGEND, u"L locked  D disabled  M must change\nX expired  E expiring  ? unknown"},
    StringTableEntry{IDS_SELECTED, u"Selected..."},
    StringTableEntry{IDS_SELECT_MODE, u"Select mode (each tap adds or removes a user)"},
    StringTableEntry{IDS_BULK_UNLOCK, u"Unlock"},
    StringTableEntry{IDS_BULK_LOCK, u"Lock"},
    StringTableEntry{IDS_BULK_ENABLE, u"Enable"},
    StringTableEntry{IDS_BULK_DISABLE, u"Disable"},
    StringTableEntry{IDS_BULK_MUST_CHANGE, u"Must change password"},
    StringTableEntry{IDS_BULK_MOVE, u"Move to group"},
    StringTableEntry{IDS_BULK_DELETE, u"Delete"},
    StringTableEntry{IDS_BULK_DELETE_QUESTION, u"Delete the selected users? Users: "},
    StringTableEntry{IDS_BULK_NONE_SELECTED, u"Select one or more users in the list first."},
    StringTableEntry{IDS_AUDIT_REASON, u"Reason for the audit journal (optional):"},
    StringTableEntry{IDS_AUDIT_BROKEN,
                     u"The audit journal of this users file does not verify. You can go on working; the next "
                     u"save adds its entry after the break found:"},
    StringTableEntry{IDS_PASSWORD_POLICY, u"Password does not meet the password policy"},
    StringTableEntry{IDS_PASSWORD_NOT_DIGITS, u"Numeric password must hold digits only"},
    StringTableEntry{IDS_PASSWORD_MIN_DIGITS, u"Password needs at least this many digits: "},
    StringTableEntry{IDS_PASSWORD_MIN_UPPERS, u"Password needs at least this many upper-case letters: "},
    StringTableEntry{IDS_PASSWORD_MIN_LOWERS, u"Password needs at least this many lower-case letters: "},
    StringTableEntry{IDS_PASSWORD_MIN_OTHERS,
                     u"Password needs at least this many characters other than letters and digits: "},
    StringTableEntry{
        IDS_PASSWORD_MIN_CLASSES,
        u"Password needs characters of at least this many kinds (digits, upper-case, lower-case, others): "},
    StringTableEntry{IDS_PASSWORD_MAX_REPEAT, u"Password repeats a character in a row more often than: "},
    StringTableEntry{IDS_PASSWORD_MAX_CLASS_REPEAT, u"Password has more characters of one kind in a row than: "},
    StringTableEntry{IDS_PASSWORD_MAX_SEQUENCE, u"Password holds a sequence (abc, 123) longer than: "},
    StringTableEntry{IDS_PASSWORD_USER_NAME, u"Password contains the user name"},
    StringTableEntry{IDS_PASSWORD_DICTIONARY, u"Password is based on a dictionary word"},
    StringTableEntry{IDS_PASSWORD_TOO_SIMPLE, u"Password is too simple"},
    StringTableEntry{IDS_PASSWORD_PALINDROME, u"Password is a palindrome"},
    StringTableEntry{IDS_PASSWORD_BAD_WORDS, u"Password contains a forbidden word"},
    StringTableEntry{IDS_GENERATE, u"Generate"},
    StringTableEntry{IDS_GENERATED_PASSWORD, u"New password, shown only now: pass it on to the user"},
    StringTableEntry{IDS_PAGE_GENERAL, u"General"},
    StringTableEntry{IDS_PAGE_ADVANCED_OPTIONS, u"Advanced Options"},
    StringTableEntry{IDS_PAGE_MESSAGING, u"Messaging"},
};

// Compares each entry with its neighbour only; as "less than" carries over from pair to pair, this
// proves the order of the whole table in one pass. It must stay constexpr, and so must kEntries,
// for the static_assert below to evaluate it.
constexpr bool IdsAscending() {
    // Starts at 1 because each step looks back at i - 1; a table of one entry has no pair to
    // compare and counts as ascending.
    for (size_t i = 1; i < kEntries.size(); ++i) {
        // Equal ids fail as well as falling ones: 148 then 149 passes, 149 then 149 fails, and 150
        // then 149 fails. With a duplicate id the lookup would only ever reach the first of the
        // two entries.
        if (kEntries[i - 1].id >= kEntries[i].id) return false;
    }
    return true;
}
// Ties the table to the lookup in BuiltInString. Renumbering an id can trip this too, even when
// the table itself was not edited; the entry then has to move to its new place.
static_assert(IdsAscending(), "the string table is kept in ascending id order, without duplicates");

}  // namespace

// The span refers to the table itself and copies nothing. The array and the literals its views
// point to have static storage, so the result may be kept for as long as the program runs, but the
// entries cannot be changed through it.
std::span<const StringTableEntry> StringTableEntries() {
    return kEntries;
}

// Finds the first entry whose id is not below the wanted one, then checks that it is the wanted
// one. For id 150 the search stops at the entry 150 and gives "User Level 2 (2)". The view
// returned points to a literal, so it stays valid without the caller copying it.
std::u16string_view BuiltInString(int id) {
    // The comparison takes an entry on the left and a plain id on the right, the argument order
    // lower_bound uses, so no dummy entry has to be built for the search. It must agree with the
    // ascending order checked above.
    auto it = std::lower_bound(kEntries.begin(), kEntries.end(), id,
                               [](const StringTableEntry& entry, int wanted) { return entry.id < wanted; });
    // The search also stops somewhere for an id that is not in the table: at the end when the id
    // is above the last one, otherwise at the next higher entry. Both cases give an empty view.
    // The test for the end has to come first, since the end iterator must not be dereferenced. No
    // entry has an empty text, so an empty result does mean that the id is unknown.
    if (it == kEntries.end() || it->id != id) return {};
    return it->text;
}

}  // namespace editusr
