#pragma once
// Text of a users file as rtusers prints it on a terminal: UTF-8 with every control character written
// as an escape, so that a name or a description can neither move the cursor, paint the screen nor
// start a line of its own.

#include <string>
#include <string_view>

namespace editusr {

// \n, \r and \t for those three; \xNN for the other controls below 0x80 (DEL included); \uNNNN for
// the controls U+0080 to U+009F. All other text is unchanged.
std::string TerminalText(std::u16string_view text);

}  // namespace editusr
