#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by a delimiter (a comma, or the
// semicolon or tab spreadsheets write in some locales), records ended by CR LF, a field quoted with
// '"' when it holds the delimiter, a quote, CR or LF, a quote inside doubled. Reading is strict (a stray
// quote, text after a closing quote or an unclosed quote is an error); it also takes records ended by LF
// alone and a UTF-8 byte-order mark at the start.
//
// Cells that a spreadsheet would run as a formula (starting with =, +, -, @, a tab or a CR) are written
// with a ' in front, and so is a cell that starts with ' itself; GuardedCell and UnguardedCell are
// each other's inverse, so every text comes back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace editusr {

using CsvRecord = std::vector<std::string>;

// Appends one record, ended by CR LF.
void AppendCsvRecord(std::string& out, const CsvRecord& fields, char delimiter = ',');
// Reads every record of text. False with "line N, column M: what" in error, N the line and M the field
// (counted from 1) where the fault is.
bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error, char delimiter = ',');
// The delimiter of a text by its first line (the header): the one of comma, semicolon and tab it has
// most of, a comma when it has none of them.
char DetectCsvDelimiter(std::string_view text);

// A value as written into a cell: with a ' in front when it starts with = + - @ tab CR or '.
std::string GuardedCell(std::string_view value);
// The value of a cell: without one leading '.
std::string UnguardedCell(std::string_view cell);

}  // namespace editusr
