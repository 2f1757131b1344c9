#pragma once
// Name-keyed records with copy-on-write sharing, the storage of the user and group collections.
//
// Keys are compared exactly; enumeration runs in alphabetical order ignoring case (case folding),
// ties by the exact key, and stays the same while the map is unchanged.
//
// The sorted entries are kept in chunks of at most kChunkSize. Entries are immutable and shared, and
// so are chunks: copying a map copies one pointer per chunk, and a change copies only the chunk it
// touches (pointers to entries, never the records). So the editor's copy after every edit costs
// O(n / kChunkSize), and the edit itself O(log n + kChunkSize).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Text.h"

namespace editusr {

template <class Record>
class CRecordMap {
    struct Entry {
        std::u16string folded;
        Record record;
        std::u16string_view key() const { return record.Get(Record::Name); }
    };
    using EntryPtr = std::shared_ptr<const Entry>;
    using Chunk = std::vector<EntryPtr>;  // sorted, never empty
    using ChunkPtr = std::shared_ptr<Chunk>;
    using Chunks = std::vector<ChunkPtr>;
    static constexpr size_t kChunkSize = 128;

    struct KeyView {
        std::u16string_view folded;
        std::u16string_view key;
    };
    // Code-unit order, skipping equal runs four units at a time (keys tend to share long prefixes).
    static int CompareUnits(std::u16string_view a, std::u16string_view b) {
        const size_t n = std::min(a.size(), b.size());
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            if (x != y) break;
        }
        for (; i < n; ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    static int Compare(const KeyView& a, const KeyView& b) {
        int c = CompareUnits(a.folded, b.folded);
        return c != 0 ? c : CompareUnits(a.key, b.key);
    }
    static int Compare(const Entry& entry, const KeyView& key) {
        return Compare(KeyView{entry.folded, entry.key()}, key);
    }
    static bool EntryLess(const EntryPtr& entry, const KeyView& key) { return Compare(*entry, key) < 0; }
    static KeyView KeyOf(const Entry& entry) { return KeyView{entry.folded, entry.key()}; }

    // The first 12 units of a folded key, four to an integer, the first unit highest and missing units
    // zero: heads that differ order their keys as the whole keys do; equal heads leave it open.
    // (Compared field by field: std::array's compares call memcmp.)
    struct KeyHead {
        uint64_t units[3] = {};
        bool operator==(const KeyHead& o) const {
            return units[0] == o.units[0] && units[1] == o.units[1] && units[2] == o.units[2];
        }
        bool operator<(const KeyHead& o) const {
            if (units[0] != o.units[0]) return units[0] < o.units[0];
            if (units[1] != o.units[1]) return units[1] < o.units[1];
            return units[2] < o.units[2];
        }
    };
    static KeyHead HeadOf(std::u16string_view folded) {
        KeyHead head;
        const size_t n = std::min<size_t>(folded.size(), 12);
        for (size_t i = 0; i < n; ++i) head.units[i / 4] |= uint64_t(folded[i]) << (48 - 16 * (i % 4));
        return head;
    }

public:
    // A place in an enumeration. It keeps the chunks it walks alive, so it stays valid whatever
    // happens to the map afterwards; it then walks the entries as they were.
    class Position {
    public:
        Position() = default;
        explicit operator bool() const { return m_chunks != nullptr; }

    private:
        friend class CRecordMap;
        std::shared_ptr<const Chunks> m_chunks;
        size_t m_chunk = 0;
        size_t m_entry = 0;
    };

    size_t Count() const { return m_count; }

    bool Exists(std::u16string_view key) const { return Find(key) != nullptr; }

    // The record stored under exactly this key, or null.
    const Record* Find(std::u16string_view key) const {
        std::u16string folded = FoldCase(key);
        KeyView view{folded, key};
        size_t c = ChunkFor(view);
        if (c == m_chunks.size()) return nullptr;
        const Chunk& chunk = *m_chunks[c];
        auto it = std::lower_bound(chunk.begin(), chunk.end(), view, EntryLess);
        return it != chunk.end() && Compare(**it, view) == 0 ? &(*it)->record : nullptr;
    }

    // Whether a record is stored under a key equal to this one ignoring case: the folded keys sort
    // together, so one search finds the first of them.
    bool ExistsIgnoringCase(std::u16string_view key) const {
        std::u16string folded = FoldCase(key);
        KeyView view{folded, std::u16string_view()};
        size_t c = ChunkFor(view);
        if (c == m_chunks.size()) return false;
        const Chunk& chunk = *m_chunks[c];
        auto it = std::lower_bound(chunk.begin(), chunk.end(), view, EntryLess);
        return it != chunk.end() && (*it)->folded == folded;
    }

    // The keys equal to this one ignoring case, in enumeration order: one search finds the first, and
    // the others follow it.
    std::vector<std::u16string> KeysIgnoringCase(std::u16string_view key) const {
        std::vector<std::u16string> keys;
        std::u16string folded = FoldCase(key);
        KeyView view{folded, std::u16string_view()};
        for (size_t c = ChunkFor(view); c < m_chunks.size(); ++c) {
            const Chunk& chunk = *m_chunks[c];
            for (auto it = std::lower_bound(chunk.begin(), chunk.end(), view, EntryLess); it != chunk.end(); ++it) {
                if ((*it)->folded != folded) return keys;
                keys.emplace_back((*it)->key());
            }
        }
        return keys;
    }

    // Stores the record under its Name, replacing a record stored under that key.
    void Set(Record record) { Store(std::move(record), /*replace=*/true); }

    // Stores the record only when no record is stored under exactly its Name; true when it did.
    bool Add(Record record) { return Store(std::move(record), /*replace=*/false); }

    // Adds every entry of other whose key is not stored here yet, sharing its records: one pass
    // over both maps.
    void AddAbsent(const CRecordMap& other) {
        if (other.m_count == 0 || &other == this) return;
        if (m_count == 0) {
            *this = other;
            return;
        }
        Chunks merged;
        merged.reserve((m_count + other.m_count) / kChunkSize + 1);
        auto current = std::make_shared<Chunk>();
        size_t count = 0;
        auto append = [&](const EntryPtr& entry) {
            current->push_back(entry);
            ++count;
            if (current->size() == kChunkSize) {
                merged.push_back(std::move(current));
                current = std::make_shared<Chunk>();
            }
        };
        Cursor mine(m_chunks), theirs(other.m_chunks);
        while (!mine.AtEnd() && !theirs.AtEnd()) {
            const Entry& a = *mine.Get();
            const int c = Compare(a, KeyView{theirs.Get()->folded, theirs.Get()->key()});
            if (c <= 0) append(mine.Take());
            if (c >= 0) {
                if (c > 0) append(theirs.Get());
                theirs.Take();
            }
        }
        while (!mine.AtEnd()) append(mine.Take());
        while (!theirs.AtEnd()) append(theirs.Take());
        if (!current->empty()) merged.push_back(std::move(current));
        m_chunks = std::move(merged);
        m_count = count;
    }

    // Records gathered to be added at once by AddAbsent. Each is made into its entry as it comes, while
    // it is still in the cache, with the first units of its folded key packed into integers beside it,
    // so that most compares of the sort and of a merge are compares of integers, with no step to the
    // key's text.
    class Batch {
    public:
        // Of records with one key the one of the lowest rank wins; ranks must differ.
        void Add(Record&& record, uint64_t rank) {
            std::u16string folded = FoldCase(record.Get(Record::Name));
            const KeyHead head = HeadOf(folded);
            m_items.push_back({head, rank, std::make_shared<const Entry>(Entry{std::move(folded), std::move(record)})});
            m_sorted = false;
        }
        // Sorts the records by key, then rank. Threads may sort batches of their own side by side
        // before they are merged.
        void Sort() {
            if (!m_sorted) std::sort(m_items.begin(), m_items.end(), Less);
            m_sorted = true;
        }
        // Takes in the records of other, sorted as they are (threads may have sorted them side by side);
        // AddAbsent merges them with these as it stores them.
        void Merge(Batch&& other) {
            other.Sort();
            m_runs.push_back(std::move(other.m_items));
            for (std::vector<Item>& run : other.m_runs) m_runs.push_back(std::move(run));
            other.m_items.clear();
            other.m_runs.clear();
        }

    private:
        friend class CRecordMap;
        struct Item {
            KeyHead head;
            uint64_t rank;
            EntryPtr entry;
        };
        static bool Less(const Item& a, const Item& b) {
            if (!(a.head == b.head)) return a.head < b.head;
            const int c = Compare(*a.entry, KeyOf(*b.entry));
            return c != 0 ? c < 0 : a.rank < b.rank;
        }
        std::vector<Item> m_items;
        bool m_sorted = true;
        std::vector<std::vector<Item>> m_runs;  // sorted, taken in by Merge
    };

    // Adds the batch's records whose key is not stored here yet: what Add of each in turn, by rank,
    // does, with one sort of them all in place of a search and an insert each.
    void AddAbsent(Batch&& batch) {
        using Item = typename Batch::Item;
        batch.Sort();
        std::vector<std::span<Item>> runs{std::span<Item>(batch.m_items)};
        for (std::vector<Item>& run : batch.m_runs) runs.emplace_back(run);
        CRecordMap sorted;
        KeyHead last;
        for (;;) {
            // The least of the runs' first records: the runs are few, most often two.
            std::span<Item>* least = nullptr;
            for (std::span<Item>& run : runs)
                if (!run.empty() && (least == nullptr || Batch::Less(run.front(), least->front()))) least = &run;
            if (least == nullptr) break;
            Item& item = least->front();
            *least = least->subspan(1);
            if (sorted.m_count > 0 && last == item.head &&
                Compare(*sorted.m_chunks.back()->back(), KeyOf(*item.entry)) == 0)
                continue;  // a record of higher rank of the key just stored
            last = item.head;
            if (sorted.m_chunks.empty() || sorted.m_chunks.back()->size() == kChunkSize) {
                sorted.m_chunks.push_back(std::make_shared<Chunk>());
                sorted.m_chunks.back()->reserve(kChunkSize);
            }
            sorted.m_chunks.back()->push_back(std::move(item.entry));
            ++sorted.m_count;
        }
        batch.m_items.clear();
        batch.m_runs.clear();
        AddAbsent(sorted);
    }

    // The same for records in order: of records with one key the first wins.
    void AddAbsent(std::vector<Record>&& records) {
        Batch batch;
        batch.m_items.reserve(records.size());
        for (size_t k = 0; k < records.size(); ++k) batch.Add(std::move(records[k]), k);
        records.clear();
        AddAbsent(std::move(batch));
    }

    void Delete(std::u16string_view key) {
        std::u16string folded = FoldCase(key);
        KeyView view{folded, key};
        size_t c = ChunkFor(view);
        if (c == m_chunks.size()) return;
        const Chunk& shared = *m_chunks[c];
        auto found = std::lower_bound(shared.begin(), shared.end(), view, EntryLess);
        if (found == shared.end() || Compare(**found, view) != 0) return;
        size_t index = static_cast<size_t>(found - shared.begin());
        Chunk& chunk = Writable(c);
        chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(index));
        --m_count;
        if (chunk.empty()) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
    }

    void Clear() {
        m_chunks.clear();
        m_count = 0;
    }

    Position Start() const {
        Position position;
        if (m_count > 0) position.m_chunks = std::make_shared<const Chunks>(m_chunks);
        return position;
    }

    // The key at the position, with a copy of its record; the position moves on, and is empty after
    // the last entry.
    std::u16string Next(Position& position, Record& record) const {
        if (!position) return {};
        const Chunks& chunks = *position.m_chunks;
        EntryPtr entry = (*chunks[position.m_chunk])[position.m_entry];
        if (++position.m_entry == chunks[position.m_chunk]->size()) {
            position.m_entry = 0;
            if (++position.m_chunk == chunks.size()) position = Position();
        }
        record = entry->record;
        return std::u16string(entry->key());
    }

    // Calls visit(key, record) for every entry in enumeration order.
    template <class Visitor>
    void ForEach(Visitor&& visit) const {
        for (const ChunkPtr& chunk : m_chunks)
            for (const EntryPtr& entry : *chunk) visit(entry->key(), entry->record);
    }

    // The same with the case-folded key the order is made of: visit(folded, key, record).
    template <class Visitor>
    void ForEachFolded(Visitor&& visit) const {
        for (const ChunkPtr& chunk : m_chunks)
            for (const EntryPtr& entry : *chunk) visit(entry->folded, entry->key(), entry->record);
    }

    // Walks this map and other side by side in enumeration order and calls visit(mine, theirs) for each key
    // whose records differ: both records when both maps hold the key, null for the map that lacks it.
    // Entries the maps share are passed over unread, and so are whole chunks they share: a copy and the
    // map it came from share all but the chunks changed since, so comparing them costs O(n / kChunkSize)
    // plus the changed chunks. Records of one key in distinct entries are compared by value.
    template <class Visitor>
    void ForEachDifference(const CRecordMap& other, Visitor&& visit) const {
        Cursor mine(m_chunks), theirs(other.m_chunks);
        while (!mine.AtEnd() && !theirs.AtEnd()) {
            // A chunk both maps hold is met by both walks at its start at once: keys before it come first.
            if (mine.AtChunkStart() && theirs.AtChunkStart() && mine.CurrentChunk() == theirs.CurrentChunk()) {
                mine.SkipChunk();
                theirs.SkipChunk();
                continue;
            }
            const Entry& a = *mine.Get();
            const Entry& b = *theirs.Get();
            if (&a == &b) {
                mine.Take();
                theirs.Take();
                continue;
            }
            const int c = Compare(a, KeyOf(b));
            if (c < 0) {
                visit(&a.record, static_cast<const Record*>(nullptr));
                mine.Take();
            } else if (c > 0) {
                visit(static_cast<const Record*>(nullptr), &b.record);
                theirs.Take();
            } else {
                if (!(a.record == b.record)) visit(&a.record, &b.record);
                mine.Take();
                theirs.Take();
            }
        }
        for (; !mine.AtEnd(); mine.Take()) visit(&mine.Get()->record, static_cast<const Record*>(nullptr));
        for (; !theirs.AtEnd(); theirs.Take()) visit(static_cast<const Record*>(nullptr), &theirs.Get()->record);
    }

private:
    bool Store(Record record, bool replace) {
        const std::u16string_view key = record.Get(Record::Name);
        std::u16string folded = FoldCase(key);
        const KeyView view{folded, key};  // views the two strings that make() moves: unused after it
        auto make = [&] { return std::make_shared<const Entry>(Entry{std::move(folded), std::move(record)}); };
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_shared<Chunk>(Chunk{make()}));
            m_count = 1;
            return true;
        }
        size_t c = std::min(ChunkFor(view), m_chunks.size() - 1);  // past the last key: append to the last chunk
        const Chunk& shared = *m_chunks[c];
        auto found = std::lower_bound(shared.begin(), shared.end(), view, EntryLess);
        const bool exists = found != shared.end() && Compare(**found, view) == 0;
        if (exists && !replace) return false;
        const auto at = found - shared.begin();
        Chunk& chunk = Writable(c);
        if (exists) {
            chunk[static_cast<size_t>(at)] = make();
            return true;
        }
        chunk.insert(chunk.begin() + at, make());
        ++m_count;
        if (chunk.size() > 2 * kChunkSize) {
            auto upper = std::make_shared<Chunk>(chunk.begin() + kChunkSize, chunk.end());
            chunk.resize(kChunkSize);
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
        }
        return true;
    }

    // Walks the entries of a map in order.
    class Cursor {
    public:
        explicit Cursor(const Chunks& chunks) : m_chunks(chunks) {}
        bool AtEnd() const { return m_chunk == m_chunks.size(); }
        const EntryPtr& Get() const { return (*m_chunks[m_chunk])[m_entry]; }
        bool AtChunkStart() const { return m_entry == 0; }
        const Chunk* CurrentChunk() const { return m_chunks[m_chunk].get(); }
        void SkipChunk() {
            m_entry = 0;
            ++m_chunk;
        }
        const EntryPtr& Take() {
            const EntryPtr& entry = Get();
            if (++m_entry == m_chunks[m_chunk]->size()) {
                m_entry = 0;
                ++m_chunk;
            }
            return entry;
        }

    private:
        const Chunks& m_chunks;
        size_t m_chunk = 0;
        size_t m_entry = 0;
    };

    // The first chunk whose last key is not below the key, or the number of chunks.
    size_t ChunkFor(const KeyView& key) const {
        auto it = std::lower_bound(m_chunks.begin(), m_chunks.end(), key,
                                   [](const ChunkPtr& chunk, const KeyView& k) { return EntryLess(chunk->back(), k); });
        return static_cast<size_t>(it - m_chunks.begin());
    }

    // The chunk, copied first when another map or a position shares it.
    Chunk& Writable(size_t c) {
        if (m_chunks[c].use_count() > 1) m_chunks[c] = std::make_shared<Chunk>(*m_chunks[c]);
        return *m_chunks[c];
    }

    Chunks m_chunks;
    size_t m_count = 0;
};

}  // namespace editusr
