// rtusers as scripts and administrators use it: passwords from pipes and terminals, the masked form of
// secrets, the modes of files that hold passwords, lone surrogates, CSV as spreadsheets write it, one
// JSON shape for show and export, honest results, and export -> import -> diff over hostile values.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InProcess.h"
#include "platform/Text.h"
#include "usersfile/RecordForm.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

// Drives rtusers in three ways: RunInProcess for most checks, Shell where real pipes and
// redirections matter, and RunOnTerminal where it must prompt on a terminal. Tests work in a
// temporary directory with a fresh copy of the fixture file, and WriteUsers builds files with
// values the fixture lacks. Results are mostly read back through export, diff, file modes or raw
// bytes, so that a command's own report is not the only evidence. The exit code in both result
// structs stays -1 unless the program ended normally, which keeps a failed start or a death by
// signal apart from real exit codes.
struct ShellRun {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

// A shell command line, as a script runs rtusers ($RTUSERS names the program).
ShellRun Shell(const std::string& command) {
    // The braces make 2>&1 cover every command of the line. A redirection inside the command still
    // wins for its own part, so a test can discard standard output and be left with the messages
    // alone.
    const std::string line = "RTUSERS='" EDITUSR_RTUSERS "'; { " + command + "; } 2>&1";
    ShellRun run;
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // The pipe has been read to its end by now, so the shell cannot be stuck writing. pclose waits
    // for it and gives its wait status, which must be decoded before it is an exit code.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test its own directory with an editable copy of the fixture as edit.rtusers, and puts
// the process's umask back afterwards.
class Scripting : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "editusr-scripting-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", Path("edit.rtusers"));
        fs::permissions(Path("edit.rtusers"),
                        fs::perms::owner_read | fs::perms::owner_write);  // as rtusers makes users files
        // New files would get mode 0644 under this umask, whatever the caller's was. A mode of
        // 0600 found later must therefore have been chosen by rtusers.
        m_umask = ::umask(022);
        // anna's flag "TRUE" is no value a new record may take (the window stores it as false): as it is,
        // no export of the fixture could make a new file.
        ASSERT_EQ(RunInProcess({"user", "set", Path("edit.rtusers"), "anna", "--AccDisabled", "false"}).exitCode, 0);
    }
    void TearDown() override {
        ::umask(m_umask);
        // Removes whatever the test made, since all its files are created below m_dir.
        fs::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // The temporary stream is closed at the end of the statement, so the file is complete when its
    // path is returned. The text may hold NUL bytes, as the UTF-16 sources do.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return Path(name);
    }
    std::string Bytes(const std::string& name) const { return Slurp(m_dir / name); }
    // Only the permission bits are kept. A missing file gives 0, which matches none of the modes
    // the tests expect.
    unsigned Mode(const std::string& name) const {
        struct stat info {};
        return ::stat(Path(name).c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
    // The user's field as export --show-secrets gives it.
    std::string UserField(const std::string& file, const std::string& user, const std::string& field) const {
        // Secrets are asked for because the masked form leaves the password out. Output that is
        // not JSON makes parse throw, which fails the test.
        const nlohmann::json shown = nlohmann::json::parse(RunInProcess({"export", Path(file), "--show-secrets"}).out);
        for (const auto& record : shown["Users"])
            if (record["Name"] == user) return record.value(field, std::string("<none>"));
        return "<no user>";
    }
    fs::path m_dir;
    mode_t m_umask = 022;
};

// The first line of an import report: what it did.
std::string Summary(const std::string& report) {
    // For "x\n1 added, 0 refused\n" the line starts at 2 and " refused" at 12: start is 1, so
    // substr takes 12 - 1 + 7 = 18 characters from position 2, up to and including "refused". When
    // no newline comes before the line, start is npos and the unsigned sum wraps round to end + 8,
    // again the whole line. A report without the phrase is returned whole, so that a failed
    // comparison shows it.
    const size_t end = report.find(" refused\n");
    const size_t start = report.rfind('\n', end);
    return end == std::string::npos ? report
                                    : report.substr(start == std::string::npos ? 0 : start + 1, end - start + 7);
}

// A script may feed several commands from one pipe. Whatever rtusers read beyond its own lines
// would be lost to the next command, here cat.
TEST_F(Scripting, PasswordLinesTakeNoMoreOfAPipeThanTheyNeed) {
    struct Case {
        std::string input, options, password, numeric, rest;
    };
    // The doubled backslashes reach the shell's printf, which turns them into line ends. The
    // second case shows that a carriage return is not part of the password and that the password
    // line comes before the numeric one. The third sets the numeric password alone, so the
    // password stays "anna1".
    const Case cases[] = {
        {"pw-one\\nfor the next command\\n", "--password-stdin", "pw-one", "", "for the next command\n"},
        {"pw-two\\r\\n4711\\nrest 1\\nrest 2\\n", "--password-stdin --numeric-password-stdin", "pw-two", "4711",
         "rest 1\nrest 2\n"},
        {"8080\\n", "--numeric-password-stdin", "anna1", "8080", ""},
    };
    for (const Case& c : cases) {
        fs::copy_file(Path("edit.rtusers"), Path("pipe.rtusers"), fs::copy_options::overwrite_existing);
        // The input stands inside single quotes as printf's format, so a case must contain neither
        // a single quote nor a percent sign. cat runs only if rtusers succeeded and prints what is
        // left in the pipe.
        const ShellRun run = Shell("printf '" + c.input + "' | { \"$RTUSERS\" user set '" + Path("pipe.rtusers") +
                                   "' anna " + c.options + " && cat; }");
        EXPECT_EQ(run.exitCode, 0) << c.options << ": " << run.out;
        // Both streams are collected, so equality also shows that rtusers itself printed nothing.
        EXPECT_EQ(run.out, c.rest) << c.options;
        EXPECT_EQ(UserField("pipe.rtusers", "anna", "Password"), c.password) << c.options;
        if (!c.numeric.empty()) {
            EXPECT_EQ(UserField("pipe.rtusers", "anna", "NumericPassword"), c.numeric);
        }
    }
}

// rtusers on a pseudo-terminal: each line is typed once its prompt shows. The whole screen is returned.
struct TerminalRun {
    int exitCode = -1;
    std::string screen;
};

// The child runs on the far side of the pseudo-terminal, while the parent plays screen and
// keyboard through master. Waiting for each prompt matters: keys sent before rtusers has turned
// echo off would be shown by the terminal and fail the test for the wrong reason.
TerminalRun RunOnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& typed) {
    TerminalRun run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        // execv wants writable, null-terminated arrays, so the arguments are copied; program and
        // copy must outlive the pointers. If execv fails, _exit ends the child at once, without
        // running the test program's exit handlers a second time.
        std::vector<char*> argv;
        std::string program = EDITUSR_RTUSERS;
        argv.push_back(program.data());
        std::vector<std::string> copy = arguments;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // Reads what the program shows until `prompts` prompts ("New ...: ", "Retype ...: ") have shown, or
    // until it ends (prompts 0); false on a time-out.
    auto prompted = [&](size_t prompts) {
        // The whole screen is searched again each time, because a prompt may arrive split over two
        // reads. The capitals matter: "Retype the new numeric password: " counts once, since its
        // "new" is in lower case.
        auto count = [&] {
            size_t n = 0;
            for (const char* prompt : {"New ", "Retype "})
                for (size_t at = run.screen.find(prompt); at != std::string::npos; at = run.screen.find(prompt, at + 1))
                    ++n;
            return n;
        };
        while (prompts == 0 || count() < prompts) {
            pollfd wait{master, POLLIN, 0};
            // Ten seconds without output count as a hang, so that a missing prompt cannot block
            // the test run.
            if (::poll(&wait, 1, 10000) <= 0) return false;
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            // On Linux, reading the master fails once the child has closed its side, so an error
            // here is the normal end. It is a success only for the call that waits for the end.
            if (n <= 0) return prompts == 0;
            run.screen.append(buffer, static_cast<size_t>(n));
        }
        return true;
    };
    for (size_t i = 0; i < typed.size(); ++i) {
        // Line i needs i + 1 prompts on the screen: the first is typed after one prompt, the
        // retyped one after two.
        if (!prompted(i + 1)) break;
        // The Enter key sends a carriage return, which a terminal by default turns into the
        // newline that ends the line.
        const std::string keys = typed[i] + "\r";
        if (::write(master, keys.data(), keys.size()) < 0) break;
    }
    // Collects the last messages, such as the one for passwords that do not match. Closing the
    // master earlier would lose them and could hang up on a child still saving.
    prompted(0);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(Scripting, OnATerminalPasswordsAreAskedForTwiceWithEchoOff) {
    struct Case {
        std::vector<std::string> options, typed;
        int exitCode;
        std::string password, numeric, shown;
    };
    // A retyped password that differs gives 2 and leaves "anna1" in place. With both options there
    // are four prompts, the password's pair before the numeric one's.
    const Case cases[] = {
        {{"--password-stdin"},
         {"Typed-Secret1", "Typed-Secret1"},
         0,
         "Typed-Secret1",
         "",
         "New password for user 'anna': "},
        {{"--password-stdin"}, {"Typed-Secret1", "Other-Secret2"}, 2, "anna1", "", "do not match"},
        {{"--password-stdin", "--numeric-password-stdin"},
         {"Typed-Secret3", "Typed-Secret3", "90210", "90210"},
         0,
         "Typed-Secret3",
         "90210",
         "Retype the new numeric password: "},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a password stored by one case cannot satisfy the
        // next.
        fs::copy_file(Path("edit.rtusers"), Path("tty.rtusers"), fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments = {"user", "set", Path("tty.rtusers"), "anna"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const TerminalRun run = RunOnTerminal(arguments, c.typed);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.screen;
        EXPECT_NE(run.screen.find(c.shown), std::string::npos) << run.screen;
        // The screen holds everything the terminal showed, so both an echoed key and a message
        // quoting the password would be found here.
        for (const std::string& typed : c.typed)
            EXPECT_EQ(run.screen.find(typed), std::string::npos) << "echoed: " << run.screen;
        EXPECT_EQ(UserField("tty.rtusers", "anna", "Password"), c.password);
        if (!c.numeric.empty()) {
            EXPECT_EQ(UserField("tty.rtusers", "anna", "NumericPassword"), c.numeric);
        }
    }
}

// Stars may be a mask or a real password. The masked export avoids the doubt by leaving the value
// out and saying only that a password is set.
TEST_F(Scripting, AMaskedSecretIsToldFromAPasswordThatReadsStars) {
    // Bob's password is literally ***.
    const std::string file = Path("edit.rtusers");
    ASSERT_EQ(RunInProcess({"user", "set", file, "Bob", "--password-stdin"}, "***\n").exitCode, 0);
    const std::string masked = RunInProcess({"export", file}).out;
    EXPECT_EQ(masked.find("***"), std::string::npos) << masked;
    EXPECT_NE(masked.find("\"Name\":\"Bob\",\"GroupName\":\"Operators\",\"PasswordSet\":true"), std::string::npos)
        << masked;

    struct Case {
        std::string name, source;
        std::string bobPassword;  // after importing into a copy where Bob's password is "old"
    };
    // Where a source masks the password, the one in the target stays; a shown value replaces it,
    // even if it is three stars. The legacy records hold no PasswordSet, and there the stars keep
    // their old meaning. PasswordSet false is an instruction to clear the password.
    const Case cases[] = {
        {"shown.json", RunInProcess({"export", file, "--show-secrets"}).out, "***"},
        {"shown.csv", RunInProcess({"export", file, "--show-secrets", "--format", "csv"}).out, "***"},
        {"masked.json", masked, "old"},
        {"masked.csv", RunInProcess({"export", file, "--format", "csv"}).out, "old"},
        // Exports of earlier versions: *** is the mask.
        {"legacy.json", R"({"Users": [{"Name": "Bob", "Password": "***"}]})", "old"},
        {"legacy.csv", "Kind,Name,Password\r\nUser,Bob,***\r\n", "old"},
        {"cleared.json", R"({"Users": [{"Name": "Bob", "PasswordSet": false}]})", ""},
    };
    for (const Case& c : cases) {
        fs::copy_file(file, Path("copy.rtusers"), fs::copy_options::overwrite_existing);
        // "old" differs from every source's value, so a kept password can be told from an imported
        // or a cleared one.
        ASSERT_EQ(RunInProcess({"user", "set", Path("copy.rtusers"), "Bob", "--password-stdin"}, "old\n").exitCode, 0);
        // The sources stay in the directory under their names; the imports after the loop use
        // shown.csv and masked.json again.
        Outcome imported = RunInProcess({"import", Path("copy.rtusers"), Write(c.name, c.source)});
        EXPECT_EQ(imported.exitCode, 0) << c.name << ": " << imported.out << imported.err;
        EXPECT_EQ(UserField("copy.rtusers", "Bob", "Password"), c.bobPassword) << c.name;
    }
    // Into a new file, a shown *** is a password; a masked one cannot make a user.
    EXPECT_EQ(RunInProcess({"import", Path("new.rtusers"), Path("shown.csv")}).exitCode, 0);
    EXPECT_EQ(UserField("new.rtusers", "Bob", "Password"), "***");
    // There is no earlier password to keep in a new file, so the record is refused instead of
    // making a user without one.
    Outcome refused = RunInProcess({"import", Path("other.rtusers"), Path("masked.json")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("refused user Operators\\Bob: a new user's password is masked in the source"),
              std::string::npos)
        << refused.out;
}

TEST_F(Scripting, FilesHoldingPasswordsAreTheOwnersOnly) {
    // Files that already exist with mode 0644 are prepared as targets: creating a file with a
    // tight mode is not enough, since an existing one keeps its mode when it is merely
    // overwritten.
    Write("old.json", "{}");
    Write("old.csv", "");
    fs::permissions(Path("old.json"), fs::perms(0644));
    fs::permissions(Path("old.csv"), fs::perms(0644));
    fs::permissions(Path("edit.rtusers"), fs::perms(0644));
    ASSERT_EQ(RunInProcess({"convert", Path("edit.rtusers"), Path("crypt.rtusers"), "--encrypt"}).exitCode, 0);
    // Both users files are now readable by everyone, so the 0600 expected of the converted files
    // cannot have been copied from their sources.
    fs::permissions(Path("crypt.rtusers"), fs::perms(0644));
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        unsigned mode;
    };
    // What counts is whether secrets are written. old.json is tightened from 0644 to 0600, while
    // old.csv takes a masked export and keeps the mode its owner gave it.
    const Case cases[] = {
        {{"export", Path("edit.rtusers"), "--show-secrets", "-o", Path("old.json")}, "old.json", 0600},
        {{"export", Path("edit.rtusers"), "-o", Path("old.csv")}, "old.csv", 0644},  // no secrets in it
        {{"export", Path("edit.rtusers"), "--show-secrets", "-o", Path("new.csv")}, "new.csv", 0600},
        {{"convert", Path("edit.rtusers"), Path("plain.rtusers")}, "plain.rtusers", 0600},
        {{"convert", Path("crypt.rtusers"), Path("clear.rtusers"), "--plain"}, "clear.rtusers", 0600},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunInProcess(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << c.file << ": " << outcome.err;
        EXPECT_EQ(Mode(c.file), c.mode) << c.file;
    }

    // A users file others may read is said once, whatever reads it; one of its owner's only is not.
    Outcome shown = RunInProcess({"diff", Path("edit.rtusers"), Path("edit.rtusers")});
    EXPECT_EQ(shown.exitCode, 0);
    const std::string warning = "'" + Path("edit.rtusers") + "' may be read by every user (mode 0644)";
    EXPECT_NE(shown.err.find(warning), std::string::npos) << shown.err;
    // The first and the last place found are the same, so the warning stands there once, although
    // diff is given the file twice.
    EXPECT_EQ(shown.err.find(warning), shown.err.rfind(warning)) << shown.err;
    EXPECT_NE(RunInProcess({"show", Path("crypt.rtusers")}).err.find("the built-in file key does not protect"),
              std::string::npos);
    // With 0640 only the group can read the file besides its owner, and the warning has to name
    // the group instead of every user.
    fs::permissions(Path("edit.rtusers"), fs::perms(0640));
    EXPECT_NE(RunInProcess({"user", "set", Path("edit.rtusers"), "Bob", "--Email", "b@x"}).err.find("its group"),
              std::string::npos);
    // plain.rtusers was made with 0600 in the loop above, so showing it must give no warning at
    // all.
    EXPECT_EQ(RunInProcess({"show", Path("plain.rtusers")}).err, "");
}

// A users file with the records given, written as the editor writes one.
void WriteUsers(const std::string& path, const std::vector<CUserGroup>& groups, const std::vector<CUser>& users) {
    // Goes through the library and not through a command, so a test can store values that are
    // awkward to pass as arguments. The ASSERT leaves only this helper; after a failure the
    // calling test still runs on.
    CUserGroupList groupList;
    CUserList userList;
    for (const CUserGroup& group : groups) groupList.SetGroup(group);
    for (const CUser& user : users) userList.SetUser(user);
    ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(PathFromNative(path), groupList, userList, false));
}

// Starts from the values of a new group, so that fields a test does not set hold what the form
// gives them.
CUserGroup Group(const std::u16string& name) {
    CUserGroup group = CGroupForm::NewValues();
    group.Set(CUserGroup::Name, name);
    return group;
}

CUser User(const std::u16string& name, const std::u16string& group) {
    CUser user = CUserForm::NewValues();
    user.Set(CUser::Name, name);
    user.Set(CUser::GroupName, group);
    // A fixed time other than kTestStamp, so the file's contents do not depend on when the test
    // runs. Its parts have no leading zeros.
    user.Set(CUser::TimePassword, u"2025-1-2T3:4:5Z");
    return user;
}

TEST_F(Scripting, LoneSurrogatesComeBackFromJsonAndStopCsv) {
    // A low half ends the name and a high half ends the group, so both kinds are covered.
    // GroupName must be the same sequence as the name of the group written below.
    CUser eve = User(std::u16string(u"Eve") + char16_t(0xDC01), std::u16string(u"Oper") + char16_t(0xD800));
    // U+DBFF is alone because an "x" follows it, while U+D83D and U+DE00 form a proper pair. The
    // two must be treated differently within one value.
    eve.Set(CUser::Password, std::u16string(u"pw") + char16_t(0xDBFF) + u"x" + char16_t(0xD83D) + char16_t(0xDE00));
    // The real U+FFFD characters would catch a conversion that replaces a lone half with U+FFFD,
    // because the two could not be told apart afterwards.
    eve.Set(CUser::Description, std::u16string(u"\uFFFD real, then lone ") + char16_t(0xDFFF) + u" \uFFFD");
    WriteUsers(Path("lone.rtusers"), {Group(std::u16string(u"Oper") + char16_t(0xD800))}, {eve});

    Outcome json = RunInProcess({"export", Path("lone.rtusers"), "--show-secrets", "-o", Path("lone.json")});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(Bytes("lone.json").find(R"("Name":"Oper\uD800")"), std::string::npos) << Bytes("lone.json");
    EXPECT_NE(Bytes("lone.json").find("pw\\uDBFFx\xF0\x9F\x98\x80"), std::string::npos) << "a pair is one character";
    Outcome imported = RunInProcess({"import", Path("copy.rtusers"), Path("lone.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    Outcome same = RunInProcess({"diff", Path("lone.rtusers"), Path("copy.rtusers")});
    EXPECT_EQ(same.exitCode, 0) << same.out;
    // Importing a file's own export must find nothing to change, so the halves also compare equal
    // after the way through JSON.
    EXPECT_NE(RunInProcess({"import", Path("lone.rtusers"), Path("lone.json")}).out.find("No changes"),
              std::string::npos);

    // CSV has no escape for half a pair, so the export fails instead of altering the name. The
    // message itself shows U+FFFD, the bytes EF BF BD, in its place and gives the exact code.
    Outcome csv = RunInProcess({"export", Path("lone.rtusers"), "--format", "csv", "-o", Path("lone.csv")});
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_NE(csv.err.find("group 'Oper\xEF\xBF\xBD': Name holds U+D800, half of a surrogate pair"), std::string::npos)
        << csv.err;
    // A failed export must not leave a partial file that a script could take for a good one.
    EXPECT_FALSE(fs::exists(Path("lone.csv")));
}

TEST_F(Scripting, CsvAsSpreadsheetsWriteIt) {
    // UTF-16 little-endian with its byte-order mark, as a spreadsheet's "Unicode text" is.
    auto utf16 = [](const std::u16string& text) {
        // The mark is U+FEFF with its low byte first, and the loop keeps that order: U+5DE5
        // becomes E5 5D.
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    struct Case {
        std::string name, text, summary;
        std::vector<std::string> options;
    };
    // The delimiter is found from the text: the tab-separated case has a comma inside a value,
    // which must not split it. Column names, kinds and truth values are accepted in any case.
    // Without a Kind column the record counts as a user, and without a file extension the content
    // tells CSV from JSON, even after leading spaces.
    const Case cases[] = {
        {"semicolon.csv",
         "Kind;Name;GroupName;Email\r\nUser;Bob;;b@semi.example\r\nGroup;Quality;;\r\n",
         "1 added, 1 changed, 0 deleted, 0 refused",
         {}},
        {"unicode.txt",
         utf16(u"Kind\tName\tGroupName\tDescription\r\nUser\tZ\u00f6e\tguests\t\u5de5\u5834, ok\r\n"),
         "1 added, 0 changed, 0 deleted, 0 refused",
         {"--format", "csv"}},
        {"lower.csv",
         "kind,name,groupname,EMAIL,passwordset\r\nuser,Bob,,b@lower.example,TRUE\r\n",
         "0 added, 1 changed, 0 deleted, 0 refused",
         {}},
        {"bom-no-extension",
         "\xEF\xBB\xBFName,Email\r\nBob,b@bom.example\r\n",
         "0 added, 1 changed, 0 deleted, 0 refused",
         {}},
        {"json-no-extension",
         "  {\"Users\": [{\"Name\": \"Bob\", \"Email\": \"b@json.example\"}]}",
         "0 added, 1 changed, 0 deleted, 0 refused",
         {}},
    };
    for (const Case& c : cases) {
        // Each case starts from the unchanged fixture, as the counts in the summaries depend on
        // what the file already holds.
        fs::copy_file(Path("edit.rtusers"), Path("sheet.rtusers"), fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments = {"import", Path("sheet.rtusers"), Write(c.name, c.text)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome outcome = RunInProcess(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.out << outcome.err;
        EXPECT_EQ(Summary(outcome.out), c.summary) << c.name << ": " << outcome.out;
    }
    EXPECT_EQ(UserField("sheet.rtusers", "Bob", "Password"), "bob12") << "PasswordSet true with no value masks";

    // Faults name their line and column, in every delimiter.
    const Case faults[] = {
        {"a.csv", "Kind;Name\r\nUser;\"x\"y\r\n", "line 2, column 2: text after the closing quote", {}},
        {"b.csv", "Kind\tName\tColour\r\n", "line 1, column 3: unknown column \"Colour\"", {}},
        {"c.csv",
         "Name,PasswordSet\r\nBob,maybe\r\n",
         "line 2, column 2: PasswordSet is \"maybe\", not true or false",
         {}},
        {"d.txt", utf16(u"Name\n") + std::string("\x00\xD8", 2), "line 2 holds half of a UTF-16 surrogate pair", {}},
    };
    // Here summary holds the expected error text. A column is a field and not a character: the
    // fault in User;"x"y is in column 2. The last source appends the bytes 00 D8, a lone U+D800 in
    // little-endian order, with an explicit length because the first byte is NUL. A source that
    // cannot be read gives exit code 3, unlike a refused record.
    for (const Case& c : faults) {
        Outcome outcome = RunInProcess({"import", Path("edit.rtusers"), Write(c.name, c.text)});
        EXPECT_EQ(outcome.exitCode, 3) << c.name;
        EXPECT_NE(outcome.err.find(c.summary), std::string::npos) << c.name << ": " << outcome.err;
    }

    // Export for spreadsheets: a byte-order mark, semicolons or tabs; each reads back to the same file.
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--bom"}, {"--delimiter", "semicolon"}, {"--delimiter", "tab", "--bom"}}) {
        std::vector<std::string> arguments = {"export", Path("edit.rtusers"), "--show-secrets", "-o",
                                              Path("sheet.csv")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(RunInProcess(arguments).exitCode, 0) << options[0];
        const std::string text = Bytes("sheet.csv");
        // Both sides are truth values: the mark must be there exactly when --bom was given. The
        // test looks at the last option, so --bom has to stay last in its list.
        EXPECT_EQ(text.substr(0, 3) == "\xEF\xBB\xBF", options.back() == "--bom") << options[0];
        // A list with more than one option names its delimiter second; the list with --bom alone
        // leaves the comma.
        EXPECT_NE(text.find(options.size() > 1 && options[1] == "tab" ? "Kind\tName\t"
                            : options.size() > 1                      ? "Kind;Name;"
                                                                      : "Kind,Name,"),
                  std::string::npos)
            << text.substr(0, 40);
        // Without the old copy the import has to build the file from the CSV alone, and the byte
        // comparison then covers all that was written, beyond what diff reports.
        fs::remove(Path("back.rtusers"));
        ASSERT_EQ(RunInProcess({"import", Path("back.rtusers"), Path("sheet.csv")}).exitCode, 0);
        EXPECT_EQ(Bytes("back.rtusers"), Bytes("edit.rtusers")) << options[0];
    }
    EXPECT_EQ(RunInProcess({"export", Path("edit.rtusers"), "--bom"}).exitCode, 2) << "CSV options on JSON";
}

// show --json must give the same Groups and Users as export, so that scripts need to know only one
// shape. What it adds stands in members of its own.
TEST_F(Scripting, ShowJsonIsAnExportWithWhatTheEditorWouldNotSave) {
    fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "unsaved.rtusers", Path("unsaved.rtusers"));
    fs::permissions(Path("unsaved.rtusers"), fs::perms::owner_read | fs::perms::owner_write);
    for (const std::string file : {"edit.rtusers", "unsaved.rtusers"}) {
        const nlohmann::json exported =
            nlohmann::json::parse(RunInProcess({"export", Path(file), "--show-secrets"}).out);
        nlohmann::json shown =
            nlohmann::json::parse(RunInProcess({"show", Path(file), "--json", "--show-secrets"}).out);
        EXPECT_EQ(shown["Groups"], exported["Groups"]) << file;
        EXPECT_EQ(shown["Users"], exported["Users"]) << file;
        // It imports as an export does, the added members passed over.
        const std::string source = Write(file + ".json", shown.dump());
        Outcome imported = RunInProcess({"import", Path("copy-" + file), source});
        EXPECT_EQ(imported.exitCode, 0) << file << ": " << imported.out << imported.err;
    }
    // Only edit.rtusers is compared with its copy; for the other file, the two members checked
    // below list users set apart from the normal records.
    EXPECT_EQ(RunInProcess({"diff", Path("edit.rtusers"), Path("copy-edit.rtusers")}).exitCode, 0);
    const nlohmann::json unsaved = nlohmann::json::parse(RunInProcess({"show", Path("unsaved.rtusers"), "--json"}).out);
    EXPECT_EQ(unsaved["UsersOfNoGroup"][0]["Name"], "orphan");
    EXPECT_EQ(unsaved["UsersNotRead"][1]["Reason"], "repeated user name; the editor keeps only the first");
}

TEST_F(Scripting, ResultsSayWhatHappened) {
    const std::string file = Path("edit.rtusers");
    // Exported from the very file it is imported into, so every record matches and there is
    // nothing to change.
    const std::string exported = Path("same.json");
    ASSERT_EQ(RunInProcess({"export", file, "--show-secrets", "-o", exported}).exitCode, 0);
    Write("change.json", R"({"Users": [{"Name": "Bob", "Email": "new@plant.example"}]})");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Import: nothing to change writes nothing; --exit-code tells a change (4) from none (0).
    struct Case {
        std::vector<std::string> options;
        std::string source;
        int exitCode;
        std::string closing;
        bool written;
    };
    // The order matters, as all cases work on one file. The dry run reports the change with 4 but
    // leaves it undone, the next case makes it, and the same import again then finds nothing and
    // gives 0.
    const Case cases[] = {
        {{}, exported, 0, "No changes: nothing was written.\n", false},
        {{"--exit-code"}, exported, 0, "No changes: nothing was written.\n", false},
        {{"--exit-code", "--dry-run"}, Path("change.json"), 4, "Dry run: nothing was written.\n", false},
        {{"--exit-code"}, Path("change.json"), 4, "0 refused\n", true},
        {{"--exit-code"}, Path("change.json"), 0, "No changes: nothing was written.\n", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"import", file, c.source};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome outcome = RunInProcess(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.out;
        EXPECT_TRUE(outcome.out.ends_with(c.closing)) << outcome.out;
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // A save puts a new file in place of the old one, so a changed inode number means that
        // something was written. Unlike the time of change, it does not depend on the clock's
        // resolution.
        EXPECT_EQ(after.st_ino != before.st_ino, c.written) << outcome.out;
        // Each case is compared with the state left by the one before it, not with the start.
        before = after;
    }

    // The group is deleted though its report cannot be written.
    const ShellRun full = Shell("\"$RTUSERS\" group delete '" + file + "' Maintenance >/dev/full");
    EXPECT_EQ(full.exitCode, 0) << full.out;
    EXPECT_NE(full.out.find("deleted group 'Maintenance' with its 1 user; the report could not be written"),
              std::string::npos)
        << full.out;
    // dave belonged to Maintenance and must be gone with it, which proves that the deletion
    // reached the file.
    EXPECT_EQ(UserField("edit.rtusers", "dave", "Name"), "<no user>");

    // Counts in the right number; --encrypt with --plain is no choice.
    WriteUsers(Path("one.rtusers"), {Group(u"Solo")}, {User(u"only", u"Solo")});
    EXPECT_NE(RunInProcess({"show", Path("one.rtusers")}).out.find(": 1 group, 1 user\n"), std::string::npos);
    EXPECT_EQ(RunInProcess({"check", Path("one.rtusers")}).out, "No violations among 1 user.\n");
    Outcome both = RunInProcess({"convert", file, Path("both.rtusers"), "--encrypt", "--plain"});
    // Contradicting options are a usage error, found before anything is converted, so the target
    // must not exist either.
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--encrypt and --plain exclude each other"), std::string::npos) << both.err;
    EXPECT_FALSE(fs::exists(Path("both.rtusers")));
}

TEST_F(Scripting, DescriptionListsAreCheckedAndWarnedOfWheneverGiven) {
    const std::string list = (fs::path(EDITUSR_EXAMPLES) / "Plant" / "Plant.rtDesc").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // The third case gives a users file the extension of a description list, so the content has to
    // be judged and not the name. In the fourth, a description already in the list brings a
    // warning but is still saved, with exit code 0. All cases share edit.rtusers, so the last one
    // checks it as the fourth left it.
    const Case cases[] = {
        {{"check", Path("edit.rtusers"), "--descriptions", Path("edit.rtusers")}, 3, "is no description list"},
        {{"check", Path("edit.rtusers"), "--descriptions", Write("text.rtDesc", "just text\n")}, 3, ""},
        {{"user", "set", Path("edit.rtusers"), "Bob", "--descriptions", Write("users.rtDesc", Bytes("edit.rtusers")),
          "--Email", "x@y"},
         3,
         "is no description list"},
        {{"user", "set", Path("edit.rtusers"), "Bob", "--descriptions", list, "--Description", "Shift leader A"},
         0,
         "warning: Description already present in Quellant Project"},
        {{"check", Path("edit.rtusers"), "--descriptions", list}, 1, ""},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunInProcess(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments[0] << ": " << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST_F(Scripting, MessagesNameFilesAsGiven) {
    // The path has directories in it so that a shortened or an absolute name in the message would
    // be noticed.
    fs::create_directories(m_dir / "backup" / "old");
    fs::copy_file(Path("edit.rtusers"), m_dir / "backup" / "old" / "ro.rtusers");
    // Imitates what an interrupted save leaves: a hidden file beside the users file, named after
    // it with a random ending.
    Write("backup/old/.ro.rtusers.a1B2c3", "left by a killed save");
    // Changing into the directory first makes the path relative, and the message must repeat it in
    // that form. The listing is discarded, so shown.out holds only standard error.
    const ShellRun shown = Shell("cd '" + m_dir.string() + "' && \"$RTUSERS\" show backup/old/ro.rtusers >/dev/null");
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("A copy of 'backup/old/ro.rtusers' left by an interrupted save was removed"),
              std::string::npos)
        << shown.out;
}

// The values a spreadsheet, a terminal or a parser may take for something else.
std::vector<std::u16string> HostileTexts() {
    return {u"\"quoted\" and \"\"doubled\"\"",
            u"comma, semicolon; tab\tend",
            u"line\r\nbreak and lone\nLF and lone\rCR",
            u"=cmd|' /C calc'!A0",
            u"+39 02 1234",
            u"-2+3",
            u"@SUM(A1)",
            u"'apostrophe first",
            u"\tleading tab",
            u"emoji \U0001F600\U0001F469\u200D\U0001F527",
            u"\u5de5\u5834\u306e\u73ed\u9577",
            u"\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627",
            u"e\u0301 a\u0308 n\u0303",
            std::u16string(10000, u'x') + u"\u00e9",
            u"  spaces around  ",
            u"back\\slash \\u0041 not an escape"};
}

TEST_F(Scripting, ExportImportDiffRoundTrips) {
    // A file of hostile values: every text field of groups and users holds one.
    const std::vector<std::u16string> texts = HostileTexts();
    std::vector<CUserGroup> groups;
    std::vector<CUser> users;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The number keeps the names different even after the cut to 40 characters. A new text
        // must not have a surrogate pair across that cut, or the name would end in half a pair.
        const std::u16string groupName = u"G" + DecimalText(int64_t(i)) + u" " + texts[i].substr(0, 40);
        CUserGroup group = Group(groupName);
        for (const auto& info : CUserGroup::Fields())
            if (info.kind == FieldKind::Text || info.kind == FieldKind::Carried) group.Set(info.field, texts[i]);
        groups.push_back(group);
        // The user's name takes the next text along, so a user and its group hold different ones;
        // the last user wraps round to the first text.
        CUser user = User(u"U" + DecimalText(int64_t(i)) + u" " + texts[(i + 1) % texts.size()], groupName);
        // Adding the field's number shifts the text from field to field: for user 3, a field
        // numbered 2 gets text 5. Neighbouring fields then differ, so values that change places on
        // the way are noticed.
        for (const auto& info : CUser::Fields())
            if (info.kind == FieldKind::Text || info.kind == FieldKind::Carried || info.kind == FieldKind::Secret)
                user.Set(info.field, texts[(i + info.field) % texts.size()]);
        users.push_back(user);
    }
    WriteUsers(Path("hostile.rtusers"), groups, users);
    fs::copy_file(fs::path(EDITUSR_EXAMPLES) / "Plant" / "Plant.rtusers", Path("plant.rtusers"));
    fs::permissions(Path("plant.rtusers"), fs::perms::owner_read | fs::perms::owner_write);

    struct Case {
        std::string exported;
        std::vector<std::string> options;
    };
    // The three CSV cases write to the same file, each replacing the export before it. The import
    // is told neither delimiter nor mark and has to find both itself.
    const Case cases[] = {
        {"out.json", {}},
        {"out.csv", {}},
        {"out.csv", {"--delimiter", "semicolon", "--bom"}},
        {"out.csv", {"--delimiter", "tab"}},
    };
    for (const std::string file : {"plant.rtusers", "hostile.rtusers"}) {
        for (const Case& c : cases) {
            std::vector<std::string> arguments = {"export", Path(file), "--show-secrets", "-o", Path(c.exported)};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            Outcome exported = RunInProcess(arguments);
            ASSERT_EQ(exported.exitCode, 0) << file << " " << c.exported << ": " << exported.err;
            // An import into the copy of the case before would find it already right and prove
            // nothing, so each one starts without a target file.
            fs::remove(Path("copy.rtusers"));
            Outcome imported = RunInProcess({"import", Path("copy.rtusers"), Path(c.exported)});
            ASSERT_EQ(imported.exitCode, 0) << file << " " << c.exported << ": " << imported.out << imported.err;
            // diff gives 0 only when it finds no difference, and its output is shown on failure to
            // name the record at fault.
            Outcome diff = RunInProcess({"diff", Path(file), Path("copy.rtusers")});
            EXPECT_EQ(diff.exitCode, 0) << file << " " << c.exported << ": " << diff.out;
        }
    }
}

}  // namespace
}  // namespace editusr
