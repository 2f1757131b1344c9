// The review before a save at 1,000 and 100,000 users: the records as they are, compared with the copy taken
// at the last save after one field commit, both kinds, with the renames of the history and the text lines.
// The copy shares all but the edited chunk, so the review costs far less than a load (BM_Load, same run).

#include <benchmark/benchmark.h>

#include <string>

#include "common/SampleUsers.h"
#include "usersfile/Differences.h"
#include "usersfile/RecordEditor.h"

namespace editusr::bench {
namespace {

void BM_ReviewChanges(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CUserGroupList groups, savedGroups;
    CUserList users, savedUsers;
    FillSample(groups, users, count / 100, 100);
    groups.CopyTo(savedGroups);
    users.CopyTo(savedUsers);
    CEditHistory history;
    CRecordEditor editor(users, groups);
    editor.SetHistory(&history);
    history.MarkSaved();
    CUser values = users.GetUser(u"Utente" + DecimalText(count / 2));
    values.SetEmail(u"changed@plant.example");
    editor.CommitUser(values.Get(CUser::Name), values.Get(CUser::Password), values, LocalTime{2026, 12, 6, 9, 5, 3});

    size_t lines = 0;
    for (auto _ : state) {
        const CEditHistory::Renames renames = history.RenamesSinceSaved();
        const Differences groupDifferences = CompareGroups(savedGroups, groups, renames.groups);
        const Differences userDifferences = CompareUsers(savedUsers, users, renames.users);
        lines = DifferenceLines(groupDifferences, userDifferences).size();
        benchmark::DoNotOptimize(lines);
    }
    if (lines != 2) state.SkipWithError(("not one user with one field changed: " + std::to_string(lines)).c_str());
}
BENCHMARK(BM_ReviewChanges)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace editusr::bench
