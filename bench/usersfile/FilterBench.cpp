// The search of the editor window and the changes of many users, at 100,000 users:
// - BM_FilterKeystroke: one keystroke, the whole list filtered for the new text (names, descriptions,
//   e-mails, groups ignoring case); its peer BM_FilterKeystrokeFoldEach folds every field with FoldCase
//   as it goes, the plain way. BM_FilterKeystrokeStatus adds the expired filter (each user's
//   TimePassword read), BM_FilterKeystrokeNotAscii searches for a text that is not ASCII.
// - BM_FilterKeystrokeDigests: the same keystrokes over the users' digests, made once beforehand (as the
//   editor window keeps them): no record read, no field folded.
// - BM_BulkUnlock: 10,000 selected users unlocked, one step of the history.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/SampleUsers.h"
#include "platform/Text.h"
#include "usersfile/BulkChange.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/UserFilter.h"

namespace editusr::bench {
namespace {

const LocalTime kNow{2026, 12, 16, 9, 5, 7};

// The sample users; every third with a password that expires.
void FillUsers(CUserList& users, int count) {
    for (int i = 0; i < count; ++i) {
        CUser user = SampleUser(i);
        if (i % 3 == 0) user.SetExpDaysPassw(u"30");
        users.SetUser(std::move(user));
    }
}

// The texts typed, one more letter each keystroke: "U", "Ut", ... "Utente1234", then again.
std::vector<std::u16string> Keystrokes(std::u16string_view typed) {
    std::vector<std::u16string> texts;
    for (size_t n = 1; n <= typed.size(); ++n) texts.emplace_back(typed.substr(0, n));
    return texts;
}

void Filter(benchmark::State& state, std::u16string_view typed, StatusFilter status) {
    CUserList users;
    FillUsers(users, static_cast<int>(state.range(0)));
    const std::vector<std::u16string> texts = Keystrokes(typed);
    size_t key = 0;
    size_t shown = 0;
    for (auto _ : state) {
        CUserQuery query;
        query.text = texts[key++ % texts.size()];
        query.status = status;
        query.now = kNow;
        shown = 0;
        ForEachMatch(users, query, [&](std::u16string_view, const CUser&) { ++shown; });
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterKeystroke(benchmark::State& state) {
    Filter(state, u"Utente1234", StatusFilter::All);
}
BENCHMARK(BM_FilterKeystroke)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterKeystrokeStatus(benchmark::State& state) {
    Filter(state, u"Utente1234", StatusFilter::Expired);
}
BENCHMARK(BM_FilterKeystrokeStatus)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterKeystrokeNotAscii(benchmark::State& state) {
    Filter(state, u"Straße", StatusFilter::All);
}
BENCHMARK(BM_FilterKeystrokeNotAscii)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: each field folded with FoldCase and searched, a new string per field and keystroke.
void BM_FilterKeystrokeFoldEach(benchmark::State& state) {
    CUserList users;
    FillUsers(users, static_cast<int>(state.range(0)));
    const std::vector<std::u16string> texts = Keystrokes(u"Utente1234");
    size_t key = 0;
    size_t shown = 0;
    for (auto _ : state) {
        const std::u16string folded = FoldCase(texts[key++ % texts.size()]);
        shown = 0;
        users.ForEach([&](std::u16string_view, const CUser& user) {
            for (CUser::Field field : {CUser::Name, CUser::Description, CUser::Email, CUser::GroupName})
                if (FoldCase(user.Get(field)).find(folded) != std::u16string::npos) {
                    ++shown;
                    return;
                }
        });
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_FilterKeystrokeFoldEach)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FilterKeystrokeDigests(benchmark::State& state) {
    CUserList users;
    FillUsers(users, static_cast<int>(state.range(0)));
    std::vector<CUserDigest> digests;
    users.ForEachFolded([&](std::u16string_view folded, std::u16string_view, const CUser& user) {
        digests.push_back(CUserMatcher::DigestOf(user, folded));
    });
    const std::vector<std::u16string> texts = Keystrokes(u"Utente1234");
    size_t key = 0;
    size_t shown = 0;
    for (auto _ : state) {
        CUserQuery query;
        query.text = texts[key++ % texts.size()];
        query.now = kNow;
        const CUserMatcher matcher(query);
        shown = 0;
        for (const CUserDigest& digest : digests) shown += matcher.Matches(digest) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_FilterKeystrokeDigests)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10,000 of the users (every tenth) locked, then unlocked at once; the undo between rounds is not timed.
void BM_BulkUnlock(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CUserList users;
    CUserGroupList groups;
    CEditHistory history;
    CRecordEditor editor(users, groups);
    for (int g = 0; g * 100 < count; ++g) groups.SetGroup(SampleGroup(g));
    FillUsers(users, count);
    editor.SetHistory(&history);
    editor.UsersOfGroup(u"");  // the index of members is built once, as after a load
    std::vector<std::u16string> selected;
    for (int i = 0; i < count; i += 10) selected.push_back(u"Utente" + DecimalText(i));
    ApplyBulkAction(editor, selected, BulkAction::Lock, {});
    const CUserRules rules{true, 4, 6};
    for (auto _ : state) {
        const CBulkResult result = ApplyBulkAction(editor, selected, BulkAction::Unlock, rules);
        benchmark::DoNotOptimize(result.changed.size());
        state.PauseTiming();
        if (result.changed.size() != selected.size()) state.SkipWithError("not every selected user was unlocked");
        editor.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkUnlock)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr::bench
BENCHMARK_MAIN();
