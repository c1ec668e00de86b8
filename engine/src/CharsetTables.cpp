/*
 * Keeps the list of code pages whose bytes a table may retain, and works out which bytes and byte
 * pairs are valid in each. Lookups by number go through KeptIndex to a position in kKeptPages;
 * BuiltTable uses that position to build a page's table once, by decoding through ICU every single
 * byte and the pairs behind each lead byte. The finished tables are shared by all threads.
 * KeptCharset describes a page of the list, while the UTF-8 check and the replacement callback
 * stand apart from it.
 */
#include "CharsetTables.h"

#include <varnoke/values.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace varnoke::charsets {
namespace {

// The converter must be ICU's canonical name, as KeptPageOf compares it exactly with the name ICU
// returns.
struct KeptPage {
    int codePage;
    const char* converter;
};

// The code pages whose bytes stay as they are, with the ICU converters that
// decode them as Windows does: note that ICU's own "CP949", "CP950" and
// "CP874" are IBM's code pages, not Windows'.
constexpr KeptPage kKeptPages[] = {
    {437, "ibm-437_P100-1995"},   {737, "ibm-737_P100-1997"},   {775, "ibm-775_P100-1996"},
    {850, "ibm-850_P100-1995"},   {852, "ibm-852_P100-1995"},   {855, "ibm-855_P100-1995"},
    {857, "ibm-857_P100-1995"},   {860, "ibm-860_P100-1995"},   {861, "ibm-861_P100-1995"},
    {862, "ibm-862_P100-1995"},   {863, "ibm-863_P100-1995"},   {865, "ibm-865_P100-1995"},
    {866, "ibm-866_P100-1995"},   {869, "ibm-869_P100-1995"},   {874, "windows-874-2000"},
    {932, "ibm-943_P15A-2003"},   {936, "windows-936-2000"},    {949, "windows-949-2000"},
    {950, "windows-950-2000"},    {1250, "ibm-5346_P100-1998"}, {1251, "ibm-5347_P100-1998"},
    {1252, "ibm-5348_P100-1997"}, {1253, "ibm-5349_P100-1998"}, {1254, "ibm-5350_P100-1998"},
    {1255, "ibm-9447_P100-2002"}, {1256, "ibm-9448_X100-2005"}, {1257, "ibm-9449_P100-2002"},
    {1258, "ibm-5354_P100-1998"},
};

// Where ICU's table and the code page's own differ on a byte's validity.
struct ByteOverride {
    int codePage;
    unsigned char byte;
    ByteKind kind;
    // Used for ByteKind::Single only.
    char32_t character;
};
constexpr ByteOverride kOverrides[] = {
    {852, 0xAA, ByteKind::Single, 0xAC}, // NOT SIGN; ICU leaves it out
    {1253, 0xAA, ByteKind::Invalid, 0},  // undefined; ICU decodes it as U+00AA
};

// Owns one ICU converter, closed in the destructor; a copy would close it twice, so copying is
// off. Decode may be called only when Opened is true.
class Decoder {
public:
    explicit Decoder(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        converter_ = ucnv_open(name, &status);
        if (U_FAILURE(status)) {
            ucnv_close(converter_);
            converter_ = nullptr;
            return;
        }
        // Makes invalid bytes come back as a failing status instead of a replacement character,
        // which BuildTable would take for a valid one.
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }
    ~Decoder() { ucnv_close(converter_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool Opened() const { return converter_ != nullptr; }

    // Decodes `bytes` as a whole. Returns the status; `out` gets the
    // characters.
    UErrorCode Decode(const char* bytes, std::size_t length, std::u32string& out) {
        // Each call stands alone: a failed or unfinished sequence from the call before must not
        // leak into this one.
        ucnv_resetToUnicode(converter_);
        // Eight units are plenty for the one or two bytes BuildTable passes.
        UChar buffer[8];
        UChar* target = buffer;
        const char* source = bytes;
        UErrorCode status = U_ZERO_ERROR;
        // With flush true, a lone lead byte gives U_TRUNCATED_CHAR_FOUND; otherwise ICU would hold
        // it and report success.
        ucnv_toUnicode(converter_, &target, buffer + 8, &source, bytes + length, nullptr, true,
                       &status);
        out.clear();
        for (const UChar* p = buffer; p < target; ++p) {
            std::uint32_t c = *p;
            // Joins a surrogate pair, so that the length of `out` counts characters: D83D DE00
            // becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (c >= 0xD800 && c < 0xDC00 && p + 1 < target) {
                c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00u);
                ++p;
            }
            out.push_back(c);
        }
        return status;
    }

private:
    UConverter* converter_ = nullptr;
};

// A sequence that decodes to several characters does not count either. The size is tested before
// out[0] is read.
bool IsOneDefinedCharacter(UErrorCode status, const std::u32string& out) {
    return U_SUCCESS(status) && out.size() == 1 && !IsUndefinedInCodePage(out[0]);
}

// Returns null when ICU cannot open the converter. The single bytes are sorted out first, since
// the pass over the pairs relies on the lead bytes found there.
std::unique_ptr<CodePageTable> BuildTable(int codePage, const char* converter) {
    Decoder decoder(converter);
    if (!decoder.Opened()) {
        return nullptr;
    }
    auto table = std::make_unique<CodePageTable>();
    table->codePage = codePage;
    std::u32string out;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const UErrorCode status = decoder.Decode(&byte, 1, out);
        if (IsOneDefinedCharacter(status, out)) {
            table->bytes[b] = ByteKind::Single;
            table->characters[b] = out[0];
        } else if (status == U_TRUNCATED_CHAR_FOUND) {
            table->bytes[b] = ByteKind::Lead;
            table->doubleByte = true;
        } else {
            table->bytes[b] = ByteKind::Invalid;
        }
    }
    // Applied before the pairs are tried, so that pass sees the corrected kinds.
    for (const ByteOverride& o : kOverrides) {
        if (o.codePage == codePage) {
            table->bytes[o.byte] = o.kind;
            table->characters[o.byte] = o.kind == ByteKind::Single ? o.character : 0;
        }
    }
    if (table->doubleByte) {
        // Only bytes from 0x80 up are tried as lead bytes, which bounds the work at 128 times 256
        // decodings.
        for (int lead = 0x80; lead < 256; ++lead) {
            if (table->bytes[lead] != ByteKind::Lead) {
                continue;
            }
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                // Both arguments use the same `out`; Decode has filled it by the time the function
                // body reads it.
                if (IsOneDefinedCharacter(decoder.Decode(pair, 2, out), out)) {
                    // The lead byte is the high half of the index: 0x81 and 0x41 set bit 0x8141.
                    table->pairs.set(static_cast<std::size_t>(lead) << 8 | trail);
                }
            }
        }
    }
    return table;
}

// KeptIndex searches by halves and needs this order; a page added in the wrong place fails to
// compile. Equal numbers would pass this check, and only the first would be found.
static_assert(std::is_sorted(std::begin(kKeptPages), std::end(kKeptPages),
                             [](const KeptPage& a, const KeptPage& b) {
                                 return a.codePage < b.codePage;
                             }));

// The position of a kept code page in kKeptPages, -1 for another number.
int KeptIndex(int codePage) {
    const auto* found =
        std::lower_bound(std::begin(kKeptPages), std::end(kKeptPages), codePage,
                         [](const KeptPage& page, int number) { return page.codePage < number; });
    // lower_bound stops at the first page not below the number: 1000 lands on 1250 and gives -1.
    // The end is tested before the entry is read.
    return found == std::end(kKeptPages) || found->codePage != codePage
               ? -1
               : static_cast<int>(found - std::begin(kKeptPages));
}

// The table of the kept code page at `index`, built on first use: once
// built, it is read without a lock.
const CodePageTable* BuiltTable(int index) {
    // One slot for each page, at the same position as in kKeptPages.
    struct Slot {
        std::once_flag once;
        std::unique_ptr<CodePageTable> table;
    };
    static std::array<Slot, std::size(kKeptPages)> slots;
    Slot& slot = slots[static_cast<std::size_t>(index)];
    // Threads that ask for the same page meanwhile wait here. If building throws, the next call
    // tries again; a null table, from a converter that did not open, is kept.
    std::call_once(slot.once, [&] {
        slot.table = BuildTable(kKeptPages[index].codePage, kKeptPages[index].converter);
    });
    return slot.table.get();
}

void WriteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, std::int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    // ICU's reasons up to UCNV_IRREGULAR report bytes it could not decode; the later ones need no
    // output.
    if (reason > UCNV_IRREGULAR) {
        return; // reset, close, clone
    }
    // ICU calls in with the error already in `status`. Clearing it lets the conversion go on, and
    // it must happen before the write, which may set a status of its own.
    static const UChar kReplacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

} // namespace

bool SetReplacementCallback(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, WriteReplacement, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status);
}

// CharsetByName uses the null result as its test for a page that is not kept.
const char* KeptConverter(int codePage) {
    const int index = KeptIndex(codePage);
    return index < 0 ? nullptr : kKeptPages[index].converter;
}

int KeptPageOf(std::string_view converter) {
    for (const KeptPage& page : kKeptPages) {
        if (converter == page.converter) {
            return page.codePage;
        }
    }
    return 0;
}

const CodePageTable* TableFor(int codePage) {
    const int index = KeptIndex(codePage);
    return index < 0 ? nullptr : BuiltTable(index);
}

// Gives the table only when the converter matches as well, because the same number can come with
// another converter that decodes differently. Null may also mean that the table could not be
// built; IsValidLine then asks ICU.
const CodePageTable* TableFor(int codePage, std::string_view converter) {
    const int index = KeptIndex(codePage);
    return index < 0 || converter != kKeptPages[index].converter ? nullptr : BuiltTable(index);
}

CutRule CutRuleFor(int codePage) {
    switch (codePage) {
    case 932:
        return CutRule::Cp932;
    case 936:
        return CutRule::Cp936;
    case 949:
        return CutRule::Cp949;
    case 950:
        return CutRule::Cp950;
    default:
        return CutRule::SingleByte;
    }
}

// `codePage` must be in kKeptPages: for another number KeptConverter returns null, which a string
// cannot be assigned from. 1252 gives the name "CP1252" and the .cpg text "1252".
Charset KeptCharset(int codePage) {
    Charset charset;
    charset.name = "CP" + std::to_string(codePage);
    charset.icuName = KeptConverter(codePage);
    charset.codePage = codePage;
    charset.convert = false;
    charset.cpg = std::to_string(codePage);
    charset.cut = CutRuleFor(codePage);
    return charset;
}

// It has a Windows number but is not in kKeptPages, so its text is converted and described as
// UTF-8.
Charset MacRomanCharset() {
    Charset charset;
    charset.name = "MACINTOSH";
    charset.icuName = "macintosh";
    charset.codePage = 10000;
    charset.convert = true;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

bool IsValidUtf8(std::string_view text) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const unsigned char* const end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            // memcpy reads the word at any alignment, and the mask tests the top bit of all eight
            // bytes at once, whatever the byte order.
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            p += 8;
        }
        // The loop above can end exactly at the end, where no character is left to measure.
        if (p == end) {
            break;
        }
        // Measures one character, then the outer loop tries eight bytes again. Eleven ASCII bytes
        // take one step of 8 and three of 1; empty text is valid.
        const std::size_t length = Utf8SequenceLength(text, static_cast<std::size_t>(p - begin));
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

} // namespace varnoke::charsets
