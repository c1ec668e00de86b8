// Converting a table's bytes to UTF-8: UTF-8, UTF-16 and UTF-32 by code of
// their own, the embedded sets by their tables, any other set (Linux) by the
// system's converter.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text/Charset.h"
#include "text/CharsetTables.h"
#include "text/SystemCharsets.h"
#include "text/Utf8.h"

namespace varnoke {

namespace {

// One step of decoding: a character, an invalid sequence, or the start of a
// character whose other bytes are still to come.
struct Step {
    enum Kind { Character, Invalid, More } kind;
    char32_t c;
    std::size_t length; // the bytes it takes
};

constexpr char32_t kReplacement = 0xFFFD;

Step Utf8Step(const unsigned char* p, std::size_t n, bool atEnd) {
    const Utf8Sequence sequence = DecodeUtf8(p, n);
    switch (sequence.kind) {
    case Utf8Sequence::Character:
        return {Step::Character, sequence.c, sequence.length};
    case Utf8Sequence::Cut:
        return atEnd ? Step{Step::Invalid, 0, sequence.length} : Step{Step::More, 0, 0};
    case Utf8Sequence::Invalid:
        break;
    }
    return {Step::Invalid, 0, sequence.length};
}

Step Utf16Step(const unsigned char* p, std::size_t n, bool atEnd, bool little) {
    auto unit = [&](std::size_t at) -> char32_t {
        return little ? p[at] | p[at + 1] << 8 : p[at] << 8 | p[at + 1];
    };
    if (n < 2) {
        return atEnd ? Step{Step::Invalid, 0, n} : Step{Step::More, 0, 0};
    }
    const char32_t u = unit(0);
    if (u >= 0xDC00 && u <= 0xDFFF) {
        return {Step::Invalid, 0, 2}; // a low surrogate alone
    }
    if (u < 0xD800 || u > 0xDBFF) {
        return {Step::Character, u, 2};
    }
    if (n < 4) {
        return atEnd ? Step{Step::Invalid, 0, 2} : Step{Step::More, 0, 0};
    }
    const char32_t v = unit(2);
    if (v < 0xDC00 || v > 0xDFFF) {
        return {Step::Invalid, 0, 2}; // a high surrogate alone
    }
    return {Step::Character, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), 4};
}

Step Utf32Step(const unsigned char* p, std::size_t n, bool atEnd, bool little) {
    if (n < 4) {
        return atEnd ? Step{Step::Invalid, 0, n} : Step{Step::More, 0, 0};
    }
    const char32_t c = little ? static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                                    static_cast<char32_t>(p[3]) << 24
                              : static_cast<char32_t>(p[3] | p[2] << 8 | p[1] << 16) |
                                    static_cast<char32_t>(p[0]) << 24;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {Step::Invalid, 0, 4};
    }
    return {Step::Character, c, 4};
}

Step TableStep(const unsigned char* p, std::size_t n, bool atEnd,
               const charsets::CodePageTable& table) {
    const unsigned char b = p[0];
    switch (table.bytes[b]) {
    case charsets::ByteKind::Single:
        return {Step::Character, table.characters[b], 1};
    case charsets::ByteKind::Invalid:
        return {Step::Invalid, 0, 1};
    case charsets::ByteKind::Lead:
        break;
    }
    if (n < 2) {
        return atEnd ? Step{Step::Invalid, 0, 1} : Step{Step::More, 0, 0};
    }
    const unsigned char trail = p[1];
    if (table.PairValid(b, trail)) {
        return {Step::Character, table.PairCharacter(b, trail), 2};
    }
    // A trail byte no pair takes is read again on its own.
    const bool trailLike = trail >= 0x40 && trail != 0x7F && trail != 0xFF;
    return {Step::Invalid, 0, trailLike ? 2u : 1u};
}

} // namespace

struct Utf8Transcoder::State {
    Decoding decoding = Decoding::None;
    const charsets::CodePageTable* table = nullptr;
    system_charsets::SystemTranscoder system;
    InvalidBytes invalid = InvalidBytes::Fail;
    bool failed = false;
    bool atStart = true;                    // no character given yet: a mark there is dropped
    std::array<unsigned char, 8> pending{}; // the start of a character split between calls
    std::size_t pendingCount = 0;
    std::uint64_t consumed = 0; // the input bytes before `pending`
    std::uint64_t invalidOffset = 0;

    Step Next(const unsigned char* p, std::size_t n, bool atEnd) const {
        switch (decoding) {
        case Decoding::Utf8:
            return p[0] < 0x80 ? Step{Step::Character, p[0], 1} : Utf8Step(p, n, atEnd);
        case Decoding::Utf16LE:
            return Utf16Step(p, n, atEnd, true);
        case Decoding::Utf16BE:
            return Utf16Step(p, n, atEnd, false);
        case Decoding::Utf32LE:
            return Utf32Step(p, n, atEnd, true);
        case Decoding::Utf32BE:
            return Utf32Step(p, n, atEnd, false);
        default:
            return TableStep(p, n, atEnd, *table);
        }
    }

    // Decodes the characters that start in the first `starts` of the `n`
    // bytes at `p`, which start at input offset `offset`. Returns the bytes
    // taken (fewer when a character is cut off at the end, or at an invalid
    // sequence when failing).
    std::size_t Decode(const unsigned char* p, std::size_t n, std::size_t starts, bool atEnd,
                       std::uint64_t offset, std::string& out) {
        // At most three bytes of UTF-8 for each byte taken (a character that
        // starts among the last may take four).
        const std::size_t base = out.size();
        out.resize(base + starts * 3 + 8);
        char* w = out.data() + base;
        const bool utf16 = decoding == Decoding::Utf16LE || decoding == Decoding::Utf16BE;
        const bool little = decoding == Decoding::Utf16LE;
        const bool bytewise = decoding == Decoding::Utf8 || decoding == Decoding::Table;
        std::size_t i = 0;
        while (i < starts) {
            if (bytewise && p[i] < 0x80 &&
                (table == nullptr || table->bytes[p[i]] == charsets::ByteKind::Single)) {
                // ASCII: the same character in every set of bytes, but for
                // the IBM tables' control bytes.
                w = PutUtf8(table == nullptr ? p[i] : table->characters[p[i]], w);
                atStart = false;
                ++i;
                continue;
            }
            if (utf16 && n - i >= 2) {
                const char32_t u = little ? p[i] | p[i + 1] << 8 : p[i] << 8 | p[i + 1];
                if (u < 0xD800 || (u > 0xDFFF && !(atStart && u == 0xFEFF))) {
                    w = PutUtf8(u, w);
                    atStart = false;
                    i += 2;
                    continue;
                }
            }
            const Step step = Next(p + i, n - i, atEnd);
            if (step.kind == Step::More) {
                break;
            }
            if (step.kind == Step::Invalid) {
                if (invalid == InvalidBytes::Fail) {
                    failed = true;
                    invalidOffset = offset + i;
                    break;
                }
                w = PutUtf8(kReplacement, w);
            } else if (!(atStart && step.c == 0xFEFF)) {
                w = PutUtf8(step.c, w);
            }
            atStart = false;
            i += step.length;
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
        return i;
    }
};

Utf8Transcoder::Utf8Transcoder() = default;
Utf8Transcoder::~Utf8Transcoder() = default;

bool Utf8Transcoder::Open(const Charset& charset, InvalidBytes invalid) {
    state_.reset();
    auto state = std::make_unique<State>();
    state->decoding = charset.decoding;
    state->invalid = invalid;
    switch (charset.decoding) {
    case Decoding::None:
        return false;
    case Decoding::Table:
        state->table = charsets::TableOf(charset);
        if (state->table == nullptr) {
            return false;
        }
        break;
    case Decoding::System:
        if (!state->system.Open(charset.systemName, invalid == InvalidBytes::Substitute)) {
            return false;
        }
        break;
    default:
        break;
    }
    state_ = std::move(state);
    return true;
}

bool Utf8Transcoder::Convert(std::string_view in, std::string& out, bool last) {
    if (!state_ || state_->failed) {
        return false;
    }
    State& s = *state_;
    if (s.decoding == Decoding::System) {
        if (!s.system.Convert(in, out, last)) {
            s.failed = true;
            s.invalidOffset = s.system.InvalidOffset();
            return false;
        }
        return true;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    std::size_t n = in.size();
    // A character split at the end of the bytes before: complete it from the
    // first bytes of these.
    if (s.pendingCount > 0) {
        std::array<unsigned char, 16> joined{};
        std::memcpy(joined.data(), s.pending.data(), s.pendingCount);
        const std::size_t borrowed = std::min(n, joined.size() - s.pendingCount);
        if (borrowed > 0) {
            std::memcpy(joined.data() + s.pendingCount, p, borrowed);
        }
        const std::size_t total = s.pendingCount + borrowed;
        // Only the characters that start among the pending bytes.
        const std::size_t taken =
            s.Decode(joined.data(), total, s.pendingCount, last && borrowed == n, s.consumed, out);
        if (s.failed) {
            return false;
        }
        if (taken < s.pendingCount) {
            // Still not whole: all of these bytes join the pending ones.
            std::memmove(s.pending.data(), joined.data() + taken, total - taken);
            s.consumed += taken;
            s.pendingCount = total - taken;
            return true;
        }
        const std::size_t skip = taken - s.pendingCount;
        s.consumed += s.pendingCount;
        s.pendingCount = 0;
        p += skip;
        n -= skip;
        s.consumed += skip;
    }
    const std::size_t used = s.Decode(p, n, n, last, s.consumed, out);
    if (s.failed) {
        return false;
    }
    s.pendingCount = n - used;
    if (s.pendingCount > 0) {
        std::memcpy(s.pending.data(), p + used, s.pendingCount);
    }
    s.consumed += used;
    return true;
}

bool Utf8Transcoder::Failed() const {
    return state_ && state_->failed;
}

std::uint64_t Utf8Transcoder::InvalidOffset() const {
    return state_ ? state_->invalidOffset : 0;
}

std::string DecodeToUtf8(std::string_view bytes, const Charset& charset) {
    Charset decoding = charset;
    if (decoding.decoding == Decoding::None) {
        decoding = Utf8Charset();
    }
    Utf8Transcoder transcoder;
    std::string out;
    if (!transcoder.Open(decoding, InvalidBytes::Substitute) ||
        !transcoder.Convert(bytes, out, true)) {
        transcoder.Open(Utf8Charset(), InvalidBytes::Substitute);
        out.clear();
        transcoder.Convert(bytes, out, true);
    }
    return out;
}

} // namespace varnoke
