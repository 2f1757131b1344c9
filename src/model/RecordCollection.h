#pragma once
// The operations the user and the group collection share: a name-keyed map of records with one
// lock, held by each locked operation for its whole duration (never two collections at once).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RecordMap.h"

namespace editusr {

template <class Record>
class CRecordCollection {
public:
    using Position = typename CRecordMap<Record>::Position;
    using Batch = typename CRecordMap<Record>::Batch;

    CRecordCollection() = default;
    CRecordCollection(const CRecordCollection&) = delete;
    CRecordCollection& operator=(const CRecordCollection&) = delete;

    size_t GetCount() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records.Count();
    }

    bool Exists(std::u16string_view name) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records.Exists(name);
    }

    bool ExistsIgnoringCase(std::u16string_view name) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records.ExistsIgnoringCase(name);
    }

    // A copy of the record stored under exactly this name, found once; none if there is none.
    std::optional<Record> Lookup(std::u16string_view name) const {
        std::lock_guard<std::mutex> lock(m_lock);
        const Record* record = m_records.Find(name);
        return record != nullptr ? std::optional<Record>(*record) : std::nullopt;
    }

    std::vector<std::u16string> KeysIgnoringCase(std::u16string_view name) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records.KeysIgnoringCase(name);
    }

    // Counts the changes of the collection: an index kept beside it knows by this whether it is still
    // up to date.
    uint64_t Version() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_version;
    }

    void DeleteKey(std::u16string_view name) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.Delete(name);
        ++m_version;
    }

    void DeleteAll() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.Clear();
        ++m_version;
    }

    // Empty when the collection is empty.
    Position GetStartPosition() const { return m_records.Start(); }

    // The key at the position and a copy of its record; moves the position on.
    std::u16string GetNext(Position& position, Record& record) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records.Next(position, record);
    }

    // Empties other, then stores every entry of this collection into it under its key. The records
    // are shared, not copied, until one side changes.
    void CopyTo(CRecordCollection& other) const {
        if (&other == this) return;
        other.m_records.Clear();
        std::lock_guard<std::mutex> lock(m_lock);
        other.m_records = m_records;
        ++other.m_version;
    }

    // Empties this collection, then stores every entry of other into it under its key.
    void CopyFrom(const CRecordCollection& other) {
        if (&other == this) return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_records = other.m_records;
        ++m_version;
    }

    // Stores every entry of other whose key is not stored in this collection yet; the records are
    // shared, not copied, until one side changes.
    void AddAbsent(const CRecordCollection& other) {
        if (&other == this) return;
        CRecordMap<Record> records;
        {
            std::lock_guard<std::mutex> lock(other.m_lock);
            records = other.m_records;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.AddAbsent(records);
        ++m_version;
    }

    // Stores the records whose Name is not stored yet, the first of records with one Name winning:
    // as StoreIfAbsent of each in turn, with one sort of them all.
    void AddAbsent(std::vector<Record>&& records) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.AddAbsent(std::move(records));
        ++m_version;
    }
    // The same for records gathered in a batch, the lowest rank winning.
    void AddAbsent(Batch&& batch) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.AddAbsent(std::move(batch));
        ++m_version;
    }

    // Calls visit(key, record) for every entry in enumeration order, under the lock; visit must not
    // call back into this collection.
    template <class Visitor>
    void ForEach(Visitor&& visit) const {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.ForEach(visit);
    }

    // The same with the case-folded key the enumeration order is made of: visit(folded, key, record).
    template <class Visitor>
    void ForEachFolded(Visitor&& visit) const {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.ForEachFolded(visit);
    }

    // Calls visit(mine, theirs) for every key whose records differ between this collection and other, in
    // enumeration order: both records when both hold the key, null for the one that lacks it. What the two
    // share since one was copied from the other is passed over (CRecordMap::ForEachDifference). Each map is
    // taken under its own lock in turn and walked under neither, so visit may call into either collection.
    template <class Visitor>
    void ForEachDifference(const CRecordCollection& other, Visitor&& visit) const {
        CRecordMap<Record> mine, theirs;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            mine = m_records;
        }
        {
            std::lock_guard<std::mutex> lock(other.m_lock);
            theirs = other.m_records;
        }
        mine.ForEachDifference(theirs, visit);
    }

protected:
    void Store(Record record) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.Set(std::move(record));
        ++m_version;
    }

    bool StoreIfAbsent(Record record) {
        std::lock_guard<std::mutex> lock(m_lock);
        const bool added = m_records.Add(std::move(record));
        if (added) ++m_version;
        return added;
    }

    const Record* Find(std::u16string_view name) const { return m_records.Find(name); }

private:
    mutable std::mutex m_lock;
    CRecordMap<Record> m_records;
    uint64_t m_version = 0;
};

}  // namespace editusr
