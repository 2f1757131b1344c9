// The CSV reader and writer: RFC 4180 quoting both ways, strict errors with their line and column, the
// delimiters spreadsheets write, and the guard
// against cells a spreadsheet would run as formulas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "usersfile/Csv.h"

namespace editusr {
namespace {

// Checks the CSV functions on strings in memory, with no file involved. Records go through
// AppendCsvRecord and come back through ReadCsv, which must give equal records; DetectCsvDelimiter
// supplies the check on the delimiter between the two. Malformed text must make ReadCsv return
// false with an exact message, and the cell guard is tested as a pair of functions that undo each
// other.
TEST(Csv, WrittenRecordsReadBackUnchanged) {
    const std::vector<CsvRecord> records = {
        {"Kind", "Name", "Description"},
        {"User", "plain", ""},
        {"User", "comma, inside", "a \"quoted\" word"},
        {"User", "line\r\nbreak", "lone\nLF and lone\rCR"},
        {"User", "\xCE\x96\xCF\x89\xCE\xAE \xE5\xB7\xA5\xE5\xA0\xB4", " spaces kept "},
    };
    std::string text;
    for (const CsvRecord& record : records) AppendCsvRecord(text, record);
    EXPECT_NE(text.find("\"comma, inside\",\"a \"\"quoted\"\" word\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("User,plain,\r\n"), std::string::npos) << "only what needs it is quoted";
    std::vector<CsvRecord> read;
    std::string error;
    ASSERT_TRUE(ReadCsv(text, read, error)) << error;
    EXPECT_EQ(read, records);

    // LF line ends, a byte-order mark and no line end after the last record are taken as well.
    ASSERT_TRUE(
        ReadCsv("\xEF\xBB\xBF"
                "a,b\nc,\"d\ne\"",
                read, error))
        << error;
    // The list still held the five records of the first read, so this also shows that ReadCsv
    // replaces its content instead of adding to it.
    EXPECT_EQ(read, (std::vector<CsvRecord>{{"a", "b"}, {"c", "d\ne"}}));
}

TEST(Csv, SemicolonAndTabDelimitersBothWays) {
    const std::vector<CsvRecord> records = {
        {"Kind", "Name", "Description"}, {"User", "a;b", "tab\there, comma"}, {"User", "plain", "\"q\""}};
    for (char delimiter : {',', ';', '\t'}) {
        std::string text;
        for (const CsvRecord& record : records) AppendCsvRecord(text, record, delimiter);
        EXPECT_EQ(DetectCsvDelimiter(text), delimiter) << text;
        std::vector<CsvRecord> read;
        std::string error;
        ASSERT_TRUE(ReadCsv(text, read, error, delimiter)) << error;
        EXPECT_EQ(read, records) << text;
    }
    // By the header line only; a header of one column is comma-separated.
    struct Case {
        std::string text;
        char delimiter;
    };
    // In the first case the semicolons stand in the second line and do not count. In the third the
    // header has two tabs against one comma, so the tab wins.
    const Case cases[] = {
        {"Name\r\na;b;c\r\n", ','},
        {"\xEF\xBB\xBFKind;Name;Email\r\nUser,x,y\r\n", ';'},
        {"Kind\tName,Alias\tEmail\n", '\t'},
        {"", ','},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectCsvDelimiter(c.text), c.delimiter) << c.text;
}

TEST(Csv, MalformedTextIsAnErrorWithItsLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\"e\r\n", "line 2, column 2: a quote inside a field that does not start with one"},
        {"a,b\r\n\"c\"d,e\r\n", "line 2, column 1: text after the closing quote of a field"},
        {"a,b\r\n\"x\r\ny\r\n\",z\r\n\"open\r\n", "line 5, column 1: a quoted field is not closed"},
        {"a,b\rc,d\r\n", "line 1, column 2: a CR that does not end a line"},
    };
    for (const Case& c : cases) {
        std::vector<CsvRecord> read;
        std::string error;
        EXPECT_FALSE(ReadCsv(c.text, read, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Csv, FormulaCellsAreGuardedAndComeBack) {
    struct Case {
        std::string value, cell;
    };
    // Only the first character decides, so a=b stays as it is. A leading apostrophe is guarded
    // too: without the second one, reading 'quoted back would strip an apostrophe that belongs to
    // the value.
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"'quoted", "''quoted"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuardedCell(c.value), c.cell) << c.value;
        EXPECT_EQ(UnguardedCell(GuardedCell(c.value)), c.value) << c.value;
    }
}

}  // namespace
}  // namespace editusr
