// rtusers list, check --expiry and user set --where-status over a file made of the shared table of status
// cases (the clock of the in-process runs stands at the table's time).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "InProcess.h"
#include "cli/CliSupport.h"
#include "platform/Text.h"
#include "support/UserStatusCases.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;
using namespace status_cases;

// Runs the command line in process over a temporary users file and compares what it prints, its
// exit codes and the file's bytes with a table of status cases. A fresh file is written for each
// test, with one user per usable case in group Plant and a user without any state in Office. The
// tests pass arguments through one helper that fills in the file's path, and a second helper turns
// the printed lines into a map that can be compared with the table. The expected states hold only
// at one moment, so the build stops here if the table's clock and the runs' clock differ in year,
// day or second.
static_assert(kStatusNow.year == kTestNow.year && kStatusNow.day == kTestNow.day &&
                  kStatusNow.second == kTestNow.second,
              "the table is read at the clock of the in-process runs");

// Joins the names of the set bits in the order of kAllStates, which must also be the order the
// program prints. The comma goes in front of each name after the first, and no bits at all give
// "-", the text a plain user has in the list.
std::string StatesText(UserStates states) {
    std::string text;
    for (UserState state : kAllStates)
        if (states & state) text += (text.empty() ? "" : ", ") + std::string(StateName(state));
    return text.empty() ? "-" : text;
}

// "Case07"
std::string CaseName(size_t index) {
    // Two digits at least, so index 7 gives "Case07" and the number starts at position 4, which
    // the tests rely on when they call substr(4).
    char name[16];
    std::snprintf(name, sizeof name, "Case%02zu", index);
    return name;
}

// The fixture owns a directory of its own, so a test may change the users file without another
// test seeing it.
class Status : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string and holds
        // the real directory name only after the call.
        std::string pattern = (fs::temp_directory_path() / "editusr-status-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Group Plant holds the cases rtusers reads at its test clock with the default days; group Office
        // one plain user more.
        CUserGroupList groups;
        CUserList users;
        for (const char16_t* name : {u"Plant", u"Office"}) {
            CUserGroup group = CRecordEditor::NewGroupRecord(name);
            groups.SetGroup(group);
        }
        // The index stays that of the shared table even where a case is skipped. The names can
        // therefore have gaps, but Case12 is entry 12 in each test that mentions it.
        for (size_t i = 0; i < std::size(kStatusCases); ++i) {
            if (!AtTestClock(kStatusCases[i])) continue;
            CUser user = UserOfCase(kStatusCases[i], Utf8ToUtf16(CaseName(i)));
            user.Set(CUser::GroupName, u"Plant");
            // The description carries the number without a leading zero: entry 1 is "Case 1" while
            // its user is Case01. The searches for "case 1" depend on that difference.
            user.Set(CUser::Description, Utf8ToUtf16("Case " + std::to_string(i)));
            users.SetUser(user);
            // Keeps a pointer into the shared table, not a copy, so the expected states are read
            // from the same entry the user was made from.
            m_cases[CaseName(i)] = &kStatusCases[i];
        }
        // Entry 0 has to be a case without any state, since the list test expects "-" for Clerk
        // and the expiry check must not report this user.
        CUser clerk = UserOfCase(kStatusCases[0], u"Clerk");
        clerk.Set(CUser::GroupName, u"Office");
        // The address gives the --match test a text that is found in this user alone.
        clerk.Set(CUser::Email, u"clerk@office.example");
        users.SetUser(clerk);
        ASSERT_TRUE(WriteUsersFile(Utf8ToUtf16(File()), groups, users, false));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string File() const { return (m_dir / "status.rtusers").string(); }
    // The arguments come by value so that FILE can be replaced in the copy. Tables of arguments
    // can thus be written before the path is known; only an argument that is exactly FILE is
    // replaced.
    Outcome Run(std::vector<std::string> arguments) const {
        for (std::string& argument : arguments)
            if (argument == "FILE") argument = File();
        return RunInProcess(arguments);
    }
    // The lines of an output, as "user" -> "rest" after "group\user: ".
    static std::map<std::string, std::string> Lines(const std::string& out) {
        std::map<std::string, std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            // For "Plant\Case07: x" the backslash is at 5 and the colon at 12, so the name is the
            // 12 - 5 - 1 = 6 characters "Case07" and the rest starts at 14. Lines lacking either
            // mark, such as a summary, are skipped.
            const size_t slash = line.find('\\'), colon = line.find(": ");
            if (slash == std::string::npos || colon == std::string::npos) continue;
            lines[line.substr(slash + 1, colon - slash - 1)] = line.substr(colon + 2);
        }
        return lines;
    }
    // Reads the file from disk into a new project each time, so a project loaded before a command
    // keeps the old records for comparison.
    std::unique_ptr<CRuntimeUsersProject> Load() const {
        auto project = std::make_unique<CRuntimeUsersProject>();
        project->SetUsersFile(Utf8ToUtf16(File()));
        EXPECT_TRUE(project->Load());
        return project;
    }

    fs::path m_dir;
    // Holds the Plant users only. Clerk is missing, which is why totals over the whole file are
    // compared with size() + 1.
    std::map<std::string, const StatusCase*> m_cases;
};

TEST_F(Status, ListShowsEveryUserWithTheStatesOfTheTable) {
    // Guards against a table that has shrunk or no longer fits the clock, where the loops below
    // would pass with hardly anything to check.
    ASSERT_GT(m_cases.size(), 30u);
    const Outcome all = Run({"list", "FILE"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto lines = Lines(all.out);
    EXPECT_EQ(lines.size(), m_cases.size() + 1);
    for (const auto& [name, c] : m_cases) {
        // Must stop the test when the name is missing, because at() on the next line would throw.
        ASSERT_EQ(lines.count(name), 1u) << name;
        EXPECT_EQ(lines.at(name), StatesText(c->states)) << c->what;
    }
    EXPECT_EQ(lines.at("Clerk"), "-");

    // Each --status shows exactly the users in that state.
    const std::pair<const char*, UserState> filters[] = {
        {"locked", kStateLocked},   {"disabled", kStateDisabled}, {"must-change", kStateMustChange},
        {"expired", kStateExpired}, {"expiring", kStateExpiring}, {"unknown", kStateUnknown}};
    for (const auto& [option, state] : filters) {
        const Outcome some = Run({"list", "FILE", "--status", option});
        ASSERT_EQ(some.exitCode, 0) << some.err;
        // Comparing whole maps catches a missing user as well as one too many, Clerk included. A
        // user in two states is expected under both filters, each time with the full text of its
        // states.
        std::map<std::string, std::string> expected;
        for (const auto& [name, c] : m_cases)
            if (c->states & state) expected[name] = StatesText(c->states);
        EXPECT_EQ(Lines(some.out), expected) << option;
    }
}

TEST_F(Status, ListJsonAndTheOtherFilters) {
    const Outcome json = Run({"list", "FILE", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json list = nlohmann::json::parse(json.out);
    ASSERT_EQ(list.size(), m_cases.size() + 1);
    for (const auto& entry : list) {
        const std::string name = entry["Name"];
        if (name == "Clerk") continue;
        const StatusCase& c = *m_cases.at(name);
        // Built in the order of kAllStates and compared as a vector, so the order in the JSON
        // array counts too.
        std::vector<std::string> states;
        for (UserState state : kAllStates)
            if (c.states & state) states.emplace_back(StateName(state));
        EXPECT_EQ(entry["States"].get<std::vector<std::string>>(), states) << c.what;
        EXPECT_EQ(entry["Group"], "Plant");
        // The time of expiry is given where it is known.
        if (c.states & (kStateExpired | kStateExpiring)) {
            EXPECT_TRUE(entry["Expires"].is_string()) << c.what;
        }
        if (c.states & kStateUnknown) {
            EXPECT_TRUE(entry["Expires"].is_null()) << c.what;
        }
        if (name == CaseName(12)) {
            EXPECT_EQ(entry["Expires"], "2026-12-23T09:05:07Z");
        }
    }

    // Each row needs at least one option with its value, as options[1] labels a failure. An empty
    // users list means the command succeeds and shows nobody.
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> users;
    } cases[] = {
        {{"--group", "office"}, {"Clerk"}},
        {{"--match", "OFFICE.EX"}, {"Clerk"}},            // e-mail, ignoring case
        {{"--match", "plant", "--group", "Office"}, {}},  // group Plant, but only Office asked for
        {{"--match", "lock", "--status", "locked"}, {}},  // nobody's text holds "lock"
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"list", "FILE"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<std::string> users;
        // The map yields the names sorted, so the expected users of a row must be in alphabetical
        // order.
        for (const auto& [name, rest] : Lines(outcome.out)) users.push_back(name);
        EXPECT_EQ(users, c.users) << c.options[1];
    }
    // "case 1" is in the descriptions "Case 1" and "Case 10" to "Case 19" only.
    const auto found = Lines(Run({"list", "FILE", "--match", "case 1"}).out);
    for (const auto& [name, c] : m_cases) {
        const std::string number = name.substr(4);
        // Entry 1 is padded to "01" in the name and needs its own test; a first digit 1 covers 10
        // to 19. Case21 is not expected, as "Case 21" does not contain "case 1".
        const bool holds = number == "01" || number[0] == '1';
        EXPECT_EQ(found.count(name), holds ? 1u : 0u) << name;
    }
    // expiring=DAYS: a day more takes in the case 7 days and a second away.
    const auto eight = Lines(Run({"list", "FILE", "--status", "expiring=8"}).out);
    const auto seven = Lines(Run({"list", "FILE", "--status", "expiring"}).out);
    EXPECT_EQ(eight.size(), seven.size() + 1);
    // An unknown group is an error with exit code 1, unlike a known group in which nobody matches,
    // which gives 0 above.
    EXPECT_EQ(Run({"list", "FILE", "--group", "Nowhere"}).exitCode, 1);
}

TEST_F(Status, CheckExpiryForANightlyJob) {
    // Counts users, not states: one that has several of the wanted bits adds 1, just as it gets
    // one line in the report.
    const auto count = [&](UserStates states) {
        size_t n = 0;
        for (const auto& [name, c] : m_cases) n += (c->states & states) != 0;
        return n;
    };
    const Outcome expired = Run({"check", "FILE", "--expiry"});
    EXPECT_EQ(expired.exitCode, 1);
    auto lines = Lines(expired.out);
    EXPECT_EQ(lines.size(), count(kStateExpired | kStateUnknown));
    for (const auto& [name, rest] : lines) {
        // at() throws for a name outside the table, so a report about Clerk would fail the test
        // here.
        const UserStates states = m_cases.at(name)->states;
        // rfind with position 0 tests whether the line starts with the text. A user with the
        // expired bit must get the expired wording, whatever other bits it has.
        EXPECT_EQ(rest.rfind(states & kStateExpired ? "password expired at " : "password expiry unknown", 0), 0u)
            << name << ": " << rest;
    }
    // With the option given twice, first bare and then with 7, the days must still count, so the
    // expiring users join the expired and unknown ones.
    EXPECT_EQ(Lines(Run({"check", "FILE", "--expiry", "--expiry", "7"}).out).size(),
              count(kStateExpired | kStateUnknown | kStateExpiring));
    // Here the option stands before the file, so 7 must be taken as the days and the path still as
    // the file.
    const Outcome days = Run({"check", "--expiry", "7", "FILE"});
    EXPECT_EQ(days.exitCode, 1);
    EXPECT_NE(days.out.find("\\Case12: password expires at 2026-12-23T09:05:07Z"), std::string::npos) << days.out;
    // Without --expiry the passwords are not looked at.
    EXPECT_EQ(Run({"check", "FILE"}).exitCode, 0);
    // Once the expired are told to change and their days and times mended, the night is quiet.
    ASSERT_EQ(Run({"user", "set", "FILE", "--where-status", "all", "--ExpDaysPassw", "0"}).exitCode, 0);
    const Outcome quiet = Run({"check", "FILE", "--expiry", "30"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
}

TEST_F(Status, BulkSetChangesEveryMatchingUserAndOnlyTheFieldsGiven) {
    // Both the records and the raw bytes are taken before any command runs: the bytes prove that
    // the dry run writes nothing, the records serve to compare each user after the real change.
    const auto before = Load();
    const std::string bytes = Slurp(File());
    const Outcome dry =
        Run({"user", "set", "FILE", "--where-status", "locked", "--CannotBeChanged", "false", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(Slurp(File()), bytes);
    size_t locked = 0;
    for (const auto& [name, c] : m_cases) {
        const bool isLocked = c->states & kStateLocked;
        locked += isLocked;
        // The newline in the search text ends the name, so a longer name that begins the same
        // cannot count as a hit.
        EXPECT_EQ(dry.out.find("Plant\\" + name + "\n") != std::string::npos, isLocked) << name;
    }
    EXPECT_NE(dry.out.find("Would change " + std::to_string(locked) + " users"), std::string::npos) << dry.out;

    const Outcome unlock = Run({"user", "set", "FILE", "--where-status", "locked", "--CannotBeChanged", "false"});
    ASSERT_EQ(unlock.exitCode, 0) << unlock.err;
    EXPECT_EQ(unlock.out,
              "Changed " + std::to_string(locked) + " users (of " + std::to_string(locked) + " matching users).\n");
    const auto after = Load();
    after->m_users.ForEach([&](std::u16string_view name, const CUser& user) {
        // The expected record is the old one with a single field turned from true to false.
        // Comparing whole records shows a change to any other field, and a change to a user who
        // was not locked.
        CUser expected = before->m_users.GetUser(name);
        if (expected.Get(CUser::CannotBeChanged) == u"true") expected.Set(CUser::CannotBeChanged, u"false");
        EXPECT_TRUE(user == expected) << Utf16ToUtf8(name);
    });
    EXPECT_EQ(Run({"list", "FILE", "--status", "locked"}).out, "");
    // No match is reported as a message of its own. By now the unlock above has emptied the locked
    // state, so this run has nobody to work on.
    EXPECT_EQ(Run({"user", "set", "FILE", "--where-status", "locked", "--Email", "x@y"}).out, "No user matches.\n");

    // The conditions together: the expired of Plant whose description holds "case 1", moved to Office.
    const Outcome moved = Run({"user", "set", "FILE", "--where-status", "expired", "--where-group", "PLANT",
                               "--where-match", "case 1", "--group", "office", "--MustChangePassword", "true"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const auto last = Load();
    for (const auto& [name, c] : m_cases) {
        const std::string number = name.substr(4);
        // The table's expired bit is still right here, since the unlock changed only
        // CannotBeChanged.
        const bool chosen = (c->states & kStateExpired) && (number == "01" || number[0] == '1');
        const CUser user = last->m_users.GetUser(Utf8ToUtf16(name));
        EXPECT_EQ(user.Get(CUser::GroupName), chosen ? u"Office" : u"Plant") << name;
        // True is expected for the users just changed and for those whose table entry already had
        // the state; the others must not have gained it.
        EXPECT_EQ(user.Get(CUser::MustChangePassword) == u"true", chosen || (c->states & kStateMustChange)) << name;
    }
}

TEST_F(Status, BulkSetIsCheckedAsASaveAndRefusesWhatItCannotDo) {
    const std::string bytes = Slurp(File());
    struct Case {
        std::vector<std::string> arguments;
        // 1 stands for a change that the file's own data refuses, such as a duplicate description
        // or an unknown group; 2 for arguments that are wrong or do not go together.
        int exitCode;
        // A fragment looked for anywhere in the error output, so the words around it may change.
        const char* message;
    } cases[] = {
        // One description for many, with descriptions that must be unique.
        {{"user", "set", "FILE", "-e", "--where-status", "all", "--Description", "Same"},
         1,
         "Description already present"},
        {{"user", "set", "FILE", "--where-status", "all", "--group", "Nowhere"}, 1, "no group named 'Nowhere'"},
        {{"user", "set", "FILE", "--where-status", "all", "--where-group", "Nowhere", "--Email", "x"},
         1,
         "no group named 'Nowhere'"},
        {{"user", "set", "FILE", "--where-status", "all"}, 2, "nothing to change"},
        {{"user", "set", "FILE", "--where-status", "sleepy", "--Email", "x"},
         2,
         "--where-status takes all, locked, disabled, expired, expiring[=DAYS], must-change or unknown"},
        {{"user", "set", "FILE", "Clerk", "--where-status", "all", "--Email", "x"}, 2, "not both"},
        {{"user", "set", "FILE", "--where-match", "x", "--Email", "x"}, 2, "expected a users file and a name"},
        {{"user", "set", "FILE", "Clerk", "--where-match", "x", "--Email", "x"},
         2,
         "--where-match goes with --where-status"},
        {{"user", "set", "FILE", "Clerk", "--dry-run"}, 2, "--dry-run goes with --where-status"},
        {{"user", "set", "FILE", "--where-status", "all", "--password-stdin"}, 2, "one user at a time"},
        {{"user", "set", "FILE", "--where-status", "all", "--Name", "x"}, 2, "Name"},
        {{"list", "FILE", "--status", "all"}, 2, "--status takes locked"},
        {{"list", "FILE", "--status", "expiring=-1"}, 2, "--status takes"},
        {{"list", "FILE", "--where-status", "all"}, 2, "does not apply to list"},
        {{"check", "FILE", "--expiry=soon"}, 2, "--expiry takes a whole number of days"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        std::string words;
        for (const std::string& a : c.arguments) words += a + " ";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << words << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << words << outcome.err;
        // A refused command must leave the file byte for byte as it was. For the shared
        // description this means all or nothing: no user may be saved before the clash is found.
        // It also lets the rows run one after another on one file.
        EXPECT_EQ(Slurp(File()), bytes) << words;
    }
}

TEST_F(Status, HelpNamesTheNewCommandsAndOptions) {
    // Looks for fragments only, so the help may be laid out anew as long as these words stay. The
    // general help is tested first, then that of the two commands with their own options.
    const Outcome help = Run({"--help"});
    for (const char* text : {"list FILE [--status S]", "--where-status S", "check FILE", "--expiry [DAYS]"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const Outcome list = Run({"list", "--help"});
    for (const char* text : {"--status", "--group", "--match", "--json", "ExpiringDaysPassword is not used"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text;
    const Outcome set = Run({"user", "set", "--help"});
    for (const char* text : {"--where-status", "--where-group", "--where-match", "--dry-run"})
        EXPECT_NE(set.out.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace editusr
