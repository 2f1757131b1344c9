// rtusers and the audit journal: audit init, the entries the writing commands append (with their changes,
// reason and command, never a password), audit show and its filters, audit verify naming a break, a
// save refused when its entry cannot be written, and the site key's macs.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InProcess.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

class Audit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "editusr-audit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", File());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string File() const { return (m_dir / "edit.rtusers").string(); }
    std::string Journal() const { return Slurp(m_dir / "edit.rtusers.audit"); }
    std::string Key(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return (m_dir / name).string();
    }
    nlohmann::json Entries(const std::vector<std::string>& filters = {}) const {
        std::vector<std::string> arguments = {"audit", "show", File(), "--json"};
        arguments.insert(arguments.end(), filters.begin(), filters.end());
        const Outcome shown = RunInProcess(arguments);
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        return nlohmann::json::parse(shown.out);
    }

    fs::path m_dir;
};

TEST_F(Audit, EachWritingCommandAppendsAnEntryThatShowAndVerifyRead) {
    // No journal: nothing is written beside the file.
    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "a@plant"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(m_dir / "edit.rtusers.audit"));

    const Outcome started = RunInProcess({"audit", "init", File()});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    EXPECT_EQ(RunInProcess({"audit", "init", File()}).exitCode, 3);  // exists already

    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "anna@plant", "--password-stdin", "--reason",
                            "ticket 42"},
                           "Secret-77\n")
                  .exitCode,
              0);
    ASSERT_EQ(RunInProcess({"user", "rename", File(), "anna", "annabel"}).exitCode, 0);
    ASSERT_EQ(RunInProcess({"convert", File(), File(), "--encrypt"}).exitCode, 0);
    ASSERT_EQ(RunInProcess({"group", "add", File(), "Night shift"}).exitCode, 0);

    EXPECT_EQ(Journal().find("Secret-77"), std::string::npos);
    const nlohmann::json entries = Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0]["command"], "rtusers audit init " + File());
    EXPECT_EQ(entries[0]["before"], entries[0]["after"]);
    const nlohmann::json& set = entries[1];
    EXPECT_EQ(set["reason"], "ticket 42");
    EXPECT_EQ(set["program"], "rtusers");
    EXPECT_EQ(set["command"].get<std::string>().rfind("rtusers user set " + File() + " anna --Email anna@plant", 0),
              0u);
    const std::vector<std::string> changes = set["changes"];
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0], "changed user Operators\\anna");
    for (const char* line : {"    Password: changed", "    Email: \"a@plant\" -> \"anna@plant\""})
        EXPECT_NE(std::find(changes.begin(), changes.end(), line), changes.end()) << line << " in " << set.dump();
    EXPECT_NE(entries[2]["changes"][0].get<std::string>().find("renamed user"), std::string::npos);
    EXPECT_TRUE(entries[3]["changes"].empty());  // convert: the same records in another form
    EXPECT_NE(entries[4]["changes"][0].get<std::string>().find("added group Night shift"), std::string::npos);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i]["before"], entries[i - 1]["after"]);

    const Outcome verified = RunInProcess({"audit", "verify", File()});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.out, "intact: 5 entries\n");

    // Readable, and filtered.
    const Outcome readable = RunInProcess({"audit", "show", File()});
    EXPECT_NE(readable.out.find("#2  "), std::string::npos);
    EXPECT_NE(readable.out.find("    reason: ticket 42\n"), std::string::npos);
    EXPECT_EQ(Entries({"--since", "2999-01-01"}).size(), 0u);
    EXPECT_EQ(Entries({"--since", "2000-01-01T00:00:00Z"}).size(), 5u);
    EXPECT_EQ(Entries({"--user", entries[1]["user"]}).size(), 5u);
    EXPECT_EQ(Entries({"--user", "nobody-here"}).size(), 0u);
    EXPECT_EQ(RunInProcess({"audit", "show", File(), "--since", "yesterday"}).exitCode, 2);
}

TEST_F(Audit, VerifyNamesTheFirstBreak) {
    ASSERT_EQ(RunInProcess({"audit", "init", File()}).exitCode, 0);
    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "1@plant"}).exitCode, 0);

    // A save without an entry is a change made outside.
    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "2@plant", "--no-audit"}).exitCode, 0);
    Outcome verified = RunInProcess({"audit", "verify", File()});
    EXPECT_EQ(verified.exitCode, 1);
    EXPECT_NE(verified.err.find("file changed outside since entry 2"), std::string::npos) << verified.err;
    // show still shows the entries, and says the journal does not verify.
    const Outcome shown = RunInProcess({"audit", "show", File()});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.err.find("does not verify"), std::string::npos);

    // The next save records what it found: the break stays named.
    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "3@plant"}).exitCode, 0);
    verified = RunInProcess({"audit", "verify", File()});
    EXPECT_EQ(verified.exitCode, 1);
    EXPECT_NE(verified.err.find("file changed outside since entry 2 (before entry 3)"), std::string::npos)
        << verified.err;

    // An entry removed.
    std::string journal = Journal();
    const size_t second = journal.find('\n') + 1;
    std::ofstream(m_dir / "edit.rtusers.audit", std::ios::binary)
        << journal.substr(0, second) + journal.substr(journal.find('\n', second) + 1);
    verified = RunInProcess({"audit", "verify", File()});
    EXPECT_EQ(verified.exitCode, 1);
    EXPECT_NE(verified.err.find("entry 2"), std::string::npos) << verified.err;

    // No journal, or no file: unreadable.
    fs::remove(m_dir / "edit.rtusers.audit");
    EXPECT_EQ(RunInProcess({"audit", "verify", File()}).exitCode, 3);
    EXPECT_EQ(RunInProcess({"audit", "show", File()}).exitCode, 3);
}

TEST_F(Audit, ASaveWhoseEntryCannotBeWrittenChangesNothing) {
    const std::string old = Slurp(File());
    // A journal that cannot be read or written: a folder in its place.
    fs::create_directory(m_dir / "edit.rtusers.audit");
    const Outcome refused = RunInProcess({"user", "set", File(), "anna", "--Email", "x@plant"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("audit journal"), std::string::npos) << refused.err;
    EXPECT_EQ(Slurp(File()), old);
    // Without a journal at this site, the save goes through.
    EXPECT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "x@plant", "--no-audit"}).exitCode, 0);
}

TEST_F(Audit, WithASiteKeyEveryEntryHasItsMac) {
    const std::string key = Key("audit.key", "the site's secret");
    const std::string wrong = Key("wrong.key", "another secret");
    ASSERT_EQ(RunInProcess({"audit", "init", File(), "--audit-key", key}).exitCode, 0);
    const std::string old = Slurp(File());

    // A journal with macs takes no entry without the key: the file stays as it was.
    const Outcome refused = RunInProcess({"user", "set", File(), "anna", "--Email", "k@plant"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(Slurp(File()), old);

    ASSERT_EQ(RunInProcess({"user", "set", File(), "anna", "--Email", "k@plant", "--audit-key", key}).exitCode, 0);
    EXPECT_EQ(RunInProcess({"audit", "verify", File(), "--audit-key", key}).out, "intact: 2 entries, each with its mac\n");
    const Outcome wrongKey = RunInProcess({"audit", "verify", File(), "--audit-key", wrong});
    EXPECT_EQ(wrongKey.exitCode, 1);
    EXPECT_NE(wrongKey.err.find("entry 1 was altered, or its mac was made with another key"), std::string::npos)
        << wrongKey.err;

    // An entry altered by someone without the key: its mac no longer fits, though the chain is rebuilt.
    std::string journal = Journal();
    const size_t at = journal.find("k@plant");
    ASSERT_NE(at, std::string::npos);
    journal.replace(at, 1, "K");
    std::ofstream(m_dir / "edit.rtusers.audit", std::ios::binary) << journal;
    const Outcome altered = RunInProcess({"audit", "verify", File(), "--audit-key", key});
    EXPECT_EQ(altered.exitCode, 1);
    EXPECT_NE(altered.err.find("entry 2"), std::string::npos) << altered.err;
    EXPECT_EQ(RunInProcess({"audit", "verify", File(), "--audit-key", (m_dir / "missing.key").string()}).exitCode, 3);
}

}  // namespace
}  // namespace editusr
