/*
 * Names the numbers by which the templates, the canvas table and the lookup functions refer to
 * dialogs, controls, strings and the icon. The kinds are separate number spaces: 102 is both a
 * template and the title string, 1000 both a template and the item list. Control ids have to be
 * unique only within one template, so the about box and the main window can both use 1077 and
 * 1078. A control and its text are paired in the template, not by number: IDC_NAME_LABEL is 1016,
 * its string IDS_NAME 105. As constants they serve as case labels and in tables the compiler
 * builds.
 */
#pragma once
// Numbers of the program's resources: dialog templates, control ids, string ids and the icon.

namespace editusr {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_EDITUSR_DIALOG = 102;         // main window, normal screens
// Holds the same controls under the same ids as template 102; only the size, the font and the
// rectangles differ, so code that addresses a control by id works with either.
inline constexpr int IDD_EDITUSR_DIALOG_SMALL = 1002;  // main window, small screens
// Offers ten characters the narrow keypad lacks: ! # $ % ^ & ( ) < and >.
inline constexpr int IDD_ALPHA_KEYPAD_WIDE = 1000;     // on-screen keypad with a numeric block
inline constexpr int IDD_ALPHA_KEYPAD = 1001;          // on-screen keypad, narrow

// On-screen keypad. Its character keys have the character's code as id (A is 65, space is 32).
inline constexpr int IDC_KEYPAD_CLEAR = 1100;
// The keypad's own command ids lie far above the character codes, which end at 126 for printable
// ASCII, and Enter and Cancel use IDOK and IDCANCEL, below 32. A key's id alone therefore tells a
// character from a command.
inline constexpr int IDC_KEYPAD_CAPS_LOCK = 1101;
inline constexpr int IDC_KEYPAD_VALUE = 1102;
// IDC_LANGUAGE is 1103 as well. It belongs to the main window and this key to the keypads, so a
// search within one template finds only one of them.
inline constexpr int IDC_KEYPAD_BACKSPACE = 1103;
inline constexpr int IDC_KEYPAD_VALUE_LABEL = 1104;

// Icon.
inline constexpr int IDR_MAINFRAME = 128;

// Commands shared by every dialog.
inline constexpr int IDC_STATIC = -1;  // a control nobody addresses
// The Windows headers define IDOK, IDCANCEL, IDYES and IDNO as macros with these same values.
// Including them before this header would turn the declarations into syntax errors.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;  // answers of a Yes/No message
inline constexpr int IDNO = 7;

// About box.
inline constexpr int IDC_ABOUT_VERSION = 1077;
inline constexpr int IDC_ABOUT_LEGAL = 1078;

// Main window: list, tabs and command buttons.
inline constexpr int IDC_ITEM_LIST = 1000;
inline constexpr int IDC_TAB = 1074;
inline constexpr int IDC_ADD_GROUP = 1024;
inline constexpr int IDC_ADD_USER = 1010;
inline constexpr int IDC_DELETE = 1012;
inline constexpr int IDC_RESTORE = 1064;
inline constexpr int IDC_LOAD_FILE = 1033;
inline constexpr int IDC_SAVE_AS = 1066;
// Exists in both main templates but is marked NeverShown. It has the same top, y 100, as Undo and
// Redo and spans both, so showing it would cover their place.
inline constexpr int IDC_SAVE = 1065;
// The main window's button labelled with IDS_OK. It is not IDOK, which the about box and the
// keypads use for their default buttons.
inline constexpr int IDC_SAVE_AND_CLOSE = 1068;
inline constexpr int IDC_HELP_BUTTON = 1001;
inline constexpr int IDC_UNDO = 1110;
inline constexpr int IDC_REDO = 1111;
inline constexpr int IDC_SEARCH = 1112;         // the search over the item list
inline constexpr int IDC_STATUS_FILTER = 1113;  // the state the list shows: all, locked, ...
inline constexpr int IDC_STATUS_LEGEND = 1114;  // what the marks after a user's name stand for
inline constexpr int IDC_SELECTED = 1115;       // the menu of the selected users: select mode, bulk actions

// General page.
inline constexpr int IDC_NAME_LABEL = 1016;
inline constexpr int IDC_DESCRIPTION_LABEL = 1026;
inline constexpr int IDC_PASSWORD_LABEL = 1028;
// Listed with the General page here, but the canvas table puts this label and its edit, 1029, on
// the Advanced Options page.
inline constexpr int IDC_NUMERIC_PASSWORD_LABEL = 1030;
inline constexpr int IDC_LEVEL_LABEL = 1032;
inline constexpr int IDC_NAME = 1003;
inline constexpr int IDC_DESCRIPTION = 1025;
inline constexpr int IDC_PASSWORD = 1027;
inline constexpr int IDC_NUMERIC_PASSWORD = 1029;
// A combo box with the Sorted style, as is IDC_LANGUAGE: an entry's position in the list follows
// from the sorting, not from the order in which entries were added.
inline constexpr int IDC_LEVEL = 1031;

// Advanced Options page.
inline constexpr int IDC_EXPIRY_LABEL = 1054;
inline constexpr int IDC_AUTO_LOGOFF_LABEL = 1052;
inline constexpr int IDC_WEB_LOGOFF_LABEL = 1067;
inline constexpr int IDC_LANGUAGE_LABEL = 1050;
inline constexpr int IDC_EXPIRY = 1055;
inline constexpr int IDC_AUTO_LOGOFF = 1053;
inline constexpr int IDC_WEB_LOGOFF = 1063;
inline constexpr int IDC_LANGUAGE = 1103;
inline constexpr int IDC_ENABLE_AUTO_LOGOFF = 1051;
inline constexpr int IDC_CANNOT_CHANGE_PASSWORD = 1097;
inline constexpr int IDC_DISABLED = 1056;
inline constexpr int IDC_LOCKED = 1057;
inline constexpr int IDC_MUST_CHANGE_PASSWORD = 1058;
inline constexpr int IDC_ACCESS_FRAME = 1071;
inline constexpr int IDC_LEVEL_BOX_FIRST = 1034;  // box n (1 to 16) is IDC_LEVEL_BOX_FIRST + n - 1
// Has to stay IDC_LEVEL_BOX_FIRST + 15, as the ids of the boxes are computed: box 16 is 1034 + 15
// = 1049. The run has no room to grow, since 1050 is the language label.
inline constexpr int IDC_LEVEL_BOX_LAST = 1049;

// Messaging page.
inline constexpr int IDC_COUNTRY_CODE_TITLE = 1059;
// The three titles each head one column of edits, shared by the mobile, voice and fax rows.
inline constexpr int IDC_AREA_CODE_TITLE = 1060;
inline constexpr int IDC_PHONE_NUMBER_TITLE = 1061;
inline constexpr int IDC_MOBILE_LABEL = 1019;
inline constexpr int IDC_VOICE_LABEL = 1020;
inline constexpr int IDC_FAX_LABEL = 1021;
inline constexpr int IDC_EMAIL_LABEL = 1022;
inline constexpr int IDC_MESSENGER_LABEL = 1023;
// Within a phone row the ids run country, area, number. The rows themselves are not evenly spaced:
// mobile starts at 1004, voice at 1007, fax at 1013, so PhoneRow takes each id as an argument and
// computes none.
inline constexpr int IDC_MOBILE_COUNTRY = 1004;
inline constexpr int IDC_MOBILE_AREA = 1005;
inline constexpr int IDC_MOBILE_NUMBER = 1006;
inline constexpr int IDC_VOICE_COUNTRY = 1007;
inline constexpr int IDC_VOICE_AREA = 1008;
inline constexpr int IDC_VOICE_NUMBER = 1009;
inline constexpr int IDC_FAX_COUNTRY = 1013;
inline constexpr int IDC_FAX_AREA = 1014;
inline constexpr int IDC_FAX_NUMBER = 1015;
inline constexpr int IDC_EMAIL = 1017;
inline constexpr int IDC_MESSENGER = 1018;

// The "..." buttons that open the keypad for one field.
inline constexpr int IDC_KEYPAD_LEVEL = 1075;
// These numbers follow no fixed offset from their fields: the button for IDC_NAME, 1003, is 1080,
// while the one for IDC_PASSWORD, 1027, is 1079. A button and its field have to be paired by name.
inline constexpr int IDC_KEYPAD_NUMERIC_PASSWORD = 1076;
inline constexpr int IDC_KEYPAD_VOICE_NUMBER = 1077;
inline constexpr int IDC_KEYPAD_PASSWORD = 1079;
inline constexpr int IDC_KEYPAD_NAME = 1080;
inline constexpr int IDC_KEYPAD_MOBILE_NUMBER = 1081;
inline constexpr int IDC_KEYPAD_MESSENGER = 1082;
inline constexpr int IDC_KEYPAD_EMAIL = 1083;
inline constexpr int IDC_KEYPAD_VOICE_COUNTRY = 1084;
inline constexpr int IDC_KEYPAD_MOBILE_COUNTRY = 1085;
inline constexpr int IDC_KEYPAD_FAX_COUNTRY = 1086;
inline constexpr int IDC_KEYPAD_FAX_NUMBER = 1087;
inline constexpr int IDC_KEYPAD_EXPIRY = 1088;
inline constexpr int IDC_KEYPAD_DESCRIPTION = 1089;
inline constexpr int IDC_KEYPAD_AUTO_LOGOFF = 1090;
inline constexpr int IDC_KEYPAD_VOICE_AREA = 1091;
inline constexpr int IDC_KEYPAD_MOBILE_AREA = 1092;
inline constexpr int IDC_KEYPAD_FAX_AREA = 1093;
inline constexpr int IDC_KEYPAD_WEB_LOGOFF = 1098;

// Controls that are never shown.
inline constexpr int IDC_SAVE_UNCRYPTED = 1078;
inline constexpr int IDC_UNUSED_LABEL = 1062;
inline constexpr int IDC_UNUSED_EDIT = 1094;
// Marked PlacedByLayout like the other canvas buttons, so the templates would not compile without
// its canvas row. That row has FieldPage::None, which ties it to no tab page.
inline constexpr int IDC_UNUSED_KEYPAD = 1095;
// Has a fixed rectangle in each main template and no canvas row, so FindCanvasPlacement gives
// nullptr for it.
inline constexpr int IDC_UNUSED_KEYPAD_2 = 1096;

// String table.
inline constexpr int IDS_TITLE = 102;
// No string can be numbered 0: a textId or captionId of 0 in a template means that there is no
// built-in string.
inline constexpr int IDS_SAVE = 104;
inline constexpr int IDS_NAME = 105;
inline constexpr int IDS_CHANGE = 106;
inline constexpr int IDS_DELETE = 111;
inline constexpr int IDS_CANCEL = 113;
inline constexpr int IDS_ADD_USER = 114;
inline constexpr int IDS_ABOUT_TITLE = 115;
inline constexpr int IDS_INVALID_FILE_FORMAT = 116;
inline constexpr int IDS_GROUPS = 117;
inline constexpr int IDS_PROPERTIES = 119;
inline constexpr int IDS_ADD_GROUP = 120;
inline constexpr int IDS_PASSWORD = 121;
inline constexpr int IDS_DESCRIPTION = 122;
inline constexpr int IDS_NUMERIC_PASSWORD = 123;
inline constexpr int IDS_USER_LEVEL = 124;
inline constexpr int IDS_EXPIRING_PASSWORD = 125;
inline constexpr int IDS_AUTO_LOGOFF_TIMEOUT = 126;
inline constexpr int IDS_COUNTRY_CODE = 127;
inline constexpr int IDS_AREA_CODE = 128;
inline constexpr int IDS_PHONE_NUMBER = 129;
inline constexpr int IDS_MOBILE = 130;
inline constexpr int IDS_VOICE = 131;
inline constexpr int IDS_FAX = 132;
inline constexpr int IDS_EMAIL = 133;
inline constexpr int IDS_MESSENGER_RECIPIENT = 134;
inline constexpr int IDS_ENABLE_AUTO_LOGOFF = 135;
inline constexpr int IDS_USER_ACCESS_LEVEL = 136;
inline constexpr int IDS_DISABLED = 137;
inline constexpr int IDS_LOCKED = 138;
inline constexpr int IDS_MUST_CHANGE_PASSWORD = 139;
// Only the first part of a level box's text. The template appends the number, so box 12 shows this
// string and then "12"; the appended part brings no space of its own.
inline constexpr int IDS_LEVEL_BOX = 140;
inline constexpr int IDS_DEFAULT_ACCESS_LEVEL = 141;
inline constexpr int IDS_DEFAULT_LEVEL = 142;
inline constexpr int IDS_RESTORE = 143;
inline constexpr int IDS_USER_ALREADY_PRESENT = 144;
inline constexpr int IDS_GROUP_ALREADY_PRESENT = 145;
inline constexpr int IDS_OK = 146;
inline constexpr int IDS_LOAD_FILE = 147;
inline constexpr int IDS_USER_LEVEL_0 = 148;  // 148 to 156: "User Level 0 (0)" to "User Level 8 (8)"
inline constexpr int IDS_USER_LEVEL_8 = 156;
// Follows the numbered levels directly, so 148 + level is right only for levels 0 to 8: level 5
// gives 153, but 9 would give this string.
inline constexpr int IDS_USER_LEVEL_ADMINISTRATOR = 157;
inline constexpr int IDS_USER_LEVEL_DEVELOPER = 158;
inline constexpr int IDS_GET_GROUP_LEVEL = 159;
inline constexpr int IDS_SAVE_CHANGES = 162;
inline constexpr int IDS_SAVE_AS = 163;
inline constexpr int IDS_NAME_LENGTH = 164;
inline constexpr int IDS_DESCRIPTION_LENGTH = 167;
inline constexpr int IDS_PASSWORD_LENGTH = 168;
inline constexpr int IDS_DESCRIPTION_IN_PROJECT = 169;
inline constexpr int IDS_DESCRIPTION_IN_RUNTIME = 170;
inline constexpr int IDS_ERROR_FOR_USER = 172;
inline constexpr int IDS_TERMINAL_SETTINGS_FILE = 174;
inline constexpr int IDS_SAVE_UNCRYPTED = 175;
inline constexpr int IDS_LANGUAGE_FILE = 176;
inline constexpr int IDS_WEB_CLIENT_AUTO_LOGOFF = 177;
inline constexpr int IDS_HELP = 178;
inline constexpr int IDS_LANGUAGE = 179;
inline constexpr int IDS_CANNOT_CHANGE_PASSWORD = 182;
inline constexpr int IDS_NO_FREE_NAME = 190;
inline constexpr int IDS_FILE_CHANGED_ON_DISK = 191;  // the file's name follows
inline constexpr int IDS_RELOAD_LOSES_CHANGES = 192;
inline constexpr int IDS_UNDO = 193;
inline constexpr int IDS_REDO = 194;
inline constexpr int IDS_REVIEW_TITLE = 195;
inline constexpr int IDS_REVIEW_HEADING = 196;
inline constexpr int IDS_BACK = 197;
inline constexpr int IDS_UNSAVED_CHANGES = 198;
inline constexpr int IDS_SEARCH = 199;
inline constexpr int IDS_STATUS_ALL = 200;  // the status filter's entries, in its order
// Entry n of the filter, counted from 0, is IDS_STATUS_ALL + n: expired, entry 3, is 203. The
// number after the last entry, 206, is taken by the legend, so another entry does not fit without
// renumbering.
inline constexpr int IDS_STATUS_LOCKED = 201;
inline constexpr int IDS_STATUS_DISABLED = 202;
inline constexpr int IDS_STATUS_EXPIRED = 203;
inline constexpr int IDS_STATUS_EXPIRING = 204;
inline constexpr int IDS_STATUS_MUST_CHANGE = 205;
inline constexpr int IDS_STATUS_LEGEND = 206;
inline constexpr int IDS_SELECTED = 207;
inline constexpr int IDS_SELECT_MODE = 208;
inline constexpr int IDS_BULK_UNLOCK = 209;
inline constexpr int IDS_BULK_LOCK = 210;
inline constexpr int IDS_BULK_ENABLE = 211;
inline constexpr int IDS_BULK_DISABLE = 212;
inline constexpr int IDS_BULK_MUST_CHANGE = 213;
inline constexpr int IDS_BULK_MOVE = 214;
inline constexpr int IDS_BULK_DELETE = 215;
inline constexpr int IDS_BULK_DELETE_QUESTION = 216;  // the count follows
inline constexpr int IDS_BULK_NONE_SELECTED = 217;
inline constexpr int IDS_AUDIT_REASON = 240;
inline constexpr int IDS_AUDIT_BROKEN = 241;  // the first break follows on the next line
inline constexpr int IDS_PASSWORD_POLICY = 250;
inline constexpr int IDS_PASSWORD_NOT_DIGITS = 251;
// From here to 259 a number is appended to the text, so a translation has to be worded with the
// number at its end.
inline constexpr int IDS_PASSWORD_MIN_DIGITS = 252;        // the number follows
inline constexpr int IDS_PASSWORD_MIN_UPPERS = 253;        // the number follows
inline constexpr int IDS_PASSWORD_MIN_LOWERS = 254;        // the number follows
inline constexpr int IDS_PASSWORD_MIN_OTHERS = 255;        // the number follows
inline constexpr int IDS_PASSWORD_MIN_CLASSES = 256;       // the number follows
inline constexpr int IDS_PASSWORD_MAX_REPEAT = 257;        // the number follows
inline constexpr int IDS_PASSWORD_MAX_CLASS_REPEAT = 258;  // the number follows
inline constexpr int IDS_PASSWORD_MAX_SEQUENCE = 259;      // the number follows
inline constexpr int IDS_PASSWORD_USER_NAME = 260;
inline constexpr int IDS_PASSWORD_DICTIONARY = 261;
inline constexpr int IDS_PASSWORD_TOO_SIMPLE = 262;
inline constexpr int IDS_PASSWORD_PALINDROME = 263;
inline constexpr int IDS_PASSWORD_BAD_WORDS = 264;
inline constexpr int IDS_GENERATE = 265;
inline constexpr int IDS_GENERATED_PASSWORD = 266;
// The page titles run in the order of FieldPage, so a page's title is 58113 plus its value:
// AdvancedOptions, 1, gives 58114. FieldPage::None, -1, has no title.
inline constexpr int IDS_PAGE_GENERAL = 58113;
inline constexpr int IDS_PAGE_ADVANCED_OPTIONS = 58114;
inline constexpr int IDS_PAGE_MESSAGING = 58115;

}  // namespace editusr
