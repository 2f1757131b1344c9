/*
 * Tests the rtusers command line from two sides. ParseCliOptions and TerminalText are called
 * directly with tables of cases; the other tests start the built program through RunTool and judge
 * its exit code, its two outputs and the files it leaves. Each of those tests works on copies in a
 * temporary folder of its own, which is removed afterwards. The exit codes expected throughout are
 * 0 for success, 1 when check finds something, 2 for a wrong command line and 3 when a file, key
 * or output cannot be used.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "platform/TerminalText.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

// Each row is parsed with fresh options and a fresh error text, so nothing carries over from the
// row before. The command is compared only where parsing succeeds; a refused row must leave an
// error text instead.
TEST(CliOptions, CommandsFilesAndOptionsInAnyOrder) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        CliCommand command;
    };
    // The rows fix some rules that are easy to break: options may stand before the command, --help
    // wins over a complete show, convert needs two files and show exactly one, -u takes its number
    // attached, and after "--" a name beginning with a dash is a file.
    const Case cases[] = {
        {{"show", "a.rtusers"}, true, CliCommand::Show},
        {{"--json", "show", "a.rtusers", "--show-secrets"}, true, CliCommand::Show},
        {{"check", "-e", "-u4", "a.rtusers", "-p6", "--descriptions", "a.rtDesc"}, true, CliCommand::Check},
        {{"convert", "in", "out", "--encrypt", "--key-file", "k"}, true, CliCommand::Convert},
        {{"show", "a", "--help"}, true, CliCommand::Help},
        {{"--version"}, true, CliCommand::Version},
        {{}, false, CliCommand::None},
        {{"show"}, false, CliCommand::Show},
        {{"convert", "in"}, false, CliCommand::Convert},
        {{"show", "a", "b"}, false, CliCommand::Show},
        {{"remove", "a"}, false, CliCommand::None},
        {{"show", "a", "--frobnicate"}, false, CliCommand::Show},
        {{"check", "a", "-uX"}, false, CliCommand::Check},
        {{"check", "a", "--descriptions"}, false, CliCommand::Check},
        {{"show", "--", "-odd-name.rtusers"}, true, CliCommand::Show},
    };
    for (const Case& c : cases) {
        CCliOptions options;
        std::string error;
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        EXPECT_EQ(ParseCliOptions(c.arguments, options, error), c.ok) << joined << error;
        if (c.ok) {
            EXPECT_EQ(options.m_command, c.command) << joined;
        } else {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    CCliOptions options;
    std::string error;
    // The file stands between the options, so this also shows that -p6 is still read as an option
    // after a file name.
    ASSERT_TRUE(ParseCliOptions({"check", "-e", "-u4", "f", "-p6"}, options, error));
    EXPECT_TRUE(options.m_checkDescriptions);
    EXPECT_EQ(options.m_minNameLength, 4);
    EXPECT_EQ(options.m_minPasswordLength, 6);
    EXPECT_EQ(options.m_files, std::vector<std::string>{"f"});
}

// Texts from a users file may hold escape sequences, which a terminal would carry out if they were
// printed raw.
TEST(TerminalText, ControlCharactersAreEscaped) {
    struct Case {
        std::u16string text;
        std::string shown;
    };
    // The case beginning with \0 gives its length, 4, because a plain literal would end at the
    // first character. Backslashes are not doubled, so the result cannot be turned back: a real
    // escape character and the four typed characters \x1b look the same.
    const Case cases[] = {
        {u"J\u00fcrgen \u20ac", "J\u00fcrgen \u20ac"},  // other text unchanged (UTF-8)
        {u"a\nb\r\tc", "a\\nb\\r\\tc"},
        {u"\x1b[2J\x1b]0;t\x07", "\\x1b[2J\\x1b]0;t\\x07"},
        {std::u16string(u"\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
        {u"\u0085\u009b2J\u00a0", "\\u0085\\u009b2J\u00a0"},  // C1 controls; U+00A0 is none
        {u"C:\\logon\\x1b", "C:\\logon\\x1b"},                // backslashes stay as written
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

// exitCode is -1 for a run that ended without a normal exit, for instance by a signal, which no
// test here accepts.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs rtusers; its standard output goes to stdoutPath when given (then out stays empty).
RunResult RunTool(const std::vector<std::string>& arguments, const std::string& stdoutPath = {}) {
    // The process id keeps test programs running at the same time apart. Runs within one program
    // follow each other and can share the names, as both files are read and removed before RunTool
    // returns. Files also need no reader while the child runs, so a long output cannot block it as
    // a full pipe would.
    fs::path outFile = stdoutPath.empty() ? fs::temp_directory_path() / ("rtusers-out-" + std::to_string(::getpid()))
                                          : fs::path(stdoutPath);
    fs::path errFile = fs::temp_directory_path() / ("rtusers-err-" + std::to_string(::getpid()));
    // The child replaces its two output streams and then becomes rtusers; the parent waits for it
    // before reading the files, so they are complete by then.
    pid_t pid = ::fork();
    if (pid == 0) {
        // 126 here and 127 after a failed execv are codes no test expects, so a run that never
        // started cannot pass for a result of rtusers. _exit leaves without flushing the buffers
        // or running the exit handlers copied from the test program.
        if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
        std::vector<char*> argv;
        std::string program = EDITUSR_RTUSERS;
        argv.push_back(program.data());
        // execv wants pointers to writable characters, and the arguments are const. The copy has
        // to outlive the call and must not change once its pointers are in argv.
        std::vector<std::string> copy = arguments;
        for (auto& a : copy) argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult result;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // A path given by the caller is neither read nor removed: it may be a device such as
    // /dev/full, which yields zero bytes without end when read.
    if (stdoutPath.empty()) {
        result.out = slurp(outFile);
        fs::remove(outFile);
    }
    result.err = slurp(errFile);
    fs::remove(errFile);
    return result;
}

// Gives each test a folder with its own copies of the Plant files, so tests may overwrite them
// without touching the examples or each other.
class RtUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place and creates the folder, so it needs the writable
        // buffer of pattern, which afterwards holds the real name.
        std::string pattern = (fs::temp_directory_path() / "editusr-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(fs::path(EDITUSR_EXAMPLES) / "Plant" / "Plant.rtusers", m_dir / "Plant.rtusers");
        fs::permissions(m_dir / "Plant.rtusers",
                        fs::perms::owner_read | fs::perms::owner_write);  // as rtusers makes users files
        fs::copy_file(fs::path(EDITUSR_EXAMPLES) / "Plant" / "Plant.rtDesc", m_dir / "Plant.rtDesc");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Gives the copy the same owner-only permissions as Plant.rtusers, whatever those of the test
    // data are.
    void CopyFixture(const std::string& name) const {
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / name, m_dir / name);
        fs::permissions(m_dir / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Read in binary, as the comparisons are byte for byte and encrypted files are no text.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_dir;
};

// Help goes to standard output with code 0, while a wrong command line is explained on standard
// error with code 2.
TEST_F(RtUsersTest, HelpVersionAndUsageErrors) {
    RunResult help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: rtusers"), std::string::npos);
    EXPECT_EQ(RunTool({"--version"}).exitCode, 0);
    RunResult wrong = RunTool({"show"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("expected one users file"), std::string::npos);
    EXPECT_EQ(RunTool({"show", Path("Plant.rtusers"), "--bogus"}).exitCode, 2);
}

TEST_F(RtUsersTest, ShowJsonHidesSecretsUnlessAsked) {
    RunResult shown = RunTool({"--json", "show", Path("Plant.rtusers")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    nlohmann::json document = nlohmann::json::parse(shown.out);
    ASSERT_EQ(document["Groups"].size(), 3u);
    EXPECT_EQ(document["Groups"][0]["Name"], "Administrators");
    ASSERT_EQ(document["Users"].size(), 5u);
    for (const auto& user : document["Users"]) {
        // Each user must have either PasswordSet true and no Password, or PasswordSet false and a
        // Password entry; having both, or neither, fails.
        EXPECT_EQ(user["PasswordSet"], user.contains("Password") ? false : true) << user.dump();
    }
    EXPECT_EQ(document["Users"][1]["GroupName"], "Administrators");
    // Searches the raw output, not the parsed document, so a password printed under any other name
    // is found too. The run with --show-secrets below proves that this text really is in the file.
    EXPECT_EQ(shown.out.find("Adm1n"), std::string::npos);

    RunResult secrets = RunTool({"show", Path("Plant.rtusers"), "--json", "--show-secrets"});
    ASSERT_EQ(secrets.exitCode, 0);
    nlohmann::json open = nlohmann::json::parse(secrets.out);
    EXPECT_EQ(open["Users"][1]["Password"], "Adm1n!2026");
    EXPECT_EQ(open["Users"][4]["Name"], "Jürgen");

    RunResult text = RunTool({"show", Path("Plant.rtusers")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("Group Maintenance"), std::string::npos);
    EXPECT_EQ(text.out.find("wrench"), std::string::npos);
}

TEST_F(RtUsersTest, ShowNamesTheFileAndTheCause) {
    RunResult missing = RunTool({"show", Path("Nothing.rtusers")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("Nothing.rtusers"), std::string::npos);
    EXPECT_NE(missing.err.find("not found"), std::string::npos);

    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before rtusers opens it.
    std::ofstream(m_dir / "Bad.rtusers") << "garbage";
    RunResult bad = RunTool({"show", Path("Bad.rtusers")});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_NE(bad.err.find("Invalid file format!"), std::string::npos);
}

TEST_F(RtUsersTest, TextOutputShowsControlCharactersEscaped) {
    // A group name that clears the screen, a user name that sets the window title, a description that
    // would start a line of its own.
    std::ofstream(m_dir / "Hostile.rtusers")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<UserAndGroupSettings><UserGroupsList><UserGroup>"
           "<Name Description=\"g\">Op&#27;[2J</Name><UsersList><User><Name Password=\"s\" "
           "Description=\"d&#10;    Password: fake\">Eve&#27;]0;x&#7;</Name></User></UsersList></UserGroup>"
           "</UserGroupsList></UserAndGroupSettings>";
    // The XML character references &#27;, &#7; and &#10; become real control characters when the
    // file is read, so only the output code stands between them and the terminal.
    RunResult shown = RunTool({"show", Path("Hostile.rtusers")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The line breaks on both sides tie the match to a whole line with its indentation, not just
    // to a piece of one.
    EXPECT_NE(shown.out.find("\nGroup Op\\x1b[2J\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\n    User Eve\\x1b]0;x\\x07\n"), std::string::npos) << shown.out;
    // The line break inside the description shows as \n, so the false password stays on the
    // Description line and cannot pass for a field.
    EXPECT_NE(shown.out.find("\n        Description: d\\n    Password: fake\n"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.out.find('\x07'), std::string::npos);

    // The name Eve]0;x has 9 characters with its two control characters, fewer than the 20 that
    // -u20 asks for, so check has to print it. Group and user are joined by a plain backslash,
    // next to the escaped ones.
    RunResult checked = RunTool({"check", "-u20", Path("Hostile.rtusers")});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.out.find("Op\\x1b[2J\\Eve\\x1b]0;x\\x07: "), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find('\x1b'), std::string::npos);

    // JSON keeps the texts as they are, escaped by JSON itself.
    nlohmann::json json = nlohmann::json::parse(RunTool({"show", "--json", Path("Hostile.rtusers")}).out);
    // The expected text holds a real line break, unlike the two characters \n that the plain
    // output shows.
    EXPECT_EQ(json["Users"][0]["Description"], "d\n    Password: fake");
}

TEST_F(RtUsersTest, CheckListsEveryViolation) {
    // Without options the same file passes with code 0; the violations below come only from the
    // rules that -e, -u4 and -p4 switch on.
    RunResult clean = RunTool({"check", Path("Plant.rtusers")});
    EXPECT_EQ(clean.exitCode, 0);
    RunResult found =
        RunTool({"check", "-e", "-u4", "-p4", Path("Plant.rtusers"), "--descriptions", Path("Plant.rtDesc")});
    EXPECT_EQ(found.exitCode, 1);
    EXPECT_NE(found.out.find("Administrators\\Developer: Password length must be at least of 4"), std::string::npos);
    EXPECT_NE(found.out.find("Operators\\Giulia: Description already present in Quellant Project"), std::string::npos);
    EXPECT_TRUE(fs::exists(m_dir / "Plant.rtDesc")) << "the description list is only read";
}

TEST_F(RtUsersTest, ConvertRoundTripKeepsEveryRecord) {
    const std::string original = RunTool({"show", "--json", "--show-secrets", Path("Plant.rtusers")}).out;
    ASSERT_EQ(RunTool({"convert", Path("Plant.rtusers"), Path("Crypt.rtusers"), "--encrypt"}).exitCode, 0);
    EXPECT_EQ(Bytes("Crypt.rtusers").size() % 32, 0u);
    // Looks for "User" in two-byte characters, low byte first. The length 7 covers the four
    // letters and the three zero bytes between them; without it the search text would end after
    // the U.
    EXPECT_EQ(Bytes("Crypt.rtusers").find("U\0s\0e\0r", 0, 7), std::string::npos);
    ASSERT_EQ(RunTool({"convert", Path("Crypt.rtusers"), Path("Back.rtusers"), "--plain"}).exitCode, 0);
    // Encrypting and decrypting must give the same bytes back, not merely the same records.
    EXPECT_EQ(Bytes("Back.rtusers"), Bytes("Plant.rtusers"));
    nlohmann::json back =
        nlohmann::json::parse(RunTool({"show", "--json", "--show-secrets", Path("Back.rtusers")}).out);
    nlohmann::json before = nlohmann::json::parse(original);
    EXPECT_EQ(back["Groups"], before["Groups"]);

    // An output in a folder that does not exist fails with the file's name; convert does not
    // create the folder.
    RunResult failed = RunTool({"convert", Path("Plant.rtusers"), Path("no-folder/Out.rtusers")});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_NE(failed.err.find("Out.rtusers"), std::string::npos);
}

TEST_F(RtUsersTest, SiteKeyFiles) {
    std::string key(96, '\0');
    // Cut to one byte, the values run 17, 12, 7, 2, 253 and so on, as 251 is -5 modulo 256. Since
    // 251 is odd, no value comes twice within the 96 bytes, so a key read in the wrong order or
    // shifted would differ.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(251 * i + 17);
    std::ofstream(m_dir / "site.key", std::ios::binary) << key;
    // One byte under the 96 of site.key, which is accepted below, so this tests the very edge of
    // the length check.
    std::ofstream(m_dir / "short.key", std::ios::binary) << key.substr(0, 95);

    RunResult shortKey = RunTool({"show", Path("Plant.rtusers"), "--key-file", Path("short.key")});
    EXPECT_EQ(shortKey.exitCode, 3);
    EXPECT_NE(shortKey.err.find("short.key"), std::string::npos);

    ASSERT_EQ(
        RunTool({"convert", Path("Plant.rtusers"), Path("Site.rtusers"), "--encrypt", "--key-file", Path("site.key")})
            .exitCode,
        0);
    EXPECT_EQ(RunTool({"show", Path("Site.rtusers"), "--key-file", Path("site.key")}).exitCode, 0);
    EXPECT_EQ(RunTool({"show", Path("Site.rtusers")}).exitCode, 3) << "the default key cannot read it";
}

TEST_F(RtUsersTest, CheckListsTheUsersASaveWouldDropAndConvertKeepsThemAll) {
    CopyFixture("unsaved.rtusers");
    RunResult check = RunTool({"check", Path("unsaved.rtusers")});
    EXPECT_EQ(check.exitCode, 1);
    // The whole output is compared, so the order of the lines and the absence of others count too.
    // A user of no group has nothing before the backslash, and one without a name nothing after
    // it.
    EXPECT_EQ(check.out,
              "\\orphan: user of no group; the editor does not save it\n"
              "Operators\\: user with an empty name; the editor does not save it\n"
              "Guests\\anna: repeated user name; the editor keeps only the first\n");

    RunResult shown = RunTool({"show", "--json", "--show-secrets", Path("unsaved.rtusers")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    nlohmann::json document = nlohmann::json::parse(shown.out);
    // The three users that check lists are split in two here: the one without a group, and the two
    // that are not read at all, the nameless one before the repeated one.
    ASSERT_EQ(document["UsersOfNoGroup"].size(), 1u);
    EXPECT_EQ(document["UsersOfNoGroup"][0]["Name"], "orphan");
    ASSERT_EQ(document["UsersNotRead"].size(), 2u);
    EXPECT_EQ(document["UsersNotRead"][0]["Description"], "No name");
    EXPECT_EQ(document["UsersNotRead"][1]["Password"], "a2");
    EXPECT_NE(RunTool({"show", Path("unsaved.rtusers")}).out.find("Second Anna"), std::string::npos);

    // A change of container: every byte of the text comes back, whatever the editor would drop.
    ASSERT_EQ(RunTool({"convert", Path("unsaved.rtusers"), Path("crypt.rtusers"), "--encrypt"}).exitCode, 0);
    EXPECT_EQ(Bytes("crypt.rtusers").find("orphan"), std::string::npos);
    RunResult back = RunTool({"convert", Path("crypt.rtusers"), Path("back.rtusers"), "--plain"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(Bytes("back.rtusers"), Bytes("unsaved.rtusers"));
    // The same findings come from the encrypted copy, so what check reports depends on the text
    // and not on its container.
    EXPECT_EQ(RunTool({"check", Path("crypt.rtusers")}).out, check.out);
}

TEST_F(RtUsersTest, Utf8TextIsReadAsUtf8AndConvertedUnchanged) {
    CopyFixture("utf8.rtusers");
    RunResult shown = RunTool({"show", "--json", "--show-secrets", Path("utf8.rtusers")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    nlohmann::json document = nlohmann::json::parse(shown.out);
    EXPECT_EQ(document["Users"][0]["Name"], "J\u00fcrgen");
    EXPECT_EQ(document["Users"][0]["Password"], "gr\u00fcn");
    ASSERT_EQ(RunTool({"convert", Path("utf8.rtusers"), Path("crypt.rtusers"), "--encrypt"}).exitCode, 0);
    // Neither --encrypt nor --plain is given this time, and the result must still match the first
    // file byte for byte.
    ASSERT_EQ(RunTool({"convert", Path("crypt.rtusers"), Path("back.rtusers")}).exitCode, 0);
    EXPECT_EQ(Bytes("back.rtusers"), Bytes("utf8.rtusers"));
}

TEST_F(RtUsersTest, OutputThatCannotBeWrittenFails) {
    // /dev/full is a Linux device on which every write fails as if the disk were full; systems
    // without it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Even the shortest outputs are tried. A few words fit into the output buffer, so the error
    // may appear only when that is flushed, and a program that did not check then would end with
    // 0.
    const std::vector<std::vector<std::string>> commands = {{"show", Path("Plant.rtusers")},
                                                            {"show", "--json", Path("Plant.rtusers")},
                                                            {"check", Path("Plant.rtusers")},
                                                            {"--help"},
                                                            {"--version"}};
    for (const auto& command : commands) {
        RunResult result = RunTool(command, "/dev/full");
        EXPECT_EQ(result.exitCode, 3) << command[0];
        EXPECT_NE(result.err.find("cannot write to standard output: No space left on device"), std::string::npos)
            << result.err;
    }
}

TEST_F(RtUsersTest, ANewOutputGetsThePermissionsOfItsInput) {
    // Owner-only permissions differ from what a new file gets under a common umask such as 022,
    // which gives 0644. The match at the end of both conversions therefore has to come from the
    // input, by way of Crypt.rtusers.
    fs::permissions(m_dir / "Plant.rtusers", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(RunTool({"convert", Path("Plant.rtusers"), Path("Crypt.rtusers"), "--encrypt"}).exitCode, 0);
    ASSERT_EQ(RunTool({"convert", Path("Crypt.rtusers"), Path("Clear.rtusers"), "--plain"}).exitCode, 0);
    EXPECT_EQ(fs::status(m_dir / "Clear.rtusers").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // An existing OUT keeps its own.
    fs::permissions(m_dir / "Clear.rtusers", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Crypt.rtusers is still readable by its owner only, so the group's read permission can
    // survive only if the existing output's own permissions are kept.
    ASSERT_EQ(RunTool({"convert", Path("Crypt.rtusers"), Path("Clear.rtusers"), "--plain"}).exitCode, 0);
    EXPECT_EQ(fs::status(m_dir / "Clear.rtusers").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RtUsersTest, MessagesSayWhatIsWrongWithThePathAsGiven) {
    fs::create_directory(m_dir / "folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The same folder is tried as input, as output and as key file, as each use has its own check.
    // The expected texts contain the path exactly as it was passed.
    const Case cases[] = {
        {{"show", Path("folder")}, "'" + Path("folder") + "' is a folder, not a file."},
        {{"convert", Path("Plant.rtusers"), Path("folder")}, "'" + Path("folder") + "' is a folder, not a file."},
        {{"show", Path("Plant.rtusers"), "--key-file", Path("folder")},
         "\"" + Path("folder") + "\"" + " cannot be used: it is a folder."},
        {{"convert", Path("Plant.rtusers"), Path("no-folder/Out.rtusers")},
         "'" + Path("no-folder/Out.rtusers") + "' was not found, or its folder does not exist."},
    };
    for (const Case& c : cases) {
        RunResult result = RunTool(c.arguments);
        EXPECT_EQ(result.exitCode, 3) << c.arguments[1];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }

    // A file name that is no valid UTF-8 is used byte for byte.
    const std::string odd = Path("caf\xE9.rtusers");
    // The byte E9 followed by a dot is no valid UTF-8, so a name converted to another encoding and
    // back would lose it and the file would not be found.
    fs::copy_file(m_dir / "Plant.rtusers", odd);
    EXPECT_EQ(RunTool({"show", odd}).exitCode, 0);
    // The byte FF occurs nowhere in UTF-8. The name is used for a file that rtusers creates, so
    // writing is tested as well as reading.
    const std::string oddOut = Path("out-\xFF.rtusers");
    ASSERT_EQ(RunTool({"convert", odd, oddOut, "--encrypt"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(oddOut));
    // The error text has to repeat the odd byte as it is, without a replacement character, so that
    // the name shown is the name given.
    RunResult missing = RunTool({"show", Path("gone-\xFF.rtusers")});
    EXPECT_NE(missing.err.find(Path("gone-\xFF.rtusers")), std::string::npos);
}

}  // namespace
}  // namespace editusr
