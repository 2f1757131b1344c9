#pragma once
// The languages of a project: files beside its users file named like it without its extension, followed
// by "string." and a language extension (Plant.rtusers, Plantstring.ENG -> ENG).

#include <string>
#include <vector>

namespace editusr {

// The extensions of the files matching "<users file without extension>string.*", in name order; "bak" in
// any letter case is skipped. None when the path is empty or has no ".".
std::vector<std::u16string> FindLanguageNames(const std::u16string& usersFilePath);

}  // namespace editusr
