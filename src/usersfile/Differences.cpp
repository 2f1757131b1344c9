/*
 * Compares two collections of users or of groups and puts the result into words. One template
 * serves both kinds: the collection reports the records that differ, these are sorted into added,
 * deleted and changed, and a second pass joins deleted and added records into renames where the
 * caller's pairs say so. The text functions work from the finished result alone and need neither
 * collection.
 */
#include "usersfile/Differences.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace editusr {

namespace {

// Groups have no group of their own and give an empty text. The branch is chosen at compile time,
// so the version for groups does not have to compile the read of a user field.
template <class Record>
std::u16string GroupOf(const Record& record) {
    if constexpr (std::is_same_v<Record, CUser>) {
        return std::u16string(record.Get(CUser::GroupName));
    } else {
        return {};
    }
}

// Two overloads under one name let PairRenames fetch a record by key without knowing which kind of
// collection it holds.
CUser Stored(const CUserList& users, std::u16string_view key) {
    return users.GetUser(key);
}

CUserGroup Stored(const CUserGroupList& groups, std::u16string_view key) {
    return groups.GetGroup(key);
}

// The fields other than the name that differ from one record to the other, in the record's order.
template <class Record>
std::vector<Differences::FieldChange> FieldChanges(const Record& from, const Record& to) {
    std::vector<Differences::FieldChange> changes;
    for (const auto& info : Record::Fields()) {
        // The name is the key the records were matched by, or the rename itself, and is told by
        // the entry rather than as a field.
        if (info.kind == FieldKind::Name) continue;
        const std::u16string_view a = from.Get(info.field), b = to.Get(info.field);
        if (a == b) continue;
        // Even a secret's old and new values are compared, but neither is copied into the result,
        // so text made from it cannot show them.
        if (info.kind == FieldKind::Secret)
            changes.push_back({std::u16string(info.name), {}, {}, true});
        else
            changes.push_back({std::u16string(info.name), std::u16string(a), std::u16string(b), false});
    }
    return changes;
}

// Turns the pairs that name a deleted and an added record into renamed records, in the order of the deleted.
template <class Collection>
void PairRenames(const Collection& a, const Collection& b, const RenamePairs& renames, Differences& differences) {
    // The maps' keys are views of the names inside the two lists, so the lists must stay unaltered
    // until the last look-up is done.
    std::unordered_map<std::u16string_view, size_t> deletedAt, addedAt;
    for (size_t i = 0; i < differences.deleted.size(); ++i) deletedAt.emplace(differences.deleted[i].name, i);
    for (size_t i = 0; i < differences.added.size(); ++i) addedAt.emplace(differences.added[i].name, i);
    std::vector<bool> deletedTaken(differences.deleted.size()), addedTaken(differences.added.size());
    std::vector<std::pair<size_t, Differences::Renamed>> renamed;
    // Earlier pairs win: with (A, B) and then (A, C), A is taken by the first pair, the second is
    // skipped and C stays an added record.
    for (const auto& [from, to] : renames) {
        const auto deleted = deletedAt.find(from);
        const auto added = addedAt.find(to);
        if (deleted == deletedAt.end() || added == addedAt.end()) continue;
        if (deletedTaken[deleted->second] || addedTaken[added->second]) continue;
        deletedTaken[deleted->second] = true;
        addedTaken[added->second] = true;
        // The entries hold just a name and a group, so both full records are fetched again to
        // compare their fields.
        const auto left = Stored(a, from);
        const auto right = Stored(b, to);
        // The position in the deleted list goes along as the sort key. Each position is taken at
        // most once, so there are no ties and the order does not depend on that of the pairs.
        renamed.emplace_back(deleted->second,
                             Differences::Renamed{from, to, GroupOf(right), FieldChanges(left, right)});
    }
    if (renamed.empty()) return;
    std::sort(renamed.begin(), renamed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [at, record] : renamed) differences.renamed.push_back(std::move(record));
    auto keep = [](std::vector<Differences::Entry>& entries, const std::vector<bool>& taken) {
        size_t kept = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            if (!taken[i]) entries[kept++] = std::move(entries[i]);
        entries.resize(kept);
    };
    keep(differences.deleted, deletedTaken);
    keep(differences.added, addedTaken);
}

// Record has to be named by the caller, as it cannot be deduced from the arguments; Collection
// can.
template <class Record, class Collection>
Differences Compare(const Collection& a, const Collection& b, const RenamePairs& renames, RecordKind kind) {
    Differences differences;
    differences.kind = kind;
    a.ForEachDifference(b, [&](const Record* left, const Record* right) {
        // A null pointer stands for the side that lacks the record: no right one means deleted, no
        // left one means added. With both present the group is taken from the right, the later
        // state.
        if (right == nullptr) {
            differences.deleted.push_back({std::u16string(left->Get(Record::Name)), GroupOf(*left)});
        } else if (left == nullptr) {
            differences.added.push_back({std::u16string(right->Get(Record::Name)), GroupOf(*right)});
        } else {
            Differences::Changed changed{std::u16string(left->Get(Record::Name)), GroupOf(*right),
                                         FieldChanges(*left, *right)};
            // A pair can be reported although no field compares different; such a record is no
            // change and is dropped.
            if (!changed.changes.empty()) differences.changed.push_back(std::move(changed));
        }
    });
    // Renames come last because a pair may join any deleted record with any added one, so both
    // lists must be complete.
    if (!renames.empty()) PairRenames(a, b, renames, differences);
    return differences;
}

// A secret's from and to are empty, so the flag has to be tested first; otherwise the line would
// read "" -> "" as if the values were known to be blank.
void AppendFieldLines(const std::vector<Differences::FieldChange>& changes, std::vector<std::u16string>& lines) {
    for (const auto& change : changes) {
        std::u16string line = u"    " + change.field + u": ";
        if (change.secret)
            line += u"changed";
        else
            line += u'"' + change.from + u"\" -> \"" + change.to + u'"';
        lines.push_back(std::move(line));
    }
}

}  // namespace

Differences CompareGroups(const CUserGroupList& a, const CUserGroupList& b, const RenamePairs& renames) {
    return Compare<CUserGroup>(a, b, renames, RecordKind::Group);
}

Differences CompareUsers(const CUserList& a, const CUserList& b, const RenamePairs& renames) {
    return Compare<CUser>(a, b, renames, RecordKind::User);
}

// Lines are added behind those already present, and the wording follows the kind stored in the
// differences. A default-made Differences counts as groups.
void AppendDifferenceLines(const Differences& differences, std::vector<std::u16string>& lines) {
    const bool users = differences.kind == RecordKind::User;
    const std::u16string kind = users ? u"user " : u"group ";
    // A user is named with its group: "Operators\Bob".
    auto label = [&](const std::u16string& name, const std::u16string& group) {
        return users ? group + u'\\' + name : name;
    };
    for (const auto& entry : differences.added) lines.push_back(u"added " + kind + label(entry.name, entry.group));
    for (const auto& entry : differences.deleted) lines.push_back(u"deleted " + kind + label(entry.name, entry.group));
    for (const auto& renamed : differences.renamed) {
        // The old name is shown under the group of the second side: Bob in group A who becomes
        // Robert in group B reads "renamed user B\Bob -> Robert".
        lines.push_back(u"renamed " + kind + label(renamed.from, renamed.group) + u" -> " + renamed.to);
        AppendFieldLines(renamed.changes, lines);
    }
    for (const auto& changed : differences.changed) {
        lines.push_back(u"changed " + kind + label(changed.name, changed.group));
        AppendFieldLines(changed.changes, lines);
    }
}

// Two results without differences give an empty list, with no heading or placeholder line.
std::vector<std::u16string> DifferenceLines(const Differences& groups, const Differences& users) {
    std::vector<std::u16string> lines;
    AppendDifferenceLines(groups, lines);
    AppendDifferenceLines(users, lines);
    return lines;
}

}  // namespace editusr
