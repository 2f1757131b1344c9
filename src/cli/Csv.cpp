/*
 * Writes and reads comma-separated records and marks cells that a spreadsheet could take for a
 * formula. AppendCsvRecord quotes just the fields that need it and ends a record with CR LF;
 * ReadCsv accepts that form and plain LF line ends as well. GuardedCell and UnguardedCell work on
 * single values and are not called by the other two, so a caller applies them before writing and
 * after reading.
 */
#include "cli/Csv.h"

namespace editusr {

void AppendCsvRecord(std::string& out, const CsvRecord& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& field = fields[i];
        // A comma, quote, CR or LF forces quoting, with inner quotes doubled: a,"b is written as
        // "a,""b". An empty field is written as nothing.
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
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

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error) {
    records.clear();
    // A UTF-8 byte order mark at the start is skipped, so that it does not become part of the
    // first field.
    size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    size_t line = 1;
    auto fail = [&](size_t at, const std::string& what) {
        error = "line " + std::to_string(at) + ": " + what;
        return false;
    };
    // One record per turn. A final line break starts no further record: "a" with LF gives one
    // record, while "a," gives one with two fields, the second empty. An empty line is a record
    // with one empty field.
    while (i < text.size()) {
        const size_t recordLine = line;
        CsvRecord record;
        for (;;) {  // one field
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    const size_t quote = text.find('"', i);
                    // An unclosed quote swallows the rest of the text, so the error names the line
                    // where the record began.
                    if (quote == std::string_view::npos) return fail(recordLine, "a quoted field is not closed");
                    // Line breaks inside quotes belong to the field but still count, so that later
                    // errors name the right line.
                    for (size_t k = i; k < quote; ++k)
                        if (text[k] == '\n') ++line;
                    field.append(text.substr(i, quote - i));
                    i = quote + 1;
                    // Two quotes in a row stand for one: for "a""b" the first pass adds a and a
                    // quote, the second adds b.
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                    return fail(line, "text after the closing quote of a field");
            } else {
                const size_t end = std::min(text.find_first_of(",\r\n", i), text.size());
                const std::string_view plain = text.substr(i, end - i);
                if (plain.find('"') != std::string_view::npos)
                    return fail(line, "a quote inside a field that does not start with one");
                field.assign(plain);
                i = end;
            }
            record.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < text.size()) {  // the end of the record
            if (text[i] == '\r') {
                if (i + 1 >= text.size() || text[i + 1] != '\n') return fail(line, "a CR that does not end a line");
                ++i;
            }
            ++i;  // the LF
            ++line;
        }
        // Records are handed over one by one, so after an error the complete ones before it are
        // still in records.
        records.push_back(std::move(record));
    }
    return true;
}

std::string GuardedCell(std::string_view value) {
    // -5 becomes '-5. A value that already starts with an apostrophe gets a second one, so that
    // UnguardedCell, which takes off one, gives back the original.
    if (!value.empty() && std::string_view("=+-@\t\r'").find(value.front()) != std::string_view::npos)
        return "'" + std::string(value);
    return std::string(value);
}

std::string UnguardedCell(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'') cell.remove_prefix(1);
    return std::string(cell);
}

}  // namespace editusr
