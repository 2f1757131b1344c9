// The editing commands of rtusers over a small fixture file: the editor's rules refuse with the editor's
// message and leave the file untouched; renames and deletes of groups carry to their users; field options
// are read into stored values; passwords come from standard input and renew TimePassword.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InProcess.h"
#include "cli/CliOptions.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

// Runs rtusers commands inside the test process on a copy of a fixture file in a temporary
// directory of the test's own. A test calls Run with the word FILE for the path, checks exit code
// and output, then either compares the raw Bytes with those taken before, for a refused edit, or
// reads the file again through Load, for a successful one. Reset puts the fixture back where cases
// must not build on each other. The EditOptions tests need none of this, as they stop after
// parsing the command line.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the XXXXXX in place, so the pattern has to be a
        // writable string and holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "editusr-edit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        Reset();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The fixture file as it was.
    void Reset() const {
        // Overwriting is needed because tests also call this in the middle, on a file that
        // commands have already edited.
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", File(),
                      fs::copy_options::overwrite_existing);
        // That warning would also break the tests that compare the whole error output with an
        // expected text.
        fs::permissions(File(), fs::perms::owner_read |
                                    fs::perms::owner_write);  // as rtusers makes users files: else a warning says so
    }
    std::string File() const { return (m_dir / "edit.rtusers").string(); }
    std::string Bytes() const { return Slurp(File()); }

    // The file read back as the editor reads it.
    struct Loaded {
        // User and Group return records by value, so a CUser taken from a temporary Load() stays
        // valid after the project is gone.
        CRuntimeUsersProject project;
        CUser User(std::u16string_view name) const { return project.m_users.GetUser(name); }
        CUserGroup Group(std::u16string_view name) const { return project.m_groups.GetGroup(name); }
    };
    // Reads the file anew on each call, so a check sees what the last command wrote. An object
    // loaded earlier does not follow later commands and must be loaded again.
    std::unique_ptr<Loaded> Load() const {
        auto loaded = std::make_unique<Loaded>();
        loaded->project.SetUsersFile(Utf8ToUtf16(File()));
        EXPECT_TRUE(loaded->project.Load());
        return loaded;
    }

    // Takes the arguments by value because it replaces FILE in them. Only an argument that is
    // exactly FILE is replaced, which lets the case tables be written without knowing the
    // temporary path. The input becomes the command's standard input.
    Outcome Run(std::vector<std::string> arguments, const std::string& input = {}) const {
        for (std::string& argument : arguments)
            if (argument == "FILE") argument = File();
        return RunInProcess(arguments, input);
    }

    fs::path m_dir;
};

TEST(EditOptions, CommandWordsOperandsAndOptionsOfOtherCommands) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        CliCommand command;
    };
    // Nothing is opened here, so names such as f need not exist. The refused lines cover a missing
    // operand, a missing required option, an option of another command, an unknown mode and an
    // option without its value.
    const Case cases[] = {
        {{"user", "add", "f", "anna", "--group", "Operators", "--Email", "a@b"}, true, CliCommand::UserAdd},
        {{"--Level", "3", "user", "set", "f", "anna"}, true, CliCommand::UserSet},
        {{"group", "rename", "f", "a", "b"}, true, CliCommand::GroupRename},
        {{"import", "f", "s.csv", "--mode", "replace", "--dry-run", "-e"}, true, CliCommand::Import},
        {{"diff", "a", "b", "--json"}, true, CliCommand::Diff},
        {{"user", "add", "f", "anna"}, false, CliCommand::UserAdd},        // no --group
        {{"user", "rename", "f", "anna"}, false, CliCommand::UserRename},  // no new name
        {{"user", "delete", "f", "anna", "--Email", "x"}, false, CliCommand::UserDelete},
        {{"group", "set", "f", "g", "--password-stdin"}, false, CliCommand::GroupSet},
        {{"export", "f", "--mode", "merge"}, false, CliCommand::Export},
        {{"import", "f", "s", "--mode", "all"}, false, CliCommand::Import},
        {{"user", "move", "f", "a"}, false, CliCommand::None},
        {{"user"}, false, CliCommand::None},
        {{"user", "set", "f", "anna", "--Email"}, false, CliCommand::UserSet},  // no value
    };
    for (const Case& c : cases) {
        CCliOptions options;
        std::string error;
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        EXPECT_EQ(ParseCliOptions(c.arguments, options, error), c.ok) << joined << error;
        // Checked for refused lines as well: once the command words are recognised the command is
        // set, as for user add without --group, while an unknown pair such as user move leaves
        // None.
        EXPECT_EQ(options.m_command, c.command) << joined;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    // Help of one command, also asked for by its first word.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"user", "add", "--help"}, {"user", "--help"}}) {
        CCliOptions options;
        std::string error;
        ASSERT_TRUE(ParseCliOptions(arguments, options, error));
        EXPECT_EQ(options.m_command, CliCommand::Help);
        // Asking with the first word alone must bring up the usage of its subcommands, so the same
        // text is expected for both command lines.
        EXPECT_NE(CliUsage(options.m_helpTopic).find("user add FILE NAME --group G"), std::string::npos);
    }
}

TEST(EditOptions, FieldOptionsTakeTheirValueAfterASpaceOrAnEqualsSign) {
    // Returns the fields as name and value pairs in command line order, with the name as it was
    // typed: access stays access at this stage.
    auto fields = [](const std::vector<std::string>& arguments) {
        CCliOptions options;
        std::string error;
        EXPECT_TRUE(ParseCliOptions(arguments, options, error)) << error;
        return options.m_fields;
    };
    // Two values are chosen to be mistaken for something else: -1 looks like an option but belongs
    // to --Level, and a=b contains an equals sign of its own.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Email", "foo@x"}, {"Level", "-1"}, {"access", "1,2"}, {"Description", "a=b"}};
    EXPECT_EQ(fields({"user", "set", "f", "anna", "--Email", "foo@x", "--Level", "-1", "--access", "1,2",
                      "--Description", "a=b"}),
              expected);
    // Options may stand before the command words and between the operands. --Description=a=b is
    // split at the first equals sign, which leaves a=b as the value.
    EXPECT_EQ(fields({"--Email=foo@x", "user", "set", "f", "--Level=-1", "anna", "--access=1,2", "--Description=a=b"}),
              expected);
}

TEST_F(EditCommands, EveryCommandHasItsHelp) {
    for (const char* command : {"show", "check", "convert", "user", "group", "export", "import", "diff"}) {
        Outcome help = Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find(std::string("  ") + command), std::string::npos) << help.out;
    }
    // A command's help lists the options it declares, the field options among them, with its text.
    Outcome add = Run({"user", "add", "--help"});
    EXPECT_EQ(add.exitCode, 0);
    for (const char* text :
         {"Usage: rtusers user add [OPTIONS] FILE NAME", "  user add FILE NAME --group G [--FIELD VALUE ...]",
          "A new user of group G, as the editor makes it", "--group G", "--password-stdin", "--Email TEXT",
          "--Level LEVEL", "--AccDisabled true|false", "--access LIST", "--key-file F",
          "Fields are the attributes of the users file"})
        EXPECT_NE(add.out.find(text), std::string::npos) << text << "\n" << add.out;
    // Password, Name and TimePassword are user fields that cannot be given as options; DefLevel
    // belongs to groups, and --mode and --json to other commands.
    for (const char* absent :
         {"--Password TEXT", "--Name TEXT", "--TimePassword TEXT", "--DefLevel LEVEL", "--mode", "--json"})
        EXPECT_EQ(add.out.find(absent), std::string::npos) << absent;
    EXPECT_NE(Run({"group", "set", "--help"}).out.find("--DefLevel LEVEL"), std::string::npos);
}

TEST_F(EditCommands, TheEditorsRulesRefuseAndLeaveTheFileUntouched) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for an edit the rules or the file's content refuse, 2 for a command line
    // or input that cannot be used. The length cases lie below their limits: Al has 2 characters
    // against -u3, abcde has 5 against -p6. An empty name is refused even without -u, with a
    // minimum of 1.
    const Case cases[] = {
        {{"user", "add", "FILE", "Bob", "--group", "Operators"}, "", 1, "rtusers: User already present\n"},
        {{"user", "add", "FILE", "Al", "-u3", "--group", "Operators"},
         "",
         1,
         "rtusers: Name length must be at least of 3\n"},
        {{"user", "add", "FILE", "", "--group", "Operators"}, "", 1, "rtusers: Name length must be at least of 1\n"},
        {{"user", "rename", "FILE", "anna", "dave"}, "", 1, "rtusers: User already present\n"},
        {{"user", "set", "FILE", "anna", "--password-stdin", "-p6"},
         "abcde\n",
         1,
         "rtusers: Password length must be at least of 6\n"},
        {{"user", "add", "FILE", "Eve", "--group", "Operators", "--password-stdin", "-p6"},
         "abc\n",
         1,
         "rtusers: Password length must be at least of 6\n"},
        // Another user's description, in other letters: refused under -e, as the window does.
        {{"user", "set", "FILE", "anna", "-e", "--Description", "BOB BIANCHI"},
         "",
         1,
         "rtusers: Description already present in Runtime Users\n"},
        {{"group", "set", "FILE", "guests", "-e", "--Description", "dave verdi"},
         "",
         1,
         "rtusers: Description already present in Runtime Users\n"},
        {{"group", "add", "FILE", "Maintenance"}, "", 1, "rtusers: Group already present\n"},
        {{"group", "rename", "FILE", "guests", "Operators"}, "", 1, "rtusers: Group already present\n"},
        {{"group", "add", "FILE", ""}, "", 1, "rtusers: Name length must be at least of 1\n"},
        // The checks of a save over the whole file: a new user without a description under -e.
        {{"user", "add", "FILE", "Eve", "-e", "--group", "Operators"},
         "",
         1,
         "rtusers: Operators\\Eve: Description length must be at least of 1\n"
         "rtusers: the file was not changed\n"},
        {{"user", "set", "FILE", "nobody", "--Email", "x"}, "", 1, "no user named 'nobody'"},
        {{"user", "add", "FILE", "Eve", "--group", "Nowhere"}, "", 1, "no group named 'Nowhere'"},
        {{"user", "set", "FILE", "anna", "--Password", "x"}, "", 2, "passwords are never given on the command line"},
        {{"user", "set", "FILE", "anna", "--Level", "boss"}, "", 2, "--Level takes a level number"},
        {{"user", "set", "FILE", "anna", "--AccDisabled", "yes"}, "", 2, "--AccDisabled takes true or false"},
        {{"user", "set", "FILE", "anna", "--access", "0,17"}, "", 2, "--access takes access levels 1 to 16"},
        {{"user", "set", "FILE", "anna", "--DefLevel", "2"}, "", 2, "a user has no field DefLevel"},
        {{"user", "set", "FILE", "anna", "--password-stdin"}, "", 2, "standard input ended before the password"},
    };
    // Taken once, since no case may change the file. There is no Reset in the loop, so a case that
    // did write would also fail the comparisons after it.
    const std::string before = Bytes();
    for (const Case& c : cases) {
        Outcome outcome = Run(c.arguments, c.input);
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << joined << outcome.err;
        // A message that ends in a line break is the whole error output; one without is a part to
        // be found in it. A new case needs a non-empty message, because back() on an empty string
        // is undefined.
        if (c.message.back() == '\n') {
            EXPECT_EQ(outcome.err, c.message) << joined;
        } else {
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << joined << outcome.err;
        }
        EXPECT_EQ(Bytes(), before) << joined;
    }
}

TEST_F(EditCommands, GroupRenameAndDeleteCarryToTheUsersIgnoringCase) {
    // A user whose group is written in other letters belongs to it all the same.
    ASSERT_EQ(Run({"user", "add", "FILE", "carl", "--group", "operators"}).exitCode, 0);
    EXPECT_EQ(Load()->User(u"carl").Get(CUser::GroupName), u"Operators") << "the group's own name is taken";

    // The old name is typed in capitals while the file has Operators, so the group is found
    // ignoring case.
    Outcome renamed = Run({"group", "rename", "FILE", "OPERATORS", "Line 7"});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    auto loaded = Load();
    EXPECT_FALSE(loaded->project.m_groups.Exists(u"Operators"));
    EXPECT_EQ(loaded->Group(u"Line 7").Get(CUserGroup::Description), u"Line operators");
    EXPECT_EQ(loaded->Group(u"Line 7").Get(CUserGroup::LogonScript), u"OpLogon") << "kept, as the window keeps it";
    // All three must follow the rename, including carl, who was added with the group in small
    // letters.
    for (const char16_t* user : {u"anna", u"Bob", u"carl"})
        EXPECT_EQ(loaded->User(user).Get(CUser::GroupName), u"Line 7");

    Outcome deleted = Run({"group", "delete", "FILE", "line 7"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Deleted group 'Line 7' with its 3 users.\n");
    loaded = Load();
    EXPECT_EQ(loaded->project.m_groups.GetCount(), 2u);
    // The fixture has 4 users; carl made 5, and the 3 of the deleted group went with it.
    EXPECT_EQ(loaded->project.m_users.GetCount(), 2u);
    EXPECT_TRUE(loaded->project.m_users.Exists(u"dave"));

    ASSERT_EQ(Run({"user", "delete", "FILE", "dave"}).exitCode, 0);
    EXPECT_FALSE(Load()->project.m_users.Exists(u"dave"));
    EXPECT_EQ(Run({"user", "delete", "FILE", "DAVE"}).exitCode, 1) << "user names are exact";
}

TEST_F(EditCommands, NamesAreToldApartIgnoringCase) {
    const std::string before = Bytes();
    // Each command asks for a name that another record already has in different letters, once for
    // an add and once for a rename, for groups and for users.
    const std::vector<std::vector<std::string>> taken = {
        {"group", "add", "FILE", "OPERATORS"},
        {"group", "rename", "FILE", "guests", "operators"},
        {"user", "add", "FILE", "ANNA", "--group", "guests"},
        {"user", "rename", "FILE", "Bob", "ANNA"},
    };
    for (const auto& arguments : taken) {
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments[3];
        EXPECT_NE(outcome.err.find("already present"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(Bytes(), before);

    // Its own name in other letters is a rename.
    ASSERT_EQ(Run({"user", "rename", "FILE", "Bob", "BOB"}).exitCode, 0);
    ASSERT_EQ(Run({"group", "rename", "FILE", "Operators", "OPERATORS"}).exitCode, 0);
    auto loaded = Load();
    EXPECT_FALSE(loaded->project.m_users.Exists(u"Bob"));
    // Compared ignoring case because membership is what counts here, whichever spelling the user
    // record carries after the rename.
    EXPECT_TRUE(EqualsNoCase(loaded->User(u"BOB").Get(CUser::GroupName), u"OPERATORS"));
    EXPECT_TRUE(loaded->project.m_groups.Exists(u"OPERATORS"));
    // Still the fixture's 4 users: the renamed record replaced the old one and was not added
    // beside it.
    EXPECT_EQ(loaded->project.m_users.GetCount(), 4u);
}

// A file made elsewhere with two groups whose names differ in case only: each would get the users of
// both. It is read and named by check; an edit that leaves both is refused, one that ends the pair is not.
TEST_F(EditCommands, GroupsEqualIgnoringCaseInAFileMadeElsewhere) {
    // Written by hand, since the commands refuse to create such a pair. Each group gets one user,
    // so the counts below show where both end up.
    std::ofstream(File(), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<UserAndGroupSettings><UserGroupsList>"
           "<UserGroup><Name>Ops</Name><UsersList><User><Name>u1</Name></User></UsersList></UserGroup>"
           "<UserGroup><Name>OPS</Name><UsersList><User><Name>u2</Name></User></UsersList></UserGroup>"
           "</UserGroupsList></UserAndGroupSettings>";
    Outcome check = Run({"check", "FILE"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("groups 'OPS' and 'Ops' differ only in letter case"), std::string::npos) << check.out;

    const std::string before = Bytes();
    // The edit touches neither group name, yet it is refused, because the pair would still be
    // there in the file it writes.
    Outcome set = Run({"user", "set", "FILE", "u1", "--Email", "u1@line7.example"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("groups 'OPS' and 'Ops' differ only in letter case"), std::string::npos) << set.err;
    // ops equals neither name exactly and both when case is ignored, so no group can be picked.
    Outcome ambiguous = Run({"group", "delete", "FILE", "ops"});
    EXPECT_EQ(ambiguous.exitCode, 1);
    EXPECT_NE(ambiguous.err.find("'ops' matches 2 groups"), std::string::npos) << ambiguous.err;
    EXPECT_EQ(Bytes(), before);

    // Deleting one of them leaves the users with the other.
    ASSERT_EQ(Run({"group", "delete", "FILE", "OPS"}).exitCode, 0);
    auto loaded = Load();
    EXPECT_EQ(loaded->project.m_groups.GetCount(), 1u);
    // u2 was listed under the deleted OPS, but its group name also matches Ops ignoring case, so
    // it stays as a user of that group.
    EXPECT_EQ(loaded->project.m_users.GetCount(), 2u);
    EXPECT_EQ(Run({"check", "FILE"}).exitCode, 0);
}

TEST_F(EditCommands, FieldsAreStoredAsTheWindowStoresThem) {
    struct Case {
        std::vector<std::string> options;
        CUser::Field field;
        std::u16string stored;
    };
    // Level -1 and the word group are both stored as 4294967295, which is -1 as an unsigned 32-bit
    // number. Access level n is bit n + 15 of the mask: 1,2,5 sets bits 16, 17 and 20, so 65536 +
    // 131072 + 1048576 = 1245184. --access takes such a list, while --AccessLevel takes the whole
    // mask as one number.
    const Case cases[] = {
        {{"--Level", "administrator"}, CUser::Level, u"1023"},
        {{"--Level", "User Level 7 (7)"}, CUser::Level, u"7"},
        {{"--Level", "-1"}, CUser::Level, u"4294967295"},
        {{"--Level", "group"}, CUser::Level, u"4294967295"},
        {{"--access", "1,2,5"}, CUser::AccessLevel, DecimalText((1ll << 16) | (1ll << 17) | (1ll << 20))},
        {{"--access", "none"}, CUser::AccessLevel, u"0"},
        {{"--AccessLevel", "4294967295"}, CUser::AccessLevel, u"4294967295"},
        {{"--MustChangePassword", "true"}, CUser::MustChangePassword, u"true"},
        {{"--Email", "J\u00fcrgen@\u5de5\u5834.example"}, CUser::Email, u"J\u00fcrgen@\u5de5\u5834.example"},
        {{"--LogoffScript", "Bye"}, CUser::LogoffScript, u"Bye"},  // no control in the window, set all the same
        {{"--ExpDaysPassw", ""}, CUser::ExpDaysPassw, u""},
    };
    for (const Case& c : cases) {
        // Without it the fields set by earlier cases would still be in the record, and a case that
        // stored nothing could pass on an old value.
        Reset();
        std::vector<std::string> arguments = {"user", "set", "FILE", "Bob"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome outcome = Run(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << c.options[0] << outcome.err;
        EXPECT_EQ(Load()->User(u"Bob").Get(c.field), c.stored) << c.options[0];
    }

    // The fields the window shows are rebuilt as its commit rebuilds them: a flag through its check box;
    // the rest, the mask no box was changed of, and TimePassword with the password unchanged, stay.
    Reset();
    // Sets a single field, then looks at the others to see what the rebuilding of the record does
    // to fields nobody asked to change.
    ASSERT_EQ(Run({"user", "set", "FILE", "anna", "--Email", "anna@line7.example"}).exitCode, 0);
    const CUser anna = Load()->User(u"anna");
    EXPECT_EQ(anna.Get(CUser::Email), u"anna@line7.example");
    EXPECT_EQ(anna.Get(CUser::AccessLevel), u"4294967295") << "the bits no box shows stay";
    EXPECT_EQ(anna.Get(CUser::AccDisabled), u"false") << "TRUE is no set flag";
    EXPECT_EQ(anna.Get(CUser::LogonScript), u"AnnaLogon");
    EXPECT_EQ(anna.Get(CUser::TimePassword), u"2025-1-2T3:4:5Z");
    EXPECT_EQ(anna.Get(CUser::Password), u"anna1");
    // --access sets the 16 levels' bits only, as the boxes do.
    ASSERT_EQ(Run({"user", "set", "FILE", "anna", "--access", "1"}).exitCode, 0);
    // The mask was 4294967295, with all 32 bits set. Level 1 keeps bit 16 and clears bits 17 to
    // 31, while the lower 16 bits stay: 65536 + 65535 = 131071.
    EXPECT_EQ(Load()->User(u"anna").Get(CUser::AccessLevel), DecimalText((1ll << 16) | 0xFFFF));
}

TEST_F(EditCommands, PasswordsComeFromStandardInputAndRenewTheirTime) {
    // The first input line is the password and the second the numeric one. One ends in CRLF and
    // the other in LF, and neither line end may become part of the stored value.
    ASSERT_EQ(
        Run({"user", "set", "FILE", "anna", "--password-stdin", "--numeric-password-stdin"}, "n\u00e9w pw\r\n4711\n")
            .exitCode,
        0);
    CUser anna = Load()->User(u"anna");
    EXPECT_EQ(anna.Get(CUser::Password), u"n\u00e9w pw");
    EXPECT_EQ(anna.Get(CUser::NumericPassword), u"4711");
    // Runs inside the test process use a fixed time, so a renewed TimePassword can be compared
    // exactly.
    EXPECT_EQ(anna.Get(CUser::TimePassword), kTestStamp);

    // A rename renews it too, as in the window; the record moves under its new name.
    ASSERT_EQ(Run({"user", "rename", "FILE", "dave", "Davide"}).exitCode, 0);
    auto loaded = Load();
    EXPECT_FALSE(loaded->project.m_users.Exists(u"dave"));
    EXPECT_EQ(loaded->User(u"Davide").Get(CUser::TimePassword), kTestStamp);
    // The password itself is unchanged, so the new time above comes from the rename alone.
    EXPECT_EQ(loaded->User(u"Davide").Get(CUser::Password), u"dave1");
    EXPECT_EQ(loaded->User(u"Davide").Get(CUser::GroupName), u"Maintenance");

    // A new user: the values the window gives a user it adds and names, then the fields given.
    ASSERT_EQ(
        Run({"user", "add", "FILE", "Eve", "--group", "guests", "--Description", "Eve N", "--password-stdin"}, "pw\n")
            .exitCode,
        0);
    const CUser eve = Load()->User(u"Eve");
    // GroupName, Password and Description come from the command; the other values are what a new
    // user starts with. The 4294967295 of Level is the number that --Level group stores.
    const std::pair<CUser::Field, std::u16string_view> expected[] = {
        {CUser::GroupName, u"guests"},          {CUser::Password, u"pw"},
        {CUser::Description, u"Eve N"},         {CUser::ExpDaysPassw, u"0"},
        {CUser::AccessLevel, u"4294967295"},    {CUser::Level, u"4294967295"},
        {CUser::AccDisabled, u"false"},         {CUser::EnableAutoLogoff, u"true"},
        {CUser::CannotChangePassword, u"true"}, {CUser::AutoLogoffSecsTimeout, u"60"},
        {CUser::WebClientAutoLoggoff, u"0"},    {CUser::TimePassword, kTestStamp},
    };
    // The field number is also the index into CUser::Fields(), which gives the attribute's name
    // for the failure message.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(eve.Get(field), value) << Utf16ToUtf8(CUser::Fields()[field].name);
}

TEST_F(EditCommands, UsersASaveWouldDropStopTheEditUnlessLetGo) {
    // Replaces the usual fixture by a file with a user who belongs to no group. Users are stored
    // inside their group, so a save has no place for this one.
    fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "unsaved.rtusers", File(),
                  fs::copy_options::overwrite_existing);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = Bytes();
    // Adding a group has nothing to do with the orphan, but any save rewrites the whole file and
    // would lose that user without a word.
    Outcome refused = Run({"group", "add", "FILE", "New"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("\\orphan: user of no group"), std::string::npos) << refused.err;
    EXPECT_EQ(Bytes(), before);
    // The option turns the refusal into a warning, and the edit goes through.
    Outcome dropped = Run({"group", "add", "FILE", "New", "--drop-unsaved"});
    EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
    EXPECT_NE(dropped.err.find("warning"), std::string::npos);
    EXPECT_TRUE(Load()->project.m_groups.Exists(u"New"));
}

TEST_F(EditCommands, TextThatIsNoUtf8IsRefusedNamingWhereItIs) {
    const std::string before = Bytes();
    struct Case {
        std::vector<std::string> arguments;
        std::string input, message;
    };
    // The byte sequences break UTF-8 in different ways: a lone Latin-1 letter, an overlong form
    // (C0 AF), encoded surrogates (ED A0 80 and ED B0 80), a code point above U+10FFFF (F4 90 80
    // 80) and a five-byte form (F8). Positions count from 1, so the FC in J\xFCrgen is byte 2.
    // Arguments are shown with the bad bytes escaped.
    const Case cases[] = {
        {{"user", "add", "FILE", "J\xFCrgen", "--group", "guests"},
         "",
         "the user name 'J\\xfcrgen' is no valid UTF-8: byte 2 (0xfc) starts no valid sequence"},
        {{"user", "set", "FILE", "anna", "--Description", "\xC0\xAF\x01"},
         "",
         "the value of --Description '\\xc0\\xaf\\x01' is no valid UTF-8: byte 1 (0xc0)"},
        {{"user", "set", "FILE", "anna", "--group", "guests\xED\xA0\x80"}, "", "the group name of --group"},
        {{"user", "set", "FILE", "anna", "--Desc\xFF", "x"}, "", "the option '--Desc\\xff' is no valid UTF-8"},
        {{"group", "rename", "FILE", "guests", "Gu\xF4\x90\x80\x80"}, "", "the new group name"},
        {{"group", "add", "FILE", "ok", "--Description", "x\xF8\x88\x80\x80\x80"}, "", "the value of --Description"},
        // Passwords: the line is named, the secret never shown.
        {{"user", "set", "FILE", "anna", "--password-stdin"},
         "p\xE9ss\n",
         "line 1 of standard input (the password) is no valid UTF-8: byte 2 (0xe9) starts no valid sequence"},
        {{"user", "add", "FILE", "Eve", "--group", "guests", "--password-stdin", "--numeric-password-stdin"},
         "secret\n12\xED\xB0\x80\n",
         "line 2 of standard input (the numeric password) is no valid UTF-8: byte 3 (0xed)"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Run(c.arguments, c.input);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("secret"), std::string::npos);
        EXPECT_EQ(Bytes(), before);
    }

    // A file name is no text: the system takes its bytes as they are.
    const std::string latin1 = (m_dir / "Benutzer-\xFC.rtusers").string();
    fs::copy_file(File(), latin1);
    // Calls RunInProcess directly because Run would put in the path of the usual file.
    EXPECT_EQ(RunInProcess({"group", "add", latin1, "New"}).exitCode, 0);
    EXPECT_EQ(RunInProcess({"export", latin1, "-o", (m_dir / "\xFC.json").string()}).exitCode, 0);
    // Finding the group in the export shows that both odd names reached the right files: the add
    // changed the first and the export wrote the second.
    EXPECT_NE(Slurp(m_dir / "\xFC.json").find("\"New\""), std::string::npos);
}

TEST_F(EditCommands, TheFileKeepsItsFormUnlessAnotherIsAsked) {
    ASSERT_EQ(Run({"group", "add", "FILE", "A", "--encrypt"}).exitCode, 0);
    // The encrypted form is a whole number of 32-byte blocks, which the plain text would match
    // only by chance.
    EXPECT_EQ(Bytes().size() % 32, 0u);
    // Looks for User in UTF-16LE, the encoding of the plain form. The length 7 must be passed
    // because the text contains zero bytes; without it the search would stop after the U. The last
    // letter's zero byte is left out.
    EXPECT_EQ(Bytes().find("U\0s\0e\0r", 0, 7), std::string::npos);
    // No form option this time, so the command has to read the encrypted file and write it
    // encrypted again.
    ASSERT_EQ(Run({"group", "add", "FILE", "B"}).exitCode, 0);
    EXPECT_EQ(Bytes().find("U\0s\0e\0r", 0, 7), std::string::npos) << "still encrypted";
    ASSERT_EQ(Run({"group", "add", "FILE", "C", "--plain"}).exitCode, 0);
    // FF FE is the UTF-16LE byte-order mark, which shows that the file is plain text again.
    EXPECT_EQ(Bytes().substr(0, 2), "\xFF\xFE");
    auto loaded = Load();
    // A, B and C were added in three different steps, so finding them all shows that no change of
    // form lost earlier edits.
    for (const char16_t* group : {u"A", u"B", u"C"}) EXPECT_TRUE(loaded->project.m_groups.Exists(group));
}

}  // namespace
}  // namespace editusr
