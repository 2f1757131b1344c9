/*
 * Passes reports from the parsing thread to a reader in batches. Report collects them in m_batch
 * without locking; Flush appends them to m_pending under m_mutex and wakes the reader, whose Take
 * swaps the whole list out. Finish flushes before it sets m_over, so the last partial batch still
 * reaches the reader.
 */
#include "xml/XmlParseWatch.h"

#include <algorithm>
#include <stdexcept>

namespace editusr {

namespace {

// A batch is handed over once it holds this many reports or the parse has moved on this far.
constexpr size_t kBatchReports = 256;
constexpr uint32_t kBatchText = 1u << 15;

}  // namespace

CXmlParseWatch::CXmlParseWatch(size_t depth) : m_depth(depth) {
    if (depth == 0 || depth > kMaxDepth) throw std::invalid_argument("watch depth out of range");
}

bool CXmlParseWatch::Take(std::vector<Ended>& ended, bool wait) {
    ended.clear();
    std::unique_lock lock(m_mutex);
    if (wait) m_changed.wait(lock, [&] { return !m_pending.empty() || m_over; });
    ended.swap(m_pending);
    // A call that takes the last reports still returns true; false comes from a call that finds
    // nothing after the end.
    return !ended.empty() || !m_over;
}

bool CXmlParseWatch::ParsedWellFormed() {
    std::lock_guard lock(m_mutex);
    return m_over && m_wellFormed;
}

void CXmlParseWatch::Report(const Ended& ended, uint32_t position) {
    m_batch.push_back(ended);
    if (m_batch.size() >= kBatchReports || position - m_flushedAt >= kBatchText) {
        m_flushedAt = position;
        Flush();
    }
}

void CXmlParseWatch::Flush() {
    if (m_batch.empty()) return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_over) m_pending.insert(m_pending.end(), m_batch.begin(), m_batch.end());
    }
    m_batch.clear();
    m_changed.notify_all();
}

void CXmlParseWatch::Finish(bool wellFormed) {
    Flush();
    {
        std::lock_guard lock(m_mutex);
        // The first call decides the result, so a later Abandon cannot overwrite it.
        if (m_over) return;
        m_over = true;
        m_wellFormed = wellFormed;
    }
    m_changed.notify_all();
}

}  // namespace editusr
