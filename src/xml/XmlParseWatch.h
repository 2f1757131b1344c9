#pragma once
// Lets another thread read a document while it is still being parsed.
//
// A watched parse reports each element that ends while exactly `depth` elements are open around it
// (an empty-element tag ends where it starts), in document order, together with those open elements.
// Once an element is reported, its record and the records of everything inside it are final: a
// reader may navigate into it and read names, texts and attributes through the CXmlDoc calls that
// take an element index. The reported element's links to its parent and siblings are not final until
// the parse is over, and neither is anything outside it, so a reader must leave them alone until then.
//
// Reports go out in batches, so that a document of many small elements costs few wake-ups. Once the
// parse has met an error it reports nothing more: the document will not be used.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace editusr {

class CXmlParseWatch {
public:
    static constexpr size_t kMaxDepth = 4;
    struct Ended {
        uint32_t element;
        std::array<uint32_t, kMaxDepth> outer;  // the elements open around it, outermost first
    };

    // depth: 1 to kMaxDepth.
    explicit CXmlParseWatch(size_t depth);

    // Moves the reports not taken yet into `ended` (emptied first). With `wait`, waits for reports
    // when there are none and the parse is not over. False when the parse is over and every report
    // has been taken.
    bool Take(std::vector<Ended>& ended, bool wait);
    // Ends the watch as a parse that failed, unless the parse has ended it already; for a parse that
    // never ran or was cut short. A reader waiting in Take then returns.
    void Abandon() { Finish(false); }
    // Valid once Take has returned false: whether the watched parse ended well-formed.
    bool ParsedWellFormed();

private:
    friend class CXmlDoc;
    // The parse's side.
    size_t Depth() const { return m_depth; }
    void Report(const Ended& ended, uint32_t position);
    void Finish(bool wellFormed);
    void Flush();

    const size_t m_depth;
    std::vector<Ended> m_batch;  // reports of the parse not handed over yet
    uint32_t m_flushedAt = 0;    // text position of the last hand-over

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Ended> m_pending;  // handed over, not taken
    bool m_over = false;
    bool m_wellFormed = false;
};

}  // namespace editusr
