/*
 * Scans the folder of the users file once, gathers the files that share its stem, sorts them and
 * cuts each name down to its last extension.
 */
#include "editor/LanguageNames.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>

#include "platform/Text.h"

namespace editusr {

std::vector<std::u16string> FindLanguageNames(const std::u16string& usersFilePath) {
    std::vector<std::u16string> names;
    size_t dot = usersFilePath.find_last_of(u'.');
    if (dot == std::u16string::npos) return names;
    // Proj/Plant.rtusers gives Proj/Plantstring., which is split below into the folder Proj/ and
    // the prefix Plantstring.
    std::u16string pattern = usersFilePath.substr(0, dot) + u"string.";
    size_t separator = pattern.find_last_of(u"/\\");
    std::u16string folder = separator == std::u16string::npos ? u"." : pattern.substr(0, separator + 1);
    std::u16string prefix = separator == std::u16string::npos ? pattern : pattern.substr(separator + 1);

    // A folder that cannot be opened gives an empty list, the same answer as a folder without
    // language files.
    DIR* directory = ::opendir(Utf16ToUtf8(folder).c_str());
    if (directory == nullptr) return names;
    std::vector<std::u16string> files;
    while (const dirent* entry = ::readdir(directory)) {
        std::u16string file = Utf8ToUtf16(entry->d_name);
        if (file.size() >= prefix.size() && std::u16string_view(file).substr(0, prefix.size()) == prefix) {
            files.push_back(std::move(file));
        }
    }
    ::closedir(directory);
    // readdir gives no fixed order, so sorting keeps the result the same from run to run.
    std::sort(files.begin(), files.end());

    for (const std::u16string& file : files) {
        size_t extension = file.find_last_of(u'.');
        if (extension == std::u16string::npos) continue;
        std::u16string name = file.substr(extension + 1);
        if (EqualsNoCase(name, u"bak")) continue;
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace editusr
