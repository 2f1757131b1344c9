// A save of a one-field change at 100,000 users (1,000 groups of 100), as rtusers saves an edit, of a plain
// and of an encrypted file: without an audit journal, and with one (the changes found by comparing with the
// records as read, the file's SHA-256 before and after, the entry appended and flushed to stable storage),
// in the same run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/SampleUsers.h"
#include "common/TempFolder.h"
#include "platform/Text.h"
#include "usersfile/AuditedSave.h"
#include "usersfile/Differences.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;

// Arg 0: the file keeps no journal (0) or one (1); arg 1: the file is plain (0) or encrypted (1).
void BM_SaveOneFieldChange(benchmark::State& state) {
    const bool journal = state.range(0) != 0;
    const bool encrypted = state.range(1) != 0;
    bench::TempFolder folder{"editusr-bench-audit"};
    const std::string path = (fs::path(folder.path) / "Plant.rtusers").string();
    CUserGroupList groups;
    CUserList users;
    bench::FillSample(groups, users, kGroups, kUsersPerGroup);
    if (!CRuntimeUsersProject::WriteUsersFile(Utf8ToUtf16(path), groups, users, encrypted)) {
        state.SkipWithError("write failed");
        return;
    }
    CAuditSettings settings;
    settings.program = "rtusers";
    settings.command = "rtusers user set Plant.rtusers Utente500 --Description ...";
    std::string error;
    if (journal && !StartAuditJournal(path, settings, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // The records as read, and one field changed.
        CUserList read;
        CUserGroupList readGroups;
        users.CopyTo(read);
        groups.CopyTo(readGroups);
        CUser user = users.GetUser(u"Utente500");
        user.SetDescription(u"Changed " + DecimalText(++round));
        users.SetUser(std::move(user));
        CReplaceGuard guard;
        AddAuditEntry(guard, path, settings, [&] {
            return DifferenceLines(CompareGroups(readGroups, groups), CompareUsers(read, users));
        });
        if (!CRuntimeUsersProject::WriteUsersFile(Utf8ToUtf16(path), groups, users, encrypted, guard))
            state.SkipWithError("save failed");
    }
    state.SetLabel(std::string(encrypted ? "encrypted, " : "plain, ") + (journal ? "with journal" : "without journal"));
}
BENCHMARK(BM_SaveOneFieldChange)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr

BENCHMARK_MAIN();
