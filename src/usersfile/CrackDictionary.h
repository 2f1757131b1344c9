#pragma once
// cracklib's dictionary check: its own FascistLookUser (the password and its mangled forms looked up in the
// dictionary, and its "too simplistic" rules), with the dictionary opened once and held in memory. The
// library's FascistCheck opens the dictionary for each password and reads it through a seek and a read
// per word block, which costs milliseconds per password in system calls alone.
//
// cracklib keeps one dictionary open per process and state of its own between calls, so every lookup of
// the program goes through here, one at a time; asked for another dictionary, the open one is closed.

#include <optional>
#include <string>

namespace editusr {

// Opens the dictionary at prefix (the path without .pwd, .pwi and .hwm; empty: cracklib's default) unless
// it is open already. False with the reason in error when it cannot be read.
bool OpenCrackDictionary(const std::string& prefix, std::string& error);

// cracklib's sentence on the password ("it is based on a dictionary word", ...) with the dictionary at
// prefix, or nothing when it passes. The name and full name of the user running the program count, as
// with FascistCheck. A dictionary that cannot be read gives "error loading dictionary", as FascistCheck.
std::optional<std::string> CrackDictionaryCheck(const std::string& prefix, const std::string& password);

}  // namespace editusr
