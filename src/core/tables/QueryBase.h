#pragma once
// The base of every settings table: a file name, a loaded flag and the
// records as an ordered map from the integer key. Each table class turns
// the fields of one line into its record in ParseRecord.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/any.hpp>

#include "platform/string/String.h"

namespace dbquery {

// The fields of one line, key first, each a std::string with its escapes
// replaced (still UTF-8).
using FieldQueue = std::deque<boost::any>;

class IQuery {
public:
    explicit IQuery(std::string fileName) : m_strFileName(std::move(fileName)) {}
    virtual ~IQuery() = default;

    std::string m_strFileName;  // bare file name under SYS\UPDATE
    bool m_bLoaded = false;     // true once the file has been read
};

template <typename T>
class CQueryBase : public IQuery, public std::map<unsigned int, T> {
public:
    using Record = T;
    using IQuery::IQuery;

    // Takes the key field off the queue, then the record's own fields in
    // order. The queue holds at least the fields the table's line layout
    // names (the reader skips shorter lines).
    virtual T ParseRecord(FieldQueue& fields) = 0;
};

// Field readers, each taking the front field off the queue. A queue without
// a field left, or a field that is not a std::string, throws.
std::string PopField(FieldQueue& fields);
CString PopFieldString(FieldQueue& fields);
bool PopFieldBool(FieldQueue& fields);
int PopFieldNumber(FieldQueue& fields);
// The front field as text split at every delimiter (an ASCII character),
// each piece kept, empty ones too: the same as converting the field and then
// splitting the text, without the whole text in between.
std::vector<CString> PopFieldList(FieldQueue& fields, char delimiter);
// The same as PopFieldString, into text, whose storage is reused: for a
// field only looked at while its record is read.
void PopFieldStringInto(FieldQueue& fields, CString& text);

// The fields of one line as views into the decrypted text, for a table that
// reads its record with the same readers as from the queue (each table's
// ParseLine): nothing is copied or boxed, and a field is unescaped only
// when it holds a backslash. The pieces must outlive the reader.
class LineFields {
public:
    // escapedPieces: bit i set when piece i may hold escapes (pieces past
    // the 63rd share the last bit), as the line's scan found. unescaped:
    // where a field with escapes is written, the caller's, reused from line
    // to line.
    LineFields(const std::vector<std::string_view>& pieces, std::uint64_t escapedPieces, std::string& unescaped)
        : m_pieces(pieces), m_nEscapedPieces(escapedPieces), m_strUnescaped(unescaped) {}

    // The next field with its escapes replaced; valid until the next call.
    // Throws when the line has no field left.
    std::string_view Next();

private:
    const std::vector<std::string_view>& m_pieces;
    std::size_t m_nNext = 0;
    std::uint64_t m_nEscapedPieces;
    std::string& m_strUnescaped;
};

std::string PopField(LineFields& fields);
CString PopFieldString(LineFields& fields);
bool PopFieldBool(LineFields& fields);
int PopFieldNumber(LineFields& fields);
std::vector<CString> PopFieldList(LineFields& fields, char delimiter);
void PopFieldStringInto(LineFields& fields, CString& text);

// Filling the queue: appends one field with its escapes replaced (a caller
// that knows the piece holds no backslash passes false), and takes
// off whatever fields a record left. The boxes of fields taken off are kept
// (a few per thread) and refilled, so that a table of many lines does not
// allocate a box, nor usually a string, for every field.
void PushField(FieldQueue& fields, std::string_view piece, bool mayHoldEscapes = true);
void ClearFields(FieldQueue& fields);

}  // namespace dbquery
