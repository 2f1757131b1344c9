// Copying the user collection, as the editor does after every edit, against a deep copy of the same
// records in a plain map (every string copied).

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "common/SampleUsers.h"
#include "model/UserList.h"
#include "platform/Text.h"

namespace editusr {
namespace {

void FillUsers(CUserList& users, int count) {
    for (int i = 0; i < count; ++i) users.SetUser(bench::SampleUser(i));
}

void BM_CopyTo(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CUserList users;
    FillUsers(users, count);
    CUserList copy;
    for (auto _ : state) {
        users.CopyTo(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyTo)->Arg(1000)->Arg(100000);

// The editor's commit: replace one user in the application collection, then refresh the working copy.
void BM_CommitOneUserThenCopyTo(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CUserList users;
    FillUsers(users, count);
    CUserList working;
    users.CopyTo(working);
    CUser changed = bench::SampleUser(count / 2);
    for (auto _ : state) {
        changed.SetDescription(changed.GetDescription() == u"x" ? u"y" : u"x");
        users.SetUser(changed);
        users.CopyTo(working);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CommitOneUserThenCopyTo)->Arg(1000)->Arg(100000);

void BM_DeepCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::map<std::u16string, CUser> users;
    for (int i = 0; i < count; ++i) {
        CUser user = bench::SampleUser(i);
        users.emplace(user.GetName(), user);
    }
    for (auto _ : state) {
        std::map<std::u16string, CUser> copy = users;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeepCopy)->Arg(1000)->Arg(100000);

void BM_FillCollection(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CUserList users;
        FillUsers(users, count);
        benchmark::DoNotOptimize(users);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillCollection)->Arg(100000);

}  // namespace
}  // namespace editusr

BENCHMARK_MAIN();
