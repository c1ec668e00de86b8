#include "shape/TableAppend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace varnoke {

namespace {

// The records handed to the file in one write: few enough that a
// write-behind buffer is seldom handed over far from full.
constexpr std::size_t kRecordsAWrite = 16;

} // namespace

bool AppendRecords(DBFHandle table, const char* records, std::size_t count) {
    if (count == 0) {
        return true;
    }
    const auto length = static_cast<std::size_t>(table->nRecordLength);
    if (table->bNoHeader) {
        // The library writes the header before its first record; the
        // record itself is written below, with the others.
        if (!DBFWriteTuple(table, table->nRecords, const_cast<char*>(records))) {
            return false;
        }
        --table->nRecords;
    }
    const SAOffset start = static_cast<SAOffset>(table->nHeaderLength) +
                           static_cast<SAOffset>(table->nRecords) * length;
    if (table->sHooks.FSeek(table->fp, start, SEEK_SET) != 0) {
        return false;
    }
    for (std::size_t done = 0; done < count;) {
        const std::size_t part = std::min(kRecordsAWrite, count - done);
        if (table->sHooks.FWrite(const_cast<char*>(records + done * length), length, part,
                                 table->fp) != part) {
            return false;
        }
        done += part;
    }
    table->nRecords += static_cast<int>(count);
    // The last record as the library's current one, as if it had appended
    // it: the close writes it again, and the end-of-file mark after it.
    std::memcpy(table->pszCurrentRecord, records + (count - 1) * length, length);
    table->nCurrentRecord = table->nRecords - 1;
    table->bCurrentRecordModified = 1;
    table->bUpdated = 1;
    return true;
}

} // namespace varnoke
