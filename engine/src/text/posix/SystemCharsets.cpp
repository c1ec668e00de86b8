// Linux: ICU's converters beyond the embedded tables.
#include "text/SystemCharsets.h"

#include <cstdlib>
#include <cstring>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "text/Utf8.h"
#include "text/posix/CharsetConverters.h"

namespace varnoke::system_charsets {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// ICU's converter for a name, as its canonical name; empty when ICU knows no
// such name.
std::string CanonicalName(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    std::string canonical;
    if (U_SUCCESS(status)) {
        const char* found = ucnv_getName(converter, &status);
        if (U_SUCCESS(status) && found != nullptr) {
            // The string comes from the converter, so it is copied before the close below.
            canonical = found;
        }
    }
    // Reached after a failed open too: the pointer is then null, which ucnv_close ignores.
    ucnv_close(converter);
    return canonical;
}

// The Windows number ICU's standard names give a converter, 0 without one.
int WindowsNumberOfConverter(const std::string& canonical) {
    UErrorCode status = U_ZERO_ERROR;
    const char* windows = ucnv_getStandardName(canonical.c_str(), "WINDOWS", &status);
    if (U_FAILURE(status) || windows == nullptr || !StartsWithNoCase(windows, "windows-")) {
        return 0;
    }
    // The prefix check guarantees the eight characters skipped here. "windows-1252" gives 1252,
    // and atoi stops at the second hyphen of "windows-936-2000", giving 936.
    return std::atoi(windows + 8);
}

// Prefers the MIME name, then the IANA one, and falls back to ICU's own name, so the result is not
// empty for a converter that was found.
std::string StandardName(const std::string& canonical) {
    for (const char* standard : {"MIME", "IANA"}) {
        // Fresh for each standard, since ICU functions do nothing when handed a status that has
        // already failed.
        UErrorCode status = U_ZERO_ERROR;
        const char* found = ucnv_getStandardName(canonical.c_str(), standard, &status);
        if (U_SUCCESS(status) && found != nullptr) {
            return found;
        }
    }
    return canonical;
}

// Compares whole strings, so an alias must go through CanonicalName first. 0 means that no
// embedded table stands for the converter.
int EmbeddedPageOf(const std::string& canonical) {
    // Exporters that say EUC-KR or GB2312 write the Windows supersets.
    if (canonical == "ibm-970_P110_P110-2006_U2") {
        return 949;
    }
    if (canonical == "ibm-1383_P110-1999") {
        return 936;
    }
    for (const charsets::EmbeddedSetConverter& set : charsets::kEmbeddedSets) {
        if (canonical == set.converter) {
            return set.codePage;
        }
    }
    return 0;
}

// Only names that state their byte order match, besides UTF-8; a plain "UTF-16" gives None.
UnicodeForm FormOf(const std::string& canonical) {
    static constexpr std::pair<const char*, UnicodeForm> kForms[] = {
        {"UTF-8", UnicodeForm::Utf8},       {"UTF-16LE", UnicodeForm::Utf16LE},
        {"UTF-16BE", UnicodeForm::Utf16BE}, {"UTF-32LE", UnicodeForm::Utf32LE},
        {"UTF-32BE", UnicodeForm::Utf32BE},
    };
    for (const auto& [name, form] : kForms) {
        if (canonical == name) {
            return form;
        }
    }
    return UnicodeForm::None;
}

// Encodes UTF-16 code units as UTF-8, a high surrogate at the end of one
// buffer waiting for its low surrogate at the start of the next.
class Utf8Writer {
public:
    void Write(const UChar* units, std::size_t count, std::string& out) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t c = units[i];
            if (high_ != 0) {
                if (c >= 0xDC00 && c <= 0xDFFF) {
                    // For example D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    c = 0x10000 + ((high_ - 0xD800u) << 10) + (c - 0xDC00u);
                    high_ = 0;
                    AppendUtf8(c, out);
                    continue;
                }
                // The current unit is not lost: it goes on below, where it may itself be a high
                // surrogate to hold.
                AppendUtf8(0xFFFD, out); // a high surrogate alone
                high_ = 0;
            }
            if (c >= 0xD800 && c <= 0xDBFF) {
                high_ = static_cast<UChar>(c);
                continue;
            }
            if (c >= 0xDC00 && c <= 0xDFFF) {
                c = 0xFFFD; // a low surrogate alone
            }
            AppendUtf8(c, out);
        }
    }

    // Must follow the last Write, or a high surrogate still held would vanish from the output.
    void Finish(std::string& out) {
        if (high_ != 0) {
            AppendUtf8(0xFFFD, out);
            high_ = 0;
        }
    }

private:
    // Callers have already joined or replaced surrogates, so `c` is a whole character of at most
    // four bytes.
    static void AppendUtf8(std::uint32_t c, std::string& out) {
        char bytes[4];
        out.append(bytes, static_cast<std::size_t>(PutUtf8(c, bytes) - bytes));
    }

    // The high surrogate waiting for its partner; 0 means none, which no high surrogate can equal.
    UChar high_ = 0;
};

// ICU calls this for each unassigned, illegal or irregular sequence, the three lowest reasons, and
// one U+FFFD goes out for each.
void WriteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, std::int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return; // reset, close, clone
    }
    static const UChar kReplacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    // The status arrives holding the error; had it not been cleared first, this call would do
    // nothing and the conversion would stop.
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

} // namespace

// The name is resolved once, and all the other fields are looked up from the canonical name.
// `converter` is a name that SystemTranscoder::Open can open.
std::optional<SystemCharset> FindSystemCharset(const std::string& name) {
    const std::string canonical = CanonicalName(name);
    if (canonical.empty()) {
        return std::nullopt;
    }
    SystemCharset charset;
    charset.converter = canonical;
    charset.standardName = StandardName(canonical);
    charset.windowsNumber = WindowsNumberOfConverter(canonical);
    charset.embeddedPage = EmbeddedPageOf(canonical);
    charset.form = FormOf(canonical);
    return charset;
}

bool HasSystemCharsets() {
    return true;
}

// What must survive from one Convert call to the next: ICU's partial sequences, a held surrogate,
// the mark check and the byte count.
struct SystemTranscoder::State {
    UConverter* converter = nullptr;
    Utf8Writer writer;
    std::array<UChar, 16384> units{};
    bool failed = false;
    bool markChecked = false;
    std::string head; // the first output bytes, until a mark can be told
    // Counts input bytes over all Convert calls, so that the invalid offset is measured from the
    // start of the stream and not of a chunk.
    std::uint64_t consumed = 0;
    std::uint64_t invalidOffset = 0;

    ~State() { ucnv_close(converter); }

    // Output goes through `head` until its first three bytes are known, so
    // that a byte-order mark (U+FEFF, EF BB BF) can be dropped.
    void Emit(const UChar* begin, std::size_t count, std::string& out, bool last) {
        if (markChecked) {
            writer.Write(begin, count, out);
            return;
        }
        writer.Write(begin, count, head);
        // Shorter output stays in `head` across calls; `last` releases it when no more will come.
        if (head.size() >= 3 || last) {
            // A `head` under three bytes cannot match and is kept whole. EF BB BF 41 leaves just
            // 41.
            const std::size_t skip = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
            out.append(head, skip);
            head.clear();
            markChecked = true;
        }
    }
};

SystemTranscoder::SystemTranscoder() = default;
SystemTranscoder::~SystemTranscoder() = default;

// Drops any earlier conversion first, and stores the new state only once it is fully set up, so
// after a failed Open every Convert returns false. With `substitute` invalid input becomes U+FFFD;
// without it, Convert stops there.
bool SystemTranscoder::Open(const std::string& converter, bool substitute) {
    state_.reset();
    auto state = std::make_unique<State>();
    UErrorCode status = U_ZERO_ERROR;
    state->converter = ucnv_open(converter.c_str(), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    if (substitute) {
        ucnv_setToUCallBack(state->converter, WriteReplacement, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setToUCallBack(state->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }
    if (U_FAILURE(status)) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

// Takes the input in consecutive chunks, which may split a character, and appends to `out`. The
// final chunk needs `last`. After a failure each call returns false until Open succeeds again.
bool SystemTranscoder::Convert(std::string_view in, std::string& out, bool last) {
    if (!state_ || state_->failed) {
        return false;
    }
    State& s = *state_;
    const char* source = in.data();
    const char* const end = in.data() + in.size();
    for (;;) {
        UChar* target = s.units.data();
        UErrorCode status = U_ZERO_ERROR;
        const char* before = source;
        // Passing `last` as the flush flag makes a sequence cut off at the end of the input an
        // error; otherwise ICU keeps it for the next chunk.
        ucnv_toUnicode(s.converter, &target, s.units.data() + s.units.size(), &source, end, nullptr,
                       last, &status);
        s.consumed += static_cast<std::uint64_t>(source - before);
        const auto produced = static_cast<std::size_t>(target - s.units.data());
        // The unit buffer is full: empty it and call again, with `source` already past the bytes
        // taken.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            s.Emit(s.units.data(), produced, out, false);
            continue;
        }
        // Passing true to Emit releases a short `head`, so the text before the error reaches `out`
        // in full.
        if (U_FAILURE(status)) {
            // The units before the invalid bytes are whole characters. The
            // invalid bytes end where the converter stopped.
            s.Emit(s.units.data(), produced, out, true);
            s.writer.Finish(out);
            char bytes[32];
            std::int8_t length = sizeof bytes;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(s.converter, bytes, &length, &ignored);
            const auto invalidLength = static_cast<std::uint64_t>(U_SUCCESS(ignored) ? length : 0);
            // With 10 bytes consumed and 2 of them invalid, the offset is 8.
            std::uint64_t offset = s.consumed >= invalidLength ? s.consumed - invalidLength : 0;
            const auto unit = static_cast<std::uint64_t>(ucnv_getMinCharSize(s.converter));
            if (unit > 1) {
                // Rounds down to the start of a code unit: with two-byte units, 7 becomes 6.
                offset -= offset % unit;
            }
            s.invalidOffset = offset;
            s.failed = true;
            return false;
        }
        s.Emit(s.units.data(), produced, out, last);
        if (last) {
            // Only now is a held high surrogate known to have no partner.
            s.writer.Finish(out);
        }
        return true;
    }
}

// Also 0 before any failure, so it means something only after Convert has stopped at invalid
// input.
std::uint64_t SystemTranscoder::InvalidOffset() const {
    return state_ ? state_->invalidOffset : 0;
}

} // namespace varnoke::system_charsets
