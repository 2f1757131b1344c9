/*
 * Tests the user and group collections as sorted maps from a record's name to the record, copied
 * by value. Smaller tests fill a list with SetUser or SetGroup and read it back by key or by
 * walking a position through GetNext. The last two check bulk adding and the difference walk
 * against simple reference results on random data. Their seeds are fixed and the current count or
 * seed is traced, so a failure can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/Text.h"

namespace editusr {
namespace {

CUser MakeUser(const std::u16string& name, const std::u16string& description = u"") {
    CUser user;
    user.SetName(name);
    user.SetDescription(description);
    return user;
}

// Record can't be deduced from the argument, so callers name both types, as UserKeys does.
template <class Collection, class Record>
std::vector<std::u16string> Keys(const Collection& collection) {
    std::vector<std::u16string> keys;
    Record record;
    // GetNext returns the key of the entry at the position, fills the record and moves on. The
    // position turns false once the last entry is read, and starts out false for an empty
    // collection, so the loop then never runs.
    for (auto position = collection.GetStartPosition(); position;) keys.push_back(collection.GetNext(position, record));
    return keys;
}

std::vector<std::u16string> UserKeys(const CUserList& users) {
    return Keys<CUserList, CUser>(users);
}

TEST(Collections, KeysAreExactAndReplaceInPlace) {
    CUserList users;
    users.SetUser(MakeUser(u"Admin", u"first"));
    EXPECT_TRUE(users.Exists(u"Admin"));
    EXPECT_FALSE(users.Exists(u"admin"));

    // The same exact name replaces the stored record and the count stays 1, while the name in
    // another case below becomes a second entry.
    users.SetUser(MakeUser(u"Admin", u"second"));
    EXPECT_EQ(users.GetCount(), 1u);
    EXPECT_EQ(users.GetUser(u"Admin").GetDescription(), u"second");

    users.SetUser(MakeUser(u"admin"));
    EXPECT_EQ(users.GetCount(), 2u);

    // An unknown key gives a record with every field empty, not an error, so only Exists tells a
    // missing user from a blank one.
    CUser missing = users.GetUser(u"nobody");
    for (const auto& info : CUser::Fields()) EXPECT_TRUE(missing.Get(info.field).empty());

    // Deleting compares exactly too: ADMIN matches neither Admin nor admin, and an absent key is
    // ignored.
    users.DeleteKey(u"ADMIN");
    EXPECT_EQ(users.GetCount(), 2u);
    users.DeleteKey(u"admin");
    EXPECT_EQ(UserKeys(users), std::vector<std::u16string>{u"Admin"});

    users.SetUser(MakeUser(u""));
    EXPECT_TRUE(users.Exists(u"")) << "an empty name is a valid key";
    users.DeleteAll();
    EXPECT_EQ(users.GetCount(), 0u);
    EXPECT_FALSE(users.GetStartPosition());
}

// Ties go by code unit, so ALICE precedes alice because A (0x41) is below a (0x61). The order is
// not a dictionary's either: Ä lies above z in Unicode, so Älma comes after zed.
TEST(Collections, EnumerationIsAlphabeticalIgnoringCaseTiesByExactName) {
    CUserList users;
    for (const char16_t* name : {u"bob", u"Älma", u"alice", u"Bob", u"Charlie", u"ALICE", u"zed"})
        users.SetUser(MakeUser(name));
    EXPECT_EQ(UserKeys(users),
              (std::vector<std::u16string>{u"ALICE", u"alice", u"Bob", u"bob", u"Charlie", u"zed", u"Älma"}));
}

TEST(Collections, KeysIgnoringCaseFindEveryCaseFormAcrossChunks) {
    CUserList users;
    // 256 case forms of one name among other names, so that they fill more than one chunk.
    std::vector<std::u16string> forms;
    // Each bit turns one of the eight letters into a capital: bits = 5 sets bits 0 and 2 and gives
    // OpErator. The 256 values therefore give 256 different names.
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::u16string name = u"operator";
        for (unsigned i = 0; i < 8; ++i)
            if (bits & (1u << i)) name[i] = static_cast<char16_t>(name[i] - u'a' + u'A');
        forms.push_back(name);
        users.SetUser(MakeUser(name));
        // The n names sort just before the case forms and the operatos names just after them, so
        // the search must find both ends of the run and take in no neighbour.
        users.SetUser(MakeUser(u"n" + DecimalText(bits)));
        users.SetUser(MakeUser(u"operatos" + DecimalText(bits)));
    }
    // Both lists are sorted the same way before comparing, since forms was filled in bit order and
    // not in the collection's order.
    std::vector<std::u16string> found = users.KeysIgnoringCase(u"OpErAtOr");
    std::sort(found.begin(), found.end());
    std::sort(forms.begin(), forms.end());
    EXPECT_EQ(found, forms);
    // The whole name has to match, not a beginning of it: Operato finds nothing, and N12 finds n12
    // but not n120 to n129, which are also stored.
    EXPECT_EQ(users.KeysIgnoringCase(u"Operato"), std::vector<std::u16string>{});
    EXPECT_EQ(users.KeysIgnoringCase(u"N12"), std::vector<std::u16string>{u"n12"});
}

TEST(Collections, GetNextOnOneEntryLeavesNoPosition) {
    CUserGroupList groups;
    CUserGroup group;
    group.SetName(u"Operators");
    group.SetDefLevel(u"3");
    groups.SetGroup(group);

    auto position = groups.GetStartPosition();
    ASSERT_TRUE(position);
    CUserGroup read;
    EXPECT_EQ(groups.GetNext(position, read), u"Operators");
    EXPECT_EQ(read.GetDefLevel(), u"3");
    EXPECT_FALSE(position);
}

TEST(Collections, CopiesAreIndependent) {
    CUserList original;
    original.SetFileName(u"/plant/Plant.rtusers");
    for (const char16_t* name : {u"a", u"b", u"c"}) original.SetUser(MakeUser(name, u"orig"));

    CUserList copy;
    copy.SetUser(MakeUser(u"stale"));
    // The target's entries are replaced, not merged, so stale disappears, but its file name is
    // left alone.
    original.CopyTo(copy);
    EXPECT_EQ(UserKeys(copy), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_TRUE(copy.GetFileName().empty()) << "only entries are copied";

    copy.SetUser(MakeUser(u"b", u"changed"));
    copy.DeleteKey(u"a");
    copy.SetUser(MakeUser(u"d"));
    EXPECT_EQ(original.GetUser(u"b").GetDescription(), u"orig");
    EXPECT_EQ(UserKeys(original), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    // The other direction: a change to the original after copying must not show in the copy
    // either.
    original.SetUser(MakeUser(u"c", u"changed too"));
    EXPECT_TRUE(copy.GetUser(u"c").GetDescription() == u"orig");

    CUserList empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(copy.GetCount(), 0u);
    copy.CopyFrom(original);
    EXPECT_EQ(copy.GetUser(u"c").GetDescription(), u"changed too");

    original.CopyTo(original);
    EXPECT_EQ(original.GetCount(), 3u) << "copying onto itself loses nothing";
}

// A position keeps to the entries as they were when it was taken: b is still delivered after its
// deletion, and bb, added later, is not. A new walk sees the current entries. Code may therefore
// change a collection while walking it, but has to expect records that are already deleted.
TEST(Collections, APositionSurvivesChangesAndWalksTheOldEntries) {
    CUserList users;
    for (const char16_t* name : {u"a", u"b", u"c"}) users.SetUser(MakeUser(name));
    auto position = users.GetStartPosition();
    CUser user;
    EXPECT_EQ(users.GetNext(position, user), u"a");
    users.DeleteKey(u"b");
    users.SetUser(MakeUser(u"bb"));
    EXPECT_EQ(users.GetNext(position, user), u"b");
    EXPECT_EQ(users.GetNext(position, user), u"c");
    EXPECT_FALSE(position);
    EXPECT_EQ(UserKeys(users), (std::vector<std::u16string>{u"a", u"bb", u"c"}));
}

// Many records added at once end up as adding each in turn would leave them: the first record of a
// name wins, records already stored stay, names differing in case are two entries, and the order is
// the collection's own. Random names from a small set, so that repeats and case variants are common,
// in batches around the collection's chunk size, some long enough to share their first dozen units.
TEST(Collections, AddingManyAtOnceEqualsAddingEachInTurn) {
    std::mt19937 random(17);
    const auto randomName = [&] {
        // Long stems share their first dozen units, which alone do not order them.
        static const char16_t* const kStems[] = {u"anna",
                                                 u"Anna",
                                                 u"ANNA",
                                                 u"bob",
                                                 u"b\u00f6b",
                                                 u"B\u00d6B",
                                                 u"",
                                                 u"z",
                                                 u"abcdefghijkl",
                                                 u"Operatore_di_linea",
                                                 u"OPERATORE_DI_LINEA"};
        // 11 stems with 60 numbers give 660 names at most, so the batch of 2000 is certain to hold
        // repeats.
        return kStems[random() % std::size(kStems)] + DecimalText(random() % 60);
    };
    for (const size_t count : {0, 1, 2, 127, 128, 129, 300, 2000}) {
        SCOPED_TRACE(count);
        CUserList oneByOne, atOnce;
        // Both lists start with the same records, so that some batch names can meet one already
        // stored. The description tells afterwards which record was kept.
        for (int k = 0; k < 20; ++k) {
            const CUser stored = MakeUser(randomName(), u"stored");
            oneByOne.SetUser(stored);
            atOnce.SetUser(stored);
        }
        std::vector<CUser> batch;
        // The running number in the description tells apart records of one name, so the comparison
        // below notices if a later one wins.
        for (size_t k = 0; k < count; ++k) batch.push_back(MakeUser(randomName(), u"batch " + DecimalText(k)));
        // Each record is copied, because the same batch is moved into AddAbsent afterwards; this
        // loop has to come first.
        for (const CUser& user : batch) oneByOne.AddUser(CUser(user));
        atOnce.AddAbsent(std::move(batch));

        // Vectors rather than maps, so that a wrong order counts as a difference too.
        std::vector<std::pair<std::u16string, std::u16string>> expected, got;
        oneByOne.ForEach(
            [&](std::u16string_view key, const CUser& u) { expected.emplace_back(key, u.GetDescription()); });
        atOnce.ForEach([&](std::u16string_view key, const CUser& u) { got.emplace_back(key, u.GetDescription()); });
        EXPECT_EQ(got, expected);
        EXPECT_EQ(atOnce.GetCount(), expected.size());
        // ForEach only walks the entries, while Exists searches by key. A chunk built wrongly
        // could pass the walk and still hide a key from the search.
        for (const auto& [key, description] : expected) ASSERT_TRUE(atOnce.Exists(key)) << Utf16ToUtf8(key);
    }
}

// The walk over the differences of two collections, against a plain comparison of their contents: an
// edited copy shares most entries and chunks with its original, and the walk must pass over just those.
// The edits change fields, put back a record equal to the stored one (a new entry, the same values),
// delete runs of records long enough to empty chunks and add runs in one place long enough to split one.
TEST(Collections, DifferencesOfACopyAreTheRecordsEditedSince) {
    using Contents = std::map<std::u16string, std::u16string>;  // key -> description; keys sort as enumerated
    const auto contents = [](const CUserList& users) {
        Contents all;
        users.ForEach(
            [&](std::u16string_view key, const CUser& user) { all[std::u16string(key)] = user.GetDescription(); });
        return all;
    };
    using Difference = std::pair<std::optional<std::u16string>, std::optional<std::u16string>>;
    const auto walk = [](const CUserList& a, const CUserList& b) {
        std::vector<std::pair<std::u16string, Difference>> found;
        // The side that lacks the record is passed as null, and at least one side is always set,
        // which the choice of either relies on.
        a.ForEachDifference(b, [&](const CUser* mine, const CUser* theirs) {
            const CUser& either = mine != nullptr ? *mine : *theirs;
            found.push_back({either.GetName(),
                             {mine ? std::optional(mine->GetDescription()) : std::nullopt,
                              theirs ? std::optional(theirs->GetDescription()) : std::nullopt}});
        });
        return found;
    };
    // Joins both contents by key, leaving nullopt on the side without it. A key only in a with
    // description d becomes {d, nullopt}; equal pairs are dropped.
    const auto expected = [](const Contents& a, const Contents& b) {
        std::map<std::u16string, Difference> all;
        for (const auto& [key, description] : a) all[key].first = description;
        for (const auto& [key, description] : b) all[key].second = description;
        std::vector<std::pair<std::u16string, Difference>> differing;
        for (const auto& [key, difference] : all)
            if (difference.first != difference.second) differing.emplace_back(key, difference);
        return differing;
    };
    // Pads to four digits, so key(7) is u0007 and the names sort in number order: a run of numbers
    // is a run of neighbouring entries. n must not exceed 9999, or the unsigned subtraction wraps
    // round.
    const auto key = [](int n) {
        std::u16string digits = DecimalText(n);
        return u"u" + std::u16string(4 - digits.size(), u'0') + digits;
    };

    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        CUserList original;
        for (int n = 0; n < 1000; ++n) original.SetUser(MakeUser(key(n), u"d"));
        CUserList copy;
        original.CopyTo(copy);
        EXPECT_TRUE(walk(original, copy).empty());
        // Edit the copy, and now and then the original too.
        const int edits = static_cast<int>(random() % 6);
        for (int edit = 0; edit < edits; ++edit) {
            // About one edit in four goes to the original, so records can be missing or changed on
            // either side.
            CUserList& edited = random() % 4 == 0 ? original : copy;
            const int at = static_cast<int>(random() % 1000);
            switch (random() % 4) {
                case 0:
                    edited.SetUser(MakeUser(key(at), u"changed " + DecimalText(edit)));
                    break;
                case 1:  // a new entry equal to the one it replaces
                    // The new entry is a different object with equal values, so the walk must
                    // compare contents and not just identity. The Exists test is needed because an
                    // earlier edit may have deleted the key, and GetUser would then return a blank
                    // record for SetUser to store.
                    if (edited.Exists(key(at))) edited.SetUser(edited.GetUser(key(at)));
                    break;
                case 2: {
                    // Stops at 1000, as the last key made above is key(999). Keys that an earlier
                    // edit deleted are simply passed over.
                    const int end = std::min(1000, at + static_cast<int>(random() % 300));
                    for (int n = at; n < end; ++n) edited.DeleteKey(key(n));
                    break;
                }
                default: {
                    const int count = static_cast<int>(random() % 300);
                    // The suffix puts the new names directly after their base: u0500+0 sorts
                    // between u0500 and u0501. Up to 299 records thus land in one spot.
                    for (int n = 0; n < count; ++n) edited.SetUser(MakeUser(key(at) + u"+" + DecimalText(n), u"added"));
                    break;
                }
            }
        }
        const Contents a = contents(original), b = contents(copy);
        EXPECT_EQ(walk(original, copy), expected(a, b));
        // Walking from the other side must give the same keys with each pair swapped.
        EXPECT_EQ(walk(copy, original), expected(b, a));
        // The same for collections that share nothing.
        CUserList rebuilt;
        // Adding record by record builds entries of its own, so the walk can't skip shared ones
        // here. It must still find the same differences from the original and none from the copy.
        copy.ForEach([&](std::u16string_view, const CUser& user) { rebuilt.SetUser(CUser(user)); });
        EXPECT_EQ(walk(original, rebuilt), expected(a, b));
        EXPECT_TRUE(walk(copy, rebuilt).empty());
    }
}

}  // namespace
}  // namespace editusr
