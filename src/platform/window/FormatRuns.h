#pragma once
// Which format each character of a text has, kept as runs (a length and a
// format number each) rather than a format per character: edits and format
// changes cost the number of runs, not the length of the text. The numbers
// are the owner's; 0 is the text's default format. No run is empty and no
// two neighbours share a format.
//
// The end of the text has a format of its own: the one that text typed into
// an empty text gets, and that setting the whole text gives it.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class FormatRuns {
public:
    struct Run {
        int length = 0;
        int format = 0;
        bool operator==(const Run&) const = default;
    };

    int Length() const { return m_length; }
    const std::vector<Run>& Runs() const { return m_runs; }
    int EndFormat() const { return m_endFormat; }
    void SetEndFormat(int format) { m_endFormat = format; }

    // The whole text: `length` characters of one format.
    void Reset(int length, int format);
    // The format of the character at an index; at or past the end, the
    // end's format.
    int FormatAt(int index) const;
    // Replaces the characters of [start, end) by `inserted` characters of
    // one format (bounds are clamped to the text).
    void Replace(int start, int end, int inserted, int format);
    // Each run of [start, end) takes the format that `change` makes of its
    // own (the end's format is not touched).
    void Change(int start, int end, const std::function<int(int)>& change);
    // Calls visit(start, end, format) for the runs of [start, end), cut to it.
    void ForEach(int start, int end, const std::function<void(int, int, int)>& visit) const;

    // "length:format" per run, space separated (for tests and logs).
    std::string Describe() const;

    bool operator==(const FormatRuns&) const = default;

private:
    // Index of the run that starts at `at`, splitting the run holding it.
    std::size_t SplitAt(int at);
    // Drops empty runs and joins neighbours of one format.
    void Tidy();

    std::vector<Run> m_runs;
    int m_length = 0;
    int m_endFormat = 0;
};

}  // namespace platform
