// The bytes of a table as they stream past: counted, tracked for validity in
// the double-byte code pages, and sampled line by line where a line holds a
// byte outside ASCII.
#include "text/detect/ByteEvidence.h"

#include <algorithm>
#include <cstring>

namespace varnoke::detect {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The first byte from `i` on outside ASCII, or `n`.
std::size_t FindHigh(const unsigned char* data, std::size_t i, std::size_t n) {
    while (n - i >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, data + i + 8, 8);
        if (((a | b) & kHighBits) != 0) {
            break;
        }
        i += 16;
    }
    while (i < n && data[i] < 0x80) {
        ++i;
    }
    return i;
}

// The last LF or CR in [begin, end), or `end` when there is none.
std::size_t LastLineEnd(const unsigned char* data, std::size_t begin, std::size_t end) {
    for (std::size_t i = end; i > begin; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') {
            return i - 1;
        }
    }
    return end;
}

} // namespace

ByteEvidence::ByteEvidence() {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i].table = charsets::TableFor(kDoubleBytePages[i]);
        tracks[i].invalid = tracks[i].table == nullptr;
    }
}

// Called for every line: inline, in the loop of Feed.
inline void ByteEvidence::EndLine(std::string_view rest) {
    if (lineHigh && !sampleFull) {
        const std::size_t length = carry.size() + rest.size() + 1;
        if (sample.size() + length <= kSampleCap) {
            sample.append(carry).append(rest) += '\n';
        } else {
            if (sample.empty()) {
                sample.append(carry);
                sample.append(rest.substr(0, kSampleCap - carry.size()));
            }
            sampleFull = true;
        }
    }
    carry.clear();
    lineHigh = false;
}

void ByteEvidence::Feed(std::string_view bytes) {
    fed += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();

    // The bytes outside ASCII, for the single-byte code pages: sixteen bytes
    // at a time, counted only where one of them is.
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, data + i + 8, 8);
        if (((a | b) & kHighBits) != 0) {
            for (std::size_t k = 0; k < 16; ++k) {
                ++byteCounts[data[i + k]];
            }
        }
    }
    for (; i < n; ++i) {
        ++byteCounts[data[i]];
    }
    for (DoubleByteTrack& track : tracks) {
        track.Scan(data, n);
    }
    if (sampleFull) {
        return;
    }

    // The lines with bytes outside ASCII, for the sample.
    std::size_t lineStart = 0;
    i = 0;
    while (i < n) {
        if (!lineHigh) {
            // Lines of ASCII tell nothing: skip to the next byte outside
            // ASCII, noting where its line starts.
            const std::size_t high = FindHigh(data, i, n);
            if (const std::size_t end = LastLineEnd(data, i, high); end != high) {
                carry.clear();
                lineStart = end + 1;
            }
            if (high == n) {
                break;
            }
            lineHigh = true;
            i = high + 1;
        }
        const void* lf = std::memchr(data + i, '\n', n - i);
        const void* cr = std::memchr(data + i, '\r', n - i);
        const void* end = lf == nullptr ? cr : cr == nullptr ? lf : std::min(lf, cr);
        if (end == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - data);
        EndLine(bytes.substr(lineStart, at - lineStart));
        if (sampleFull) {
            return;
        }
        lineStart = i = at + 1;
    }
    // Keep the start of the unfinished line, as far as the sample could
    // take it.
    if (carry.size() < kSampleCap) {
        const std::string_view rest = bytes.substr(lineStart);
        carry.append(rest.substr(0, std::min(rest.size(), kSampleCap - carry.size())));
    }
}

bool ByteEvidence::ValidDoubleByte(int codePage) const {
    bool valid = false;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        valid = valid || (kDoubleBytePages[k] == codePage && tracks[k].Valid());
    }
    return valid;
}

std::string ByteEvidence::Sample() const {
    std::string whole = sample;
    if (lineHigh && !sampleFull && (whole.empty() || whole.size() + carry.size() <= kSampleCap)) {
        whole.append(carry.substr(0, kSampleCap - whole.size()));
    }
    return whole;
}

} // namespace varnoke::detect
