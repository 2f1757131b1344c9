/*
 * Supplies the texts of the user interface in the chosen language, with the built-in string table
 * behind them. Keys pairs each attribute name of the language file with a string id, and m_slots
 * holds the loaded text at the same index. LoadLanguageFile fills the slots and LocalizedText
 * looks them up by id, so before a load, or after one that found no file, the built-in texts
 * appear.
 */
#include "app/Localization.h"

#include "app/AppSettings.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "xml/XmlArchive.h"

namespace editusr {

// The position in this table is the slot number, so the slots have to be loaded again if the order
// ever changes at run time; here it is fixed, as the array is built once, on the first call. A new
// text needs an entry here with the attribute's spelling, a matching id and a larger KeyCount.
const std::array<CLocalization::Key, CLocalization::KeyCount>& CLocalization::Keys() {
    static const std::array<Key, KeyCount> keys{{
        Key{u"General", 58113},
        Key{u"AdvancedOptions", 58114},
        Key{u"Messaging", 58115},
        Key{u"Title", 102},
        Key{u"Properties", 119},
        Key{u"Name", 105},
        Key{u"Password", 121},
        Key{u"NumericPassword", 123},
        Key{u"Description", 122},
        Key{u"UserLevel", 124},
        Key{u"UserAccessLevel", 136},
        Key{u"ExpiringPassword", 125},
        Key{u"AutoLogoffTimeout", 126},
        Key{u"WCAutoLogoffTimeout", 177},
        Key{u"CannotChangePsw", 182},
        Key{u"Help", 178},
        Key{u"CountryCode", 127},
        Key{u"AreaCode", 128},
        Key{u"PhoneNumber", 129},
        Key{u"Mobile", 130},
        Key{u"Voice", 131},
        Key{u"Fax", 132},
        Key{u"Email", 133},
        Key{u"MessengerRecipient", 134},
        Key{u"Language", 179},
        Key{u"EnableAutoLogoff", 135},
        Key{u"Disabled", 137},
        Key{u"Locked", 138},
        Key{u"MustChangePassword", 139},
        Key{u"level", 140},
        Key{u"AddNewGroup", 120},
        Key{u"AddNewUser", 114},
        Key{u"Change", 106},
        Key{u"Delete", 111},
        Key{u"Restore", 143},
        Key{u"Ok", 146},
        Key{u"Save", 104},
        Key{u"Saveas", 163},
        Key{u"Cancel", 113},
        Key{u"LoadFile", 147},
        Key{u"Saveuncrypted", 175},
        Key{u"Groups", 117},
        Key{u"UserLevel0", 148},
        Key{u"UserLevel1", 149},
        Key{u"UserLevel2", 150},
        Key{u"UserLevel3", 151},
        Key{u"UserLevel4", 152},
        Key{u"UserLevel5", 153},
        Key{u"UserLevel6", 154},
        Key{u"UserLevel7", 155},
        Key{u"UserLevel8", 156},
        Key{u"UserLevelAdministrator", 157},
        Key{u"UserLevelDeveloper", 158},
        Key{u"GetGroupLevel", 159},
        Key{u"DefaultAccessLevel", 141},
        Key{u"DefaultLevel", 142},
        Key{u"Namelength", 164},
        Key{u"Descriptionlength", 167},
        Key{u"Descriptionpresent", 169},
        Key{u"DescriptionRuntime", 170},
        Key{u"Passwordlength", 168},
        Key{u"Error", 172},
        Key{u"Savechanges", 162},
        // The password policy's reasons and the keypad's Generate key.
        Key{u"PasswordPolicy", 250},
        Key{u"PasswordNotDigits", 251},
        Key{u"PasswordMinDigits", 252},
        Key{u"PasswordMinUppers", 253},
        Key{u"PasswordMinLowers", 254},
        Key{u"PasswordMinOthers", 255},
        Key{u"PasswordMinClasses", 256},
        Key{u"PasswordMaxRepeat", 257},
        Key{u"PasswordMaxClassRepeat", 258},
        Key{u"PasswordMaxSequence", 259},
        Key{u"PasswordUserName", 260},
        Key{u"PasswordDictionary", 261},
        Key{u"PasswordTooSimple", 262},
        Key{u"PasswordPalindrome", 263},
        Key{u"PasswordBadWords", 264},
        Key{u"Generate", 265},
        Key{u"GeneratedPassword", 266},
    }};
    return keys;
}

void CLocalization::LoadLanguageFile(const std::u16string& path) {
    // Clearing first keeps texts of a previously loaded language from showing through when the new
    // file cannot be opened.
    m_slots.fill(std::u16string());
    for (size_t i = 0; i < KeyCount; ++i)
        if (Keys()[i].id == IDS_HELP) m_slots[i] = u"?";

    CXmlArchive archive(CXmlArchive::kReadFile);
    // On this return the slots are empty except for the help text set above.
    if (!archive.OpenArchive(path, false)) return;
    if (archive.FindElement(u"Strings")) {
        // Every slot is overwritten, the "?" included. An attribute that comes back empty leaves
        // an empty slot, for which LocalizedText then uses the built-in text.
        for (size_t i = 0; i < KeyCount; ++i) m_slots[i] = archive.GetAttribute(Keys()[i].name);
    }
    archive.CloseArchive();
}

std::u16string CLocalization::LocalizedText(int id) const {
    for (size_t i = 0; i < KeyCount; ++i) {
        // An empty slot counts as not translated, so a language file cannot blank out a text on
        // purpose.
        if (Keys()[i].id == id && !m_slots[i].empty()) return m_slots[i];
    }
    // Also serves ids that have no entry in Keys and so can't be translated by the language file.
    return std::u16string(BuiltInString(id));
}

std::u16string CLocalization::DefaultPath() {
    // Relies on GetModuleDirectory ending with a separator; when that is empty, the result is the
    // bare file name.
    return GetModuleDirectory() + std::u16string(BuiltInString(IDS_LANGUAGE_FILE));
}

}  // namespace editusr
