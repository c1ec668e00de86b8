// Converting a table's bytes to UTF-8: ICU decodes into a fixed buffer of
// UTF-16 code units, which are encoded to UTF-8 here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <unicode/ucnv.h>

#include "Charset.h"
#include "CharsetTables.h"

namespace varnoke {

namespace {

// Encodes UTF-16 code units as UTF-8, a high surrogate at the end of one
// buffer waiting for its low surrogate at the start of the next.
class Utf8Writer {
public:
    // `replaceUndefined`: code points a kept code page leaves undefined or to
    // the user come out as U+FFFD.
    explicit Utf8Writer(bool replaceUndefined = false) : replaceUndefined_(replaceUndefined) {}

    void Write(const UChar* units, std::size_t count, std::string& out) {
        // At most 3 bytes per unit (a pair of 2 units is 4 bytes).
        const std::size_t start = out.size();
        out.resize(start + count * 3 + 4);
        char* p = out.data() + start;
        for (std::size_t i = 0; i < count; ++i) {
            // Runs of ASCII, four units at a time.
            while (high_ == 0 && count - i >= 4 &&
                   (units[i] | units[i + 1] | units[i + 2] | units[i + 3]) < 0x80) {
                p[0] = static_cast<char>(units[i]);
                p[1] = static_cast<char>(units[i + 1]);
                p[2] = static_cast<char>(units[i + 2]);
                p[3] = static_cast<char>(units[i + 3]);
                p += 4;
                i += 4;
            }
            if (i == count) {
                break;
            }
            std::uint32_t c = units[i];
            if (c < 0x80) {
                *p++ = static_cast<char>(c);
                continue;
            }
            if (high_ != 0) {
                if (c >= 0xDC00 && c <= 0xDFFF) {
                    c = 0x10000 + ((high_ - 0xD800u) << 10) + (c - 0xDC00u);
                    high_ = 0;
                    p = Put(c, p);
                    continue;
                }
                p = Put(0xFFFD, p); // a high surrogate alone
                high_ = 0;
            }
            if (c >= 0xD800 && c <= 0xDBFF) {
                high_ = static_cast<UChar>(c);
                continue;
            }
            if (c >= 0xDC00 && c <= 0xDFFF) {
                c = 0xFFFD; // a low surrogate alone
            }
            if (replaceUndefined_ && charsets::IsUndefinedInCodePage(c)) {
                c = 0xFFFD;
            }
            p = Put(c, p);
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
    }

    void Finish(std::string& out) {
        if (high_ != 0) {
            char bytes[4];
            out.append(bytes, static_cast<std::size_t>(Put(0xFFFD, bytes) - bytes));
            high_ = 0;
        }
    }

private:
    static char* Put(std::uint32_t c, char* p) {
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        return p;
    }

    bool replaceUndefined_;
    UChar high_ = 0;
};

constexpr std::ptrdiff_t kAllValid = charsets::CodePageTable::kAllValid;

// Where the first invalid character of `in` starts, by the kept code page's
// own table (which, unlike ICU's, refuses the bytes left undefined or to the
// user): an offset into `in`, -1 for a lead byte at the end of the bytes
// before, or kAllValid. `pending` carries a lead byte from one call to the
// next; with `last`, one left at the end is invalid.
std::ptrdiff_t FirstInvalid(std::string_view in, const charsets::CodePageTable& table,
                            unsigned char& pending, bool last) {
    const std::ptrdiff_t refused =
        table.FirstInvalid(reinterpret_cast<const unsigned char*>(in.data()), in.size(), pending);
    if (refused == kAllValid && last && pending != 0) {
        return in.empty() ? -1 : static_cast<std::ptrdiff_t>(in.size()) - 1;
    }
    return refused;
}

} // namespace

struct Utf8Transcoder::State {
    UConverter* converter = nullptr;
    InvalidBytes invalid = InvalidBytes::Fail;
    Utf8Writer writer;
    std::array<UChar, 16384> units{};
    bool failed = false;
    bool markChecked = false;
    std::string head; // the first output bytes, until a mark can be told
    std::uint64_t consumed = 0;
    std::uint64_t invalidOffset = 0;
    // A kept code page, checked by its own table.
    const charsets::CodePageTable* table = nullptr;
    unsigned char pendingLead = 0;

    explicit State(bool replaceUndefined) : writer(replaceUndefined) {}
    ~State() { ucnv_close(converter); }

    // Output goes through `head` until its first three bytes are known, so
    // that a byte-order mark (U+FEFF, EF BB BF) can be dropped.
    void Emit(const UChar* begin, std::size_t count, std::string& out, bool last) {
        if (markChecked) {
            writer.Write(begin, count, out);
            return;
        }
        writer.Write(begin, count, head);
        if (head.size() >= 3 || last) {
            const std::size_t skip = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
            out.append(head, skip);
            head.clear();
            markChecked = true;
        }
    }
};

Utf8Transcoder::Utf8Transcoder() = default;
Utf8Transcoder::~Utf8Transcoder() = default;

bool Utf8Transcoder::Open(const Charset& charset, InvalidBytes invalid) {
    state_.reset();
    if (charset.icuName.empty()) {
        return false;
    }
    const int keptPage = charsets::KeptPageOf(charset.icuName);
    auto state = std::make_unique<State>(invalid == InvalidBytes::Substitute && keptPage != 0);
    if (invalid == InvalidBytes::Fail && keptPage != 0) {
        state->table = charsets::TableFor(keptPage);
    }
    UErrorCode status = U_ZERO_ERROR;
    state->converter = ucnv_open(charset.icuName.c_str(), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    if (invalid == InvalidBytes::Fail) {
        ucnv_setToUCallBack(state->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    } else {
        charsets::SetReplacementCallback(state->converter);
    }
    if (U_FAILURE(status)) {
        return false;
    }
    state->invalid = invalid;
    state_ = std::move(state);
    return true;
}

bool Utf8Transcoder::Convert(std::string_view in, std::string& out, bool last) {
    if (!state_ || state_->failed) {
        return false;
    }
    State& s = *state_;
    // A kept code page: convert up to the first character its table refuses.
    std::ptrdiff_t refused = kAllValid;
    if (s.table != nullptr) {
        refused = FirstInvalid(in, *s.table, s.pendingLead, last);
        if (refused != kAllValid) {
            in = in.substr(0, static_cast<std::size_t>(std::max<std::ptrdiff_t>(refused, 0)));
            last = false;
        }
    }
    const std::uint64_t start = s.consumed;
    const char* source = in.data();
    const char* const end = in.data() + in.size();
    for (;;) {
        UChar* target = s.units.data();
        UErrorCode status = U_ZERO_ERROR;
        const char* before = source;
        ucnv_toUnicode(s.converter, &target, s.units.data() + s.units.size(), &source, end, nullptr,
                       last, &status);
        s.consumed += static_cast<std::uint64_t>(source - before);
        const auto produced = static_cast<std::size_t>(target - s.units.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            s.Emit(s.units.data(), produced, out, false);
            continue;
        }
        if (U_FAILURE(status)) {
            // The units before the invalid bytes are whole characters. The
            // invalid bytes end where the converter stopped (UTF-16 and
            // UTF-32 converters may have read a byte of the next unit).
            s.Emit(s.units.data(), produced, out, true);
            s.writer.Finish(out);
            char bytes[32];
            std::int8_t length = sizeof bytes;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(s.converter, bytes, &length, &ignored);
            const auto invalidLength = static_cast<std::uint64_t>(U_SUCCESS(ignored) ? length : 0);
            std::uint64_t offset = s.consumed >= invalidLength ? s.consumed - invalidLength : 0;
            const auto unit = static_cast<std::uint64_t>(ucnv_getMinCharSize(s.converter));
            if (unit > 1) {
                offset -= offset % unit;
            }
            s.invalidOffset = offset;
            s.failed = true;
            return false;
        }
        if (refused != kAllValid) {
            s.Emit(s.units.data(), produced, out, true);
            s.writer.Finish(out);
            s.invalidOffset =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(start) + refused);
            s.failed = true;
            return false;
        }
        s.Emit(s.units.data(), produced, out, last);
        if (last) {
            s.writer.Finish(out);
        }
        return true;
    }
}

bool Utf8Transcoder::Failed() const {
    return state_ && state_->failed;
}

// Also 0 when nothing has failed, so it means something only once Failed() is true.
std::uint64_t Utf8Transcoder::InvalidOffset() const {
    return state_ ? state_->invalidOffset : 0;
}

std::string DecodeToUtf8(std::string_view bytes, const Charset& charset) {
    Charset decoding = charset;
    if (decoding.icuName.empty()) {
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
