/*
 * Writes lists of fields as delimited text and reads such text back. Writing appends one record at
 * a time to a string the caller keeps, while reading walks one index through the whole text and
 * keeps a line count beside it, so that a fault can be located. Neither direction guards cells or
 * picks the delimiter by itself: a caller that wants this runs DetectCsvDelimiter before ReadCsv,
 * GuardedCell before AppendCsvRecord and UnguardedCell after ReadCsv.
 */
#include "usersfile/Csv.h"

#include <algorithm>

namespace editusr {

void AppendCsvRecord(std::string& out, const CsvRecord& fields, char delimiter) {
    // find_first_of takes this array as a C string, so the closing NUL is what ends the set of
    // characters.
    const char special[] = {delimiter, '"', '\r', '\n', '\0'};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += delimiter;
        const std::string& field = fields[i];
        if (field.find_first_of(special) == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error, char delimiter) {
    // On a fault, records keeps the records completed before it; on success, error is left as it
    // was.
    records.clear();
    size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    size_t line = 1;
    const char ends[] = {delimiter, '\r', '\n', '\0'};
    auto fail = [&](size_t at, size_t column, const std::string& what) {
        error = "line " + std::to_string(at) + ", column " + std::to_string(column) + ": " + what;
        return false;
    };
    while (i < text.size()) {
        CsvRecord record;
        for (;;) {  // one field
            const size_t column = record.size() + 1;
            // Line breaks inside quotes advance line, so the line of the opening quote is kept: an
            // unclosed field is reported where it starts, not where the text ends.
            const size_t fieldLine = line;
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    const size_t quote = text.find('"', i);
                    if (quote == std::string_view::npos) return fail(fieldLine, column, "a quoted field is not closed");
                    line += static_cast<size_t>(std::count(text.begin() + i, text.begin() + quote, '\n'));
                    field.append(text.substr(i, quote - i));
                    i = quote + 1;
                    // A second quote right behind the first is a literal one and the field goes
                    // on: "a""b" gives a, then the quote, then b on the next round. With anything
                    // else there, the field is closed.
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (i < text.size() && text[i] != delimiter && text[i] != '\r' && text[i] != '\n')
                    return fail(line, column, "text after the closing quote of a field");
            } else {
                // At the end of the text the search finds nothing and the minimum makes the rest
                // the field, possibly empty: "a," gives the two fields "a" and "".
                const size_t end = std::min(text.find_first_of(ends, i), text.size());
                const std::string_view plain = text.substr(i, end - i);
                if (plain.find('"') != std::string_view::npos)
                    return fail(line, column, "a quote inside a field that does not start with one");
                field.assign(plain);
                i = end;
            }
            record.push_back(std::move(field));
            if (i < text.size() && text[i] == delimiter) {
                ++i;
                continue;
            }
            break;
        }
        // The last record may lack a line end. After a final LF the outer loop stops, so no empty
        // record follows, while a blank line gives a record of one empty field.
        if (i < text.size()) {  // the end of the record
            if (text[i] == '\r') {
                if (i + 1 >= text.size() || text[i + 1] != '\n')
                    return fail(line, record.size(), "a CR that does not end a line");
                ++i;
            }
            ++i;  // the LF
            ++line;
        }
        records.push_back(std::move(record));
    }
    return true;
}

char DetectCsvDelimiter(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string_view header = text.substr(0, text.find_first_of("\r\n"));
    char best = ',';
    size_t most = 0;
    for (char candidate : {',', ';', '\t'}) {
        const size_t count = static_cast<size_t>(std::count(header.begin(), header.end(), candidate));
        // Strictly greater, so a tie goes to the candidate tried first: "a;b,c" gives the comma,
        // "a;b;c,d" the semicolon.
        if (count > most) {
            most = count;
            best = candidate;
        }
    }
    return best;
}

std::string GuardedCell(std::string_view value) {
    // The ' belongs to the set so that removing one is unambiguous: =1 becomes '=1, and a value
    // '=1 becomes ''=1, which UnguardedCell turns back into '=1.
    if (!value.empty() && std::string_view("=+-@\t\r'").find(value.front()) != std::string_view::npos)
        return "'" + std::string(value);
    return std::string(value);
}

std::string UnguardedCell(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'') cell.remove_prefix(1);
    return std::string(cell);
}

}  // namespace editusr
