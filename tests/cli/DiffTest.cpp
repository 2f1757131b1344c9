// diff of two users files: what was added, deleted and changed, field by field, secrets only said to
// have changed; exit 0 for the same records, 1 for different ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "InProcess.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_cli;

TEST(Diff, AddedDeletedAndChangedRecords) {
    std::string pattern = (fs::temp_directory_path() / "editusr-diff-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string a = (dir / "a.rtusers").string(), b = (dir / "b.rtusers").string();
    fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", a);
    fs::permissions(a, fs::perms::owner_read | fs::perms::owner_write);
    fs::copy_file(a, b);

    // The same records, the one file plain and the other encrypted: no difference.
    ASSERT_EQ(RunInProcess({"group", "add", b, "X", "--encrypt"}).exitCode, 0);
    ASSERT_EQ(RunInProcess({"group", "delete", b, "X"}).exitCode, 0);
    Outcome same = RunInProcess({"diff", a, b});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");

    ASSERT_EQ(RunInProcess({"user", "set", b, "Bob", "--Email", "bob@x\x1b[2J", "--password-stdin"}, "new\n").exitCode,
              0);
    ASSERT_EQ(RunInProcess({"user", "delete", b, "dave"}).exitCode, 0);
    ASSERT_EQ(RunInProcess({"group", "add", b, "Line 8"}).exitCode, 0);
    Outcome text = RunInProcess({"diff", a, b});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    // Bob is rebuilt as the window's commit rebuilds him: his empty flags become "false".
    EXPECT_EQ(text.out,
              "added group Line 8\n"
              "deleted user Maintenance\\dave\n"
              "changed user Operators\\Bob\n"
              "    Password: changed\n"
              "    Email: \"\" -> \"bob@x\\x1b[2J\"\n"
              "    AccDisabled: \"\" -> \"false\"\n"
              "    CannotBeChanged: \"\" -> \"false\"\n"
              "    EnableAutoLogoff: \"\" -> \"false\"\n"
              "    TimePassword: \"2025-2-3T4:5:6Z\" -> \"2026-12-16T09:05:07Z\"\n"
              "    MustChangePassword: \"\" -> \"false\"\n");
    EXPECT_EQ(text.out.find("new"), std::string::npos) << "no secret is shown";

    Outcome json = RunInProcess({"diff", a, b, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["Groups"]["Added"][0]["Name"], "Line 8");
    EXPECT_EQ(document["Users"]["Deleted"][0], (nlohmann::json{{"Name", "dave"}, {"GroupName", "Maintenance"}}));
    const nlohmann::json& fields = document["Users"]["Changed"][0]["Fields"];
    EXPECT_EQ(fields["Password"], "changed");
    EXPECT_EQ(fields["Email"], (nlohmann::json{{"From", ""}, {"To", "bob@x\x1b[2J"}}));

    EXPECT_EQ(RunInProcess({"diff", a, (dir / "none.rtusers").string()}).exitCode, 3);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace editusr
