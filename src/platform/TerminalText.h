#pragma once
// Text of a users file as rtusers prints it on a terminal: UTF-8 with every control character written
// as an escape, so that a name or a description can neither move the cursor, paint the screen nor
// start a line of its own. Text given to rtusers is checked to be UTF-8 before it is taken.

#include <string>
#include <string_view>

namespace editusr {

// \n, \r and \t for those three; \xNN for the other controls below 0x80 (DEL included); \uNNNN for
// the controls U+0080 to U+009F. All other text is unchanged.
std::string TerminalText(std::u16string_view text);
// Bytes given as UTF-8 text, shown as TerminalText shows text, with each byte that starts no valid
// sequence written as \xNN.
std::string TerminalBytes(std::string_view bytes);

// Where bytes given as UTF-8 text are none: "byte 2 (0xfc) starts no valid sequence", the first such
// byte counted from 1; empty when they are valid UTF-8.
std::string Utf8Fault(std::string_view bytes);

}  // namespace editusr
