/*
 * Keeps one format number for every position of a text as a list of runs, each a length and a
 * format; a position is found by adding lengths from the front. Replace and Change clamp their
 * range, cut the runs at its ends with SplitAt, alter the whole runs between and let Tidy merge
 * equal neighbours. The lengths add up to m_length, so Replace has to mirror each edit of the
 * text.
 */
#include "platform/window/FormatRuns.h"

#include <algorithm>

namespace platform {

void FormatRuns::Reset(int length, int format) {
    m_runs.clear();
    m_length = std::max(0, length);
    if (m_length > 0) {
        m_runs.push_back(Run{m_length, format});
    }
}

// A negative index counts as 0; one at or past the end gets m_endFormat.
int FormatRuns::FormatAt(int index) const {
    if (index < 0) {
        index = 0;
    }
    int start = 0;
    for (const Run& run : m_runs) {
        if (index < start + run.length) {
            return run.format;
        }
        start += run.length;
    }
    return m_endFormat;
}

// Makes a run begin at the position and returns its index: 5:1 cut at 2 becomes 2:1 3:1 and gives
// 1. At the end it returns the run count.
std::size_t FormatRuns::SplitAt(int at) {
    int start = 0;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        if (at == start) {
            return i;
        }
        const int length = m_runs[i].length;
        if (at < start + length) {
            m_runs[i].length = at - start;
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          Run{start + length - at, m_runs[i].format});
            return i + 1;
        }
        start += length;
    }
    return m_runs.size();
}

// Compacts in place, with kept as the write position: 2:1 0:4 3:1 becomes 5:1.
void FormatRuns::Tidy() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].length <= 0) {
            continue;
        }
        if (kept > 0 && m_runs[kept - 1].format == m_runs[i].format) {
            m_runs[kept - 1].length += m_runs[i].length;
        } else {
            m_runs[kept++] = m_runs[i];
        }
    }
    m_runs.resize(kept);
}

void FormatRuns::Replace(int start, int end, int inserted, int format) {
    start = std::clamp(start, 0, m_length);
    end = std::clamp(end, start, m_length);
    inserted = std::max(0, inserted);
    if (start == end && inserted == 0) {
        return;
    }
    // The start is cut first, as cutting at the later end leaves this index valid.
    const std::size_t first = SplitAt(start);
    const std::size_t last = SplitAt(end);
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(first),
                 m_runs.begin() + static_cast<std::ptrdiff_t>(last));
    if (inserted > 0) {
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(first), Run{inserted, format});
    }
    // Replacing 2 to 4 of 5:1 with 3 positions of format 7 gives 2:1 3:7 1:1, length 6.
    m_length += inserted - (end - start);
    Tidy();
}

void FormatRuns::Change(int start, int end, const std::function<int(int)>& change) {
    start = std::clamp(start, 0, m_length);
    end = std::clamp(end, start, m_length);
    if (start == end) {
        return;
    }
    const std::size_t first = SplitAt(start);
    const std::size_t last = SplitAt(end);
    for (std::size_t i = first; i < last; ++i) {
        m_runs[i].format = change(m_runs[i].format);
    }
    Tidy();
}

// Passes each overlap clipped to the range: 2:1 3:7 asked for 1 to 4 visits (1, 2, 1) and (2, 4,
// 7).
void FormatRuns::ForEach(int start, int end, const std::function<void(int, int, int)>& visit) const {
    int at = 0;
    for (const Run& run : m_runs) {
        const int runEnd = at + run.length;
        const int from = std::max(at, start);
        const int to = std::min(runEnd, end);
        if (from < to) {
            visit(from, to, run.format);
        }
        if (runEnd >= end) {
            break;
        }
        at = runEnd;
    }
}

std::string FormatRuns::Describe() const {
    std::string out;
    for (const Run& run : m_runs) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(run.length) + ':' + std::to_string(run.format);
    }
    return out;
}

}  // namespace platform
