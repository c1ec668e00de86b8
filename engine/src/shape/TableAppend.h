// Appending whole records to a new attribute table, past the library's
// record-at-a-time path.
//
// For every record it appends, DBFWriteTuple first fills the library's
// record buffer with blanks, one byte at a time, and only then copies the
// caller's record over all of it: with 537-byte records that loop is most
// of the work of the thread that writes the table, and the run waits for
// that thread. AppendRecords writes the records, which the run has already
// laid out in full, through the table's own file hooks at the places the
// library would write them, and leaves the library in the state its own
// appends leave: the record count raised, the last record its current one,
// modified. The library's close then writes that record once more (the
// same bytes) with the end-of-file mark after it, and the header with the
// count, so the files are byte for byte those of DBFWriteTuple.
#pragma once

#include <cstddef>

#include <shapefil.h>

namespace varnoke {

// Appends `count` records of the table's record length, back to back at
// `records`, after the table's last record. The table's first record goes
// through the library, which writes the table's header with it. False when
// a write failed (the table is then not to be trusted).
bool AppendRecords(DBFHandle table, const char* records, std::size_t count);

} // namespace varnoke
