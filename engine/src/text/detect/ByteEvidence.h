// The evidence the detector gathers as a table's bytes stream past: how often
// each byte occurs, the validity of the whole table in each double-byte code
// page of the catalogue, and a capped sample of the lines that hold bytes
// outside ASCII, for the decodings the detector weighs. Memory stays bounded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/CharsetTables.h"
#include "text/detect/CodePages.h"

namespace varnoke::detect {

// The detectors read at most this much: the lines that hold non-ASCII bytes,
// from the start of the table.
inline constexpr std::size_t kSampleCap = std::size_t{256} << 10;

// Validity of the whole input in one double-byte code page, a chunk at a
// time: a lead byte at the end of one chunk waits for its trail in the next.
struct DoubleByteTrack {
    const charsets::CodePageTable* table = nullptr;
    unsigned char pending = 0; // a lead byte waiting for its trail
    bool invalid = false;

    void Scan(const unsigned char* p, std::size_t n) {
        if (invalid || n == 0) {
            return;
        }
        invalid = table->FirstInvalid(p, n, pending) != charsets::CodePageTable::kAllValid;
    }
    bool Valid() const { return table != nullptr && !invalid && pending == 0; }
};

struct ByteEvidence {
    std::uint64_t fed = 0;
    // How often each byte occurs (of ASCII, only some: the counts outside
    // ASCII matter).
    std::array<std::uint64_t, 256> byteCounts{};
    // One track for each of kDoubleBytePages, in its order.
    std::array<DoubleByteTrack, kDoubleBytePageCount> tracks{};
    std::string sample; // whole lines with non-ASCII bytes
    std::string carry;  // the start of the current line, from earlier chunks
    bool lineHigh = false;
    bool sampleFull = false;

    ByteEvidence();

    void Feed(std::string_view bytes);

    // True when the whole table fed so far is valid in the double-byte code
    // page `codePage`; false for a page that is not tracked.
    bool ValidDoubleByte(int codePage) const;

    // The sample the detectors read: its whole lines, and the start of an
    // unfinished last line that holds bytes outside ASCII, as far as the cap
    // takes it.
    std::string Sample() const;

private:
    // Whole lines only, but for a first line longer than the whole sample.
    void EndLine(std::string_view rest);
};

} // namespace varnoke::detect
