#pragma once
// Escaping of text as the writers put it into markup. Internal to the xml library.

#include <cstdint>
#include <string>
#include <string_view>

namespace editusr::xml {

// Appends text with '<', '>' and '&' as entities, and the quotes too with CXmlDoc::kEscapeQuotes; with
// CXmlDoc::kEscapeKeepReferences an '&' that starts a reference stays as it is.
void AppendEscaped(std::u16string& out, std::u16string_view text, uint32_t options);
// Appends text as CDATA sections, a "]]>" in it split over two of them.
void AppendCData(std::u16string& out, std::u16string_view text);

}  // namespace editusr::xml
