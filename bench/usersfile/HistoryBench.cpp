// Undo and redo of one edit (a field commit, a new user, a group delete with its 100 users) at 1,000 and
// 100,000 users: a step holds only the records it touched, so each costs about the same at either size.

#include <benchmark/benchmark.h>

#include "common/SampleUsers.h"
#include "usersfile/RecordEditor.h"

namespace editusr::bench {
namespace {

enum Edit { kCommitField, kNewUser, kGroupDelete };
const LocalTime kNow{2026, 12, 6, 9, 5, 3};

struct Fixture {
    CUserList users;
    CUserGroupList groups;
    CEditHistory history;
    CRecordEditor editor{users, groups};

    explicit Fixture(int count) {
        for (int g = 0; g * 100 < count; ++g) groups.SetGroup(SampleGroup(g));
        for (int i = 0; i < count; ++i) users.SetUser(SampleUser(i));
        editor.SetHistory(&history);
        editor.UsersOfGroup(u"");  // the users-by-group index is built once, as after a load
    }

    void Make(Edit edit, int round) {
        switch (edit) {
            case kCommitField: {
                CUser values = users.GetUser(u"Utente5");
                values.SetEmail(round % 2 ? u"a@plant.example" : u"b@plant.example");
                editor.CommitUser(u"Utente5", values.Get(CUser::Password), values, kNow);
                break;
            }
            case kNewUser:
                editor.AddNewUser(u"Gruppo3", kNow);
                break;
            case kGroupDelete:
                editor.DeleteGroup(u"Gruppo3");
                break;
        }
    }
};

// Times the undo of the edit (arg 0) at the size (arg 1), or with redo, its redo after an untimed undo.
template <bool redo>
void UndoOrRedo(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(1)));
    const Edit edit = static_cast<Edit>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Make(edit, ++round);
        if (redo) fixture.editor.Undo();
        state.ResumeTiming();
        benchmark::DoNotOptimize(redo ? fixture.editor.Redo() : fixture.editor.Undo());
    }
}

void BM_Undo(benchmark::State& state) {
    UndoOrRedo<false>(state);
}

void BM_Redo(benchmark::State& state) {
    UndoOrRedo<true>(state);
}

BENCHMARK(BM_Undo)
    ->ArgsProduct({{kCommitField, kNewUser, kGroupDelete}, {1000, 100000}})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redo)
    ->ArgsProduct({{kCommitField, kNewUser, kGroupDelete}, {1000, 100000}})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace editusr::bench

BENCHMARK_MAIN();
