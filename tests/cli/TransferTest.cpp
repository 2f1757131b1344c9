// export and import: merge and replace with their report, sources that cannot be read, hostile CSV
// cells written safely, and export -> import giving the same file byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InProcess.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

// Each test works in its own temporary directory on a fresh copy of edit.rtusers, so it may change
// the file without another test or the stored test data seeing it. A test takes the file's bytes
// before a command and compares them afterwards, which proves "nothing was written" without
// trusting the report.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in this string with the name it chose, so the string must
        // be modifiable, and m_dir may take it only after the call.
        std::string pattern = (fs::temp_directory_path() / "editusr-transfer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", Path("edit.rtusers"));
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path goes to a command. Binary mode keeps \r\n and invalid bytes exactly as given. A
        // second call with the same name replaces the file, so a path kept from the first call
        // then leads to the new text.
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return Path(name);
    }
    std::string Bytes(const std::string& name) const { return Slurp(m_dir / name); }
    fs::path m_dir;
};

TEST_F(Transfer, MergeReportsEveryRecordAndWritesNothingWhenOneIsRefused) {
    // Bob has no GroupName but exists already, so his name alone finds him; Hal is new and is
    // refused for the same gap. Fay's "quality" matches the group Quality that this very source
    // adds, and the second Fay, under "Quality", counts as the same user: group names compare
    // without case. Gil's group is in neither the file nor the source.
    const std::string source = Write("source.json", R"({"Groups": [
        {"Name": "Operators", "Description": "Line 7 operators"},
        {"Name": "Quality", "Description": "QA"}],
      "Users": [
        {"Name": "Bob", "Email": "bob@plant.example", "Password": "***"},
        {"Name": "Fay", "GroupName": "quality", "Description": "Fay Q", "Password": "fay12"},
        {"Name": "Gil", "GroupName": "Nowhere"},
        {"Name": "Hal"},
        {"Name": "Fay", "GroupName": "Quality"}]})");
    const std::string before = Bytes("edit.rtusers");
    Outcome refused = RunInProcess({"import", Path("edit.rtusers"), source});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    // The whole text is compared, so the order is fixed too: groups before users, each in the
    // order of the source. Quality and Fay make 2 added, Operators and Bob 2 changed, Gil, Hal and
    // the second Fay 3 refused. Bob's line names Email alone, as his masked password is no change.
    // Users[4] counts from zero.
    EXPECT_EQ(refused.out,
              "changed group Operators: Description\n"
              "added group Quality\n"
              "changed user Operators\\Bob: Email\n"
              "added user quality\\Fay\n"
              "refused user Nowhere\\Gil: there is no group Nowhere\n"
              "refused user \\Hal: a new user needs its GroupName\n"
              "refused user Quality\\Fay: the source has it twice (Users[4])\n"
              "2 added, 2 changed, 0 deleted, 3 refused\n"
              "Nothing was written: records were refused.\n");
    // One refused record holds back the good ones as well: the four accepted changes are reported
    // but must not reach the file.
    EXPECT_EQ(Bytes("edit.rtusers"), before);

    // The same without the refused records; --dry-run reports and writes nothing.
    Write("source.json", R"({"Groups": [{"Name": "Operators", "Description": "Line 7 operators"},
        {"Name": "Quality", "Description": "QA"}],
      "Users": [{"Name": "Bob", "Email": "bob@plant.example", "Password": "***"},
        {"Name": "Fay", "GroupName": "quality", "Description": "Fay Q", "Password": "fay12"}]})");
    Outcome dry = RunInProcess({"import", Path("edit.rtusers"), source, "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_NE(dry.out.find("2 added, 2 changed, 0 deleted, 0 refused\nDry run: nothing was written.\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(Bytes("edit.rtusers"), before);

    // Runs after the dry run on purpose: the counts are the same, but this time the file changes,
    // and the checks below read the result back.
    ASSERT_EQ(RunInProcess({"import", Path("edit.rtusers"), source}).exitCode, 0);
    const nlohmann::json shown =
        nlohmann::json::parse(RunInProcess({"export", Path("edit.rtusers"), "--show-secrets"}).out);
    // The file starts with three groups and four users; the import adds one of each. The other two
    // accepted records change what is there and must not add to the counts.
    EXPECT_EQ(shown["Groups"].size(), 4u);
    ASSERT_EQ(shown["Users"].size(), 5u);
    for (const auto& user : shown["Users"]) {
        if (user["Name"] == "Bob") {
            EXPECT_EQ(user["Password"], "bob12") << "a masked password keeps the one there is";
            EXPECT_EQ(user["Email"], "bob@plant.example");
            // Keeping the masked password must also keep its time. Fay's password is new and gets
            // the current time, which can equal a fixed text only because the in-process run has a
            // fixed clock.
            EXPECT_EQ(user["TimePassword"], "2025-2-3T4:5:6Z");
        }
        if (user["Name"] == "Fay") {
            // The source spelled the group "quality"; the export shows the group's own spelling.
            EXPECT_EQ(user["GroupName"], "Quality") << "a user stands in its group's element in the file";
            EXPECT_EQ(user["AccessLevel"], "4294967295") << "a new user as the editor makes one";
            EXPECT_EQ(user["TimePassword"], "2026-12-16T09:05:07Z");
        }
    }
}

TEST_F(Transfer, ReplaceDeletesWhatTheSourceHasNotAndTheRulesOfASaveApply) {
    // anna's empty GroupName is accepted because she exists and is found by name. Both
    // descriptions equal the stored ones, so the report below counts 0 changed and shows the
    // deletions alone.
    const std::string source =
        Write("source.csv",
              "Kind,Name,GroupName,Description\r\nGroup,Operators,,Line operators\r\nUser,anna,,Anna Rossi\r\n");
    Outcome replaced = RunInProcess({"import", Path("edit.rtusers"), source, "--mode", "replace"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    // Five deletions: two groups and three users. Bob goes although his group Operators stays,
    // because each user must be in the source by itself. The last name is Greek and must come out
    // as plain UTF-8.
    EXPECT_EQ(replaced.out,
              "deleted group guests\n"
              "deleted group Maintenance\n"
              "deleted user Operators\\Bob\n"
              "deleted user Maintenance\\dave\n"
              "deleted user guests\\\u0396\u03c9\u03ae\n"
              "0 added, 0 changed, 5 deleted, 0 refused\n");
    const nlohmann::json shown = nlohmann::json::parse(RunInProcess({"export", Path("edit.rtusers")}).out);
    EXPECT_EQ(shown["Groups"].size(), 1u);
    ASSERT_EQ(shown["Users"].size(), 1u);
    // Without --show-secrets the export has no Password key at all, and PasswordSet tells that
    // there is one.
    EXPECT_FALSE(shown["Users"][0].contains("Password")) << "a masked password is left out";
    EXPECT_EQ(shown["Users"][0]["PasswordSet"], true);

    // A user whose description another has exactly: refused under -e by the check of a save.
    Write("dup.csv", "Kind,Name,GroupName,Description\r\nUser,Ugo,Operators,Anna Rossi\r\n");
    // Relies on the replace above, which left anna with the description "Anna Rossi". Ugo's record
    // has a group and valid fields, so it is the comparison with the other users that refuses it,
    // and the report says "refused by the rules" instead of "refused user".
    Outcome duplicate = RunInProcess({"import", Path("edit.rtusers"), Path("dup.csv"), "-e"});
    EXPECT_EQ(duplicate.exitCode, 1) << duplicate.err;
    EXPECT_NE(duplicate.out.find("refused by the rules: Operators\\Ugo: Description already present in Runtime Users"),
              std::string::npos)
        << duplicate.out;
}

TEST_F(Transfer, EveryValueOfASourceIsCheckedAsAnEditChecksIt) {
    struct Case {
        std::string name, text, report;
    };
    // One line reports every bad value of a record, and not in the order of the source: a.csv
    // gives AccDisabled first and the report names it last. A report here may be just a part of
    // the output, as for c.json. In f.json the value ends in a real line break, which the report
    // must show as \n so that the record stays on one line.
    const Case cases[] = {
        {"a.csv",
         "Kind,Name,GroupName,AccDisabled,Level,AccessLevel,ExpDaysPassw\r\nUser,Ugo,guests,TRUE,admin,all,ninety\r\n",
         "refused user guests\\Ugo: ExpDaysPassw takes a whole number, not 'ninety'; AccessLevel takes the stored "
         "mask, a number from 0 to 4294967295, not 'all'; Level takes the stored level, a number from 0 to 4294967295 "
         "(4294967295: the group's level), not 'admin'; AccDisabled takes true or false, not 'TRUE'\n"},
        // A level is stored as its number: not by name, not as -1, not with leading zeros.
        {"b.json", R"({"Users": [{"Name": "Bob", "Level": "-1"}]})",
         "refused user Operators\\Bob: Level takes the stored level, a number from 0 to 4294967295 (4294967295: the "
         "group's level), not '-1'\n"},
        {"c.json", R"({"Users": [{"Name": "dave", "Level": "007"}]})", "dave: Level takes the stored level"},
        {"d.json", R"({"Groups": [{"Name": "Quality", "DefLevel": "administrator", "EnableAutoLogoff": "yes"}]})",
         "refused group Quality: EnableAutoLogoff takes true or false, not 'yes'; DefLevel takes the stored level, a "
         "number from 0 to 4294967295 (4294967295: the group's level), not 'administrator'\n"},
        {"e.csv", "Kind,Name,DefAccLevel,AutoLogoffSecsTimeout\r\nGroup,guests,-1,1.5\r\n",
         "refused group guests: AutoLogoffSecsTimeout takes a whole number, not '1.5'; DefAccLevel takes the stored "
         "mask, a number from 0 to 4294967295, not '-1'\n"},
        {"f.json", R"({"Users": [{"Name": "anna", "MustChangePassword": "True\n"}]})",
         "refused user Operators\\anna: MustChangePassword takes true or false, not 'True\\n'\n"},
    };
    // Taken once for all cases: since each import must be refused, the file has to be unchanged
    // after the whole loop.
    const std::string before = Bytes("edit.rtusers");
    for (const Case& c : cases) {
        Outcome outcome = RunInProcess({"import", Path("edit.rtusers"), Write(c.name, c.text)});
        // Exit code 1 means that the source was readable but records were refused; a source that
        // cannot be read gives 3.
        EXPECT_EQ(outcome.exitCode, 1) << c.name << ": " << outcome.err;
        EXPECT_NE(outcome.out.find(c.report), std::string::npos) << c.name << ": " << outcome.out;
        EXPECT_NE(outcome.out.find("Nothing was written"), std::string::npos) << c.name;
    }
    EXPECT_EQ(Bytes("edit.rtusers"), before);

    // The stored forms pass, and empty values, which a file made elsewhere may have.
    const std::string valid = Write("valid.json", R"({"Groups": [{"Name": "Quality", "DefLevel": "4294967295",
        "DefAccLevel": "0", "EnableAutoLogoff": "", "ExpiringDaysPassword": ""}],
      "Users": [{"Name": "Vic", "GroupName": "Quality", "Level": "1023", "AccessLevel": "196608",
        "AccDisabled": "true", "MustChangePassword": "", "ExpDaysPassw": "90", "AutoLogoffSecsTimeout": ""}]})");
    Outcome imported = RunInProcess({"import", Path("edit.rtusers"), valid});
    ASSERT_EQ(imported.exitCode, 0) << imported.out;
    const nlohmann::json shown = nlohmann::json::parse(RunInProcess({"export", Path("edit.rtusers")}).out);
    for (const auto& user : shown["Users"]) {
        if (user["Name"] != "Vic") continue;
        EXPECT_EQ(user["AccDisabled"], "true");
        EXPECT_EQ(user["Level"], "1023");
        // An empty value is stored as empty and not turned into "false".
        EXPECT_EQ(user["MustChangePassword"], "");
    }

    // A value the record has already is no change: anna's "TRUE" comes back into its own file, but
    // makes no new user.
    const std::string exported = Path("export.json");
    // The passwords must be in clear here: the same file is imported below into a file that does
    // not exist yet, where a masked password would be refused as well.
    ASSERT_EQ(RunInProcess({"export", Path("edit.rtusers"), "--show-secrets", "-o", exported}).exitCode, 0);
    EXPECT_EQ(RunInProcess({"import", Path("edit.rtusers"), exported}).out,
              "0 added, 0 changed, 0 deleted, 0 refused\nNo changes: nothing was written.\n");
    // The target does not exist, so every record is new and every value is checked. That is why
    // anna's "TRUE" is refused here, although the same source passed against its own file just
    // before.
    Outcome copy = RunInProcess({"import", Path("copy.rtusers"), exported});
    EXPECT_EQ(copy.exitCode, 1);
    EXPECT_NE(copy.out.find("refused user Operators\\anna: AccDisabled takes true or false, not 'TRUE'\n"),
              std::string::npos)
        << copy.out;
    // A refused import must not leave a new, empty target behind.
    EXPECT_FALSE(fs::exists(Path("copy.rtusers")));
}

TEST_F(Transfer, SourcesThatCannotBeReadSayWhere) {
    struct Case {
        std::string name, text, message;
    };
    const Case cases[] = {
        {"a.json", "{\"Users\": [{\"Name\": \"x\", \"Colour\": \"red\"}]}", "Users[0] has an unknown field \"Colour\""},
        {"b.json", "{\"Users\": [{\"Name\": 7}]}", "Users[0]: \"Name\" is a number, not a string"},
        {"c.json", "{\"Users\": [{\"Name\": \"x\"}", "it is no valid JSON"},
        {"k.json", "[1, 2]", "it is no JSON object with \"Groups\" and \"Users\""},
        {"d.json", "{\"Roles\": []}", "unknown key \"Roles\""},
        {"e.csv", "Kind,Name,Colour\r\n", "line 1, column 3: unknown column \"Colour\""},
        {"f.csv", "Kind,Name\r\nUser,a,b\r\n", "line 2: 3 fields where the header has 2"},
        {"g.csv", "Kind,Name\r\nRole,a\r\n", "line 2, column 1: Kind is \"Role\", not User or Group"},
        {"h.csv", "Kind,Name,Password\r\nGroup,g,secret\r\n", "line 2, column 3: a group has no field Password"},
        {"i.csv", "Name,Name\r\n", "the column \"Name\" is there twice"},
        {"j.csv", "Name\r\n\"open\r\n", "line 2, column 1: a quoted field is not closed"},
        // Text that is no UTF-8 (Windows-1252, overlong forms, surrogates as CESU-8) is never taken.
        {"l.csv", "Kind,Name,GroupName\r\nUser,Ugo,guests\r\nUser,J\xFCrgen,guests\r\n",
         "line 3 is no valid UTF-8: byte 7 (0xfc) starts no valid sequence"},
        {"m.csv", "Kind,Name,Description\r\nGroup,g,\"two\nlines \xC0\xAF\"\r\n",
         "line 3 is no valid UTF-8: byte 7 (0xc0) starts no valid sequence"},
        {"n.json", "{\"Users\": [{\"Name\": \"a\"}, {\"Name\": \"\xED\xA0\x80\xED\xB0\x80\"}]}",
         "it is no valid JSON (Users[1]): parse error at line 1, column 38: syntax error while parsing value - "
         "invalid string: ill-formed UTF-8 byte; last read: '\"\\xed\\xa0'"},
    };
    const std::string before = Bytes("edit.rtusers");
    for (const Case& c : cases) {
        Outcome outcome = RunInProcess({"import", Path("edit.rtusers"), Write(c.name, c.text)});
        EXPECT_EQ(outcome.exitCode, 3) << c.name;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.name << ": " << outcome.err;
    }
    // A source that does not exist gives the same exit code as one that cannot be parsed.
    EXPECT_EQ(RunInProcess({"import", Path("edit.rtusers"), Path("missing.json")}).exitCode, 3);
    Outcome input = RunInProcess({"import", Path("edit.rtusers"), "-", "--format", "csv"}, "Name\nJ\xFCrgen\n");
    EXPECT_EQ(input.exitCode, 3);
    EXPECT_NE(input.err.find("'-' cannot be imported: line 2 is no valid UTF-8"), std::string::npos) << input.err;
    EXPECT_EQ(Bytes("edit.rtusers"), before);
}

TEST_F(Transfer, ExportNeverWritesOverTheUsersFileNorIntoANameOfAnotherKind) {
    const std::string before = Bytes("edit.rtusers");
    // Both links end in .json, so the extension cannot be what refuses them. The hard link is the
    // harder one: its path resolves to itself, and only the identity of the file shows that it is
    // the users file.
    fs::create_symlink(Path("edit.rtusers"), Path("link.json"));
    fs::create_hard_link(Path("edit.rtusers"), Path("hard.json"));
    struct Case {
        std::vector<std::string> options;
        int exitCode;
    };
    // edit.rtusers is refused even with a format given. out.xml alone is refused because its
    // extension names no export format, but passes once --format does. OUT.CSV shows that the
    // extension is compared without case.
    const Case cases[] = {
        {{"-o", Path("edit.rtusers"), "--format", "json"}, 2},
        {{"-o", Path("link.json")}, 2},
        {{"-o", Path("hard.json")}, 2},
        {{"-o", Path("out.rtusers")}, 2},
        {{"-o", Path("out.xml")}, 2},
        {{"-o", Path("out.xml"), "--format", "json"}, 0},
        {{"-o", Path("OUT.CSV")}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"export", Path("edit.rtusers")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome outcome = RunInProcess(arguments);
        // options[1] is the path after -o, which tells the cases apart in a failure.
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.options[1] << ": " << outcome.err;
        if (c.exitCode != 0) {
            EXPECT_FALSE(outcome.err.empty());
        }
    }
    EXPECT_EQ(Bytes("edit.rtusers"), before);
    EXPECT_FALSE(fs::exists(Path("out.rtusers")));
    // --format decides the content, not the extension: a file named .xml holds the JSON object.
    EXPECT_EQ(Bytes("out.xml").substr(0, 1), "{");
}

TEST_F(Transfer, ExportThenImportGivesTheSameFileByteForByte) {
    // Hostile texts: quotes, commas, CR LF, formula cells, non-Latin text. anna's flag "TRUE" is no
    // value a new record may take: the window stores it as false.
    const std::string file = Path("edit.rtusers");
    ASSERT_EQ(RunInProcess({"user", "set", file, "anna", "--AccDisabled", "false"}).exitCode, 0);
    // Each value tries one danger: =, -, + and @ begin a formula in a spreadsheet, the comma, the
    // quotes and the CR LF need a quoted cell, and 'quoted already begins with the mark that the
    // export uses.
    ASSERT_EQ(RunInProcess({"user", "set", file, "Bob", "--Description", "=cmd|\" /C calc\"!A0, \"x\"", "--Email",
                            "line1\r\nline2", "--Language", "-1+2", "--MessengerRecipient", "'quoted", "--LogonScript",
                            "@SUM(A1)", "--MobilePhoneNumber", "+39 02"})
                  .exitCode,
              0);
    Outcome csv = RunInProcess({"export", file, "--show-secrets", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // A cell that begins like a formula gets one apostrophe in front, so +39 02 is written as '+39
    // 02. A text with an apostrophe of its own gets a second one, so that the import can take off
    // exactly one and give both back unchanged. The last entry is the Greek name as plain UTF-8
    // bytes.
    for (const char* cell : {",\"'=cmd|\"\" /C calc\"\"!A0, \"\"x\"\"\",", ",\"line1\r\nline2\",", ",'-1+2,",
                             ",''quoted,", ",'@SUM(A1),", ",'+39 02,", "\xCE\x96\xCF\x89\xCE\xAE"})
        EXPECT_NE(csv.out.find(cell), std::string::npos) << cell;

    for (const std::string format : {"csv", "json"}) {
        const std::string exported = Path("export." + format);
        ASSERT_EQ(RunInProcess({"export", file, "--show-secrets", "-o", exported}).exitCode, 0);
        const std::string copy = Path("copy-" + format + ".rtusers");
        // The copy does not exist, so the import builds every record anew; equal bytes then mean
        // that the export lost nothing and that a new file is laid out like the old one.
        Outcome imported = RunInProcess({"import", copy, exported});
        ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
        EXPECT_EQ(Bytes("copy-" + format + ".rtusers"), Bytes("edit.rtusers")) << format;
        // Into the file itself: nothing to do, nothing changes.
        Outcome again = RunInProcess({"import", file, exported, "--mode", "replace"});
        EXPECT_EQ(again.out, "0 added, 0 changed, 0 deleted, 0 refused\nNo changes: nothing was written.\n") << format;
    }

    // A masked export keeps the passwords there are, and cannot make users with passwords.
    ASSERT_EQ(RunInProcess({"export", file, "-o", Path("masked.csv")}).exitCode, 0);
    // Taken after the two user set commands, since these changed the file.
    const std::string before = Bytes("edit.rtusers");
    // Replace would delete or change whatever did not match, so unchanged bytes show that each
    // masked record was recognised as the one in the file.
    EXPECT_EQ(RunInProcess({"import", file, Path("masked.csv"), "--mode", "replace"}).exitCode, 0);
    EXPECT_EQ(Bytes("edit.rtusers"), before);
    Outcome masked = RunInProcess({"import", Path("new.rtusers"), Path("masked.csv")});
    EXPECT_EQ(masked.exitCode, 1);
    EXPECT_NE(masked.out.find("refused user Operators\\anna: a new user's password is masked in the source"),
              std::string::npos)
        << masked.out;
    EXPECT_FALSE(fs::exists(Path("new.rtusers")));
}

}  // namespace
}  // namespace editusr
