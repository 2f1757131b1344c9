// The password policy in rtusers: --policy on the editing commands, import and check, and the generated
// password that is printed once, on standard output only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InProcess.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

// Runs rtusers with and without a password policy and checks the exit code, the two output streams
// and the users file left behind. Each test gets its own directory holding a copy of the fixture
// file and a default policy, which WritePolicy can replace midway. Run puts the real paths into
// the arguments and hands them to RunInProcess, so password times come from the fixed clock.
// Password then reads the file through the project loader, which keeps the check of what was
// stored independent of what the command printed.
class PolicyCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "editusr-policy-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // pattern holds the real name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", File());
        // The copy takes over the fixture's mode. If others could read it, rtusers would warn on
        // standard error, and the exact comparisons of err below would fail.
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
        WritePolicy("minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1\n");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string File() const { return (m_dir / "edit.rtusers").string(); }
    std::string PolicyFile() const { return (m_dir / "policy.ini").string(); }
    void WritePolicy(const std::string& rules) const {
        std::ofstream(PolicyFile()) << "# the plant's password rules\n[PasswordPolicy]\n" << rules;
    }
    // Reads any field of the user, not just the password. A failed load is an EXPECT because the
    // fatal ASSERT macros cannot be used in a function that returns a value. The text is copied
    // out before the local project is destroyed.
    std::u16string Password(std::u16string_view user, CUser::Field field = CUser::Password) const {
        CRuntimeUsersProject project;
        project.SetUsersFile(Utf8ToUtf16(File()));
        EXPECT_TRUE(project.Load());
        return std::u16string(project.m_users.GetUser(user).Get(field));
    }
    // An argument is replaced only when it is exactly FILE or POLICY, so the tables in the tests
    // can be written without the temporary paths.
    Outcome Run(std::vector<std::string> arguments, const std::string& input = {}) const {
        for (std::string& argument : arguments) {
            if (argument == "FILE") argument = File();
            if (argument == "POLICY") argument = PolicyFile();
        }
        return RunInProcess(arguments, input);
    }

    fs::path m_dir;
};

TEST_F(PolicyCommands, NewPasswordsAreRefusedWithTheReasonOrWarnedOf) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string message;
    };
    // Each password breaks one rule and meets the others checked with it. "Anna#2024x" has 10
    // characters of four kinds but holds the user name in another case; "Password1" has 9 of three
    // kinds but is a dictionary word; "abcdefgh" just reaches the length of 8 with one kind.
    // "Xq7#kzPw!m" would satisfy the policy, so its refusal comes from -p12 alone.
    const Case cases[] = {
        {{"user", "set", "FILE", "anna", "--password-stdin", "--policy", "POLICY"},
         "Anna#2024x\n",
         "rtusers: Password contains the user name\n"},
        {{"user", "set", "FILE", "anna", "--password-stdin", "--policy", "POLICY"},
         "Password1\n",
         "rtusers: Password is based on a dictionary word\n"},
        {{"user", "add", "FILE", "Eve", "--group", "Operators", "--password-stdin", "--policy", "POLICY"},
         "abcdefgh\n",
         "rtusers: Password needs characters of at least this many kinds (digits, upper-case, lower-case, others): "
         "3\n"},
        // -p stays the rule it was, in its own words, before the policy.
        {{"user", "set", "FILE", "anna", "--password-stdin", "-p12", "--policy", "POLICY"},
         "Xq7#kzPw!m\n",
         "rtusers: Password length must be at least of 12\n"},
        {{"user", "set", "FILE", "anna", "--numeric-password-stdin", "--policy", "POLICY"},
         "12a45678\n",
         "rtusers: numeric password: Numeric password must hold digits only\n"},
    };
    const std::string before = Slurp(File());
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments, c.input);
        EXPECT_EQ(outcome.exitCode, 1) << c.input;
        EXPECT_EQ(outcome.err, c.message);
        // The final newline is cut off before the search; with it, a password quoted in the middle
        // of a message would go unnoticed.
        EXPECT_EQ(outcome.err.find(c.input.substr(0, c.input.size() - 1)), std::string::npos) << "never the password";
        EXPECT_EQ(Slurp(File()), before);
    }

    // The same password that -p12 refused above is accepted once only the policy applies.
    const Outcome good = Run({"user", "set", "FILE", "anna", "--password-stdin", "--policy", "POLICY"}, "Xq7#kzPw!m\n");
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(Password(u"anna"), u"Xq7#kzPw!m");

    // With warn = true a broken rule is reported but does not stop the edit: "abcdefghij" has one
    // kind of character instead of three, yet the exit code is 0 and the password is stored.
    WritePolicy("minclass = 3\nwarn = true\n");
    const Outcome warned =
        Run({"user", "set", "FILE", "Bob", "--password-stdin", "--policy", "POLICY"}, "abcdefghij\n");
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_EQ(warned.err,
              "rtusers: warning: Password needs characters of at least this many kinds (digits, upper-case, "
              "lower-case, others): 3\n");
    EXPECT_EQ(Password(u"Bob"), u"abcdefghij");
}

TEST_F(PolicyCommands, BadPolicyFilesAreUsageErrorsNamingLineAndKey) {
    WritePolicy("minlen = 8\nminclas = 3\n");
    const Outcome outcome = Run({"check", "FILE", "--policy", "POLICY"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err,
              "rtusers: --policy: " + PolicyFile() + ": line 4: unknown key 'minclas' in [PasswordPolicy]\n");
    EXPECT_EQ(Run({"check", "FILE", "--policy", (m_dir / "none.ini").string()}).exitCode, 2);
}

TEST_F(PolicyCommands, CheckNamesEveryFailingUserNeverThePassword) {
    // The run without a policy shows that the file has no other violations, so the exit code 1 of
    // the second run comes from the policy.
    const Outcome plain = Run({"check", "FILE"});
    const Outcome outcome = Run({"check", "FILE", "--policy", "POLICY"});
    EXPECT_EQ(plain.exitCode, 0) << plain.out;
    EXPECT_EQ(outcome.exitCode, 1);
    // The three passwords have 5 characters each. "anna1" holds the user name as well, but one
    // reason per user is reported, here the length.
    EXPECT_EQ(outcome.out,
              "Operators\\anna: Password length must be at least of 8\n"
              "Operators\\Bob: Password length must be at least of 8\n"
              "Maintenance\\dave: Password length must be at least of 8\n");
    for (const char* secret : {"anna1", "bob12", "dave1"}) EXPECT_EQ(outcome.out.find(secret), std::string::npos);

    // A minimum of 6 still fails all three, but as warnings they move to standard error and the
    // exit code becomes 0.
    WritePolicy("minlen = 6\nwarn = true\n");
    const Outcome warned = Run({"check", "FILE", "--policy", "POLICY"});
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_EQ(warned.err,
              "rtusers: warning: Operators\\anna: Password length must be at least of 6\n"
              "rtusers: warning: Operators\\Bob: Password length must be at least of 6\n"
              "rtusers: warning: Maintenance\\dave: Password length must be at least of 6\n");
}

TEST_F(PolicyCommands, ImportRefusesRecordsWithTheReason) {
    const std::string source = (m_dir / "source.csv").string();
    std::ofstream(source) << "Kind,Name,GroupName,Password\r\nUser,anna,Operators,anna2024!X\r\nUser,Bob,Operators,"
                             "Zq7#kLp!wm\r\n";
    // Bob's record meets the policy. The file must still stay as it was, because one refused
    // record keeps the whole import from being written.
    const std::string before = Slurp(File());
    const Outcome outcome = Run({"import", "FILE", source, "--policy", "POLICY"});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("refused user Operators\\anna: password: Password contains the user name"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("anna2024"), std::string::npos);
    EXPECT_EQ(Slurp(File()), before);
}

TEST_F(PolicyCommands, GeneratedPasswordGoesOnlyToStandardOutputOnce) {
    const Outcome outcome = Run({"user", "set", "FILE", "anna", "--generate-password", "--length", "16",
                                 "--must-change", "--policy", "POLICY"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The 16 characters asked for and a newline make 17. The size is asserted first, so that the
    // substr below takes exactly the password.
    ASSERT_EQ(outcome.out.size(), 17u) << outcome.out;
    const std::string password = outcome.out.substr(0, 16);
    EXPECT_EQ(outcome.out, password + "\n") << "the password alone, once";
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Password(u"anna"), Utf8ToUtf16(password));
    EXPECT_EQ(Password(u"anna", CUser::MustChangePassword), u"true");
    EXPECT_EQ(Password(u"anna", CUser::TimePassword), kTestStamp);

    // Without --length and --policy the password has 12 characters, and without --must-change the
    // flag is stored as false.
    const Outcome added = Run({"user", "add", "FILE", "Eve", "--group", "guests", "--generate-password"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(Utf8ToUtf16(added.out), Password(u"Eve") + u"\n");
    EXPECT_EQ(Password(u"Eve").size(), 12u);
    EXPECT_EQ(Password(u"Eve", CUser::MustChangePassword), u"false");

    struct Refused {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // The first three are contradictions in the command line and give 2. The last is a well-formed
    // request that the policy refuses, since 6 is below its minlen of 8, and gives 1.
    const Refused refused[] = {
        {{"user", "set", "FILE", "anna", "--generate-password", "--password-stdin"}, 2, "exclude each other"},
        {{"user", "set", "FILE", "anna", "--length", "12"}, 2, "--length goes with --generate-password"},
        {{"user", "set", "FILE", "--where-status", "all", "--generate-password"}, 2, "one user at a time"},
        {{"user", "set", "FILE", "anna", "--generate-password", "--length", "6", "--policy", "POLICY"},
         1,
         "from 8 to 1024, not 6"},
    };
    for (const Refused& c : refused) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // A refused command must not print a password that was never stored.
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
}  // namespace editusr
