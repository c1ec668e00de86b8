/*
 * Turns the embedded decoding data into lookup tables that say which bytes and pairs are valid,
 * and describes the sets that decode with them. TableOf passes a set's number to TableFor, which
 * finds its position by binary search and has the table built from the data on first request.
 * Built tables stay in a static list shared by all threads, so callers get plain pointers they
 * don't own. The functions returning a Charset only fill in a description; no table is built until
 * one is looked up.
 */
#include "text/CharsetTables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

namespace varnoke::charsets {
namespace {

// The code pages whose bytes stay as they are.
constexpr int kKeptPages[] = {437,  737,  775,  850,  852,  855,  857,  860, 861, 862,
                              863,  865,  866,  869,  874,  932,  936,  949, 950, 1250,
                              1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Where the data and the code page's own table differ on a byte's validity.
struct ByteOverride {
    int codePage;
    unsigned char byte;
    ByteKind kind;
    // Read only when `kind` is Single; otherwise the table gets 0.
    char32_t character;
};
constexpr ByteOverride kOverrides[] = {
    {852, 0xAA, ByteKind::Single, 0xAC}, // NOT SIGN; ICU leaves it out
    {1253, 0xAA, ByteKind::Invalid, 0},  // undefined; ICU decodes it as U+00AA
};

// The C1 and private-use test applies to kept pages alone: a U+0085 in the data is invalid there
// but an ordinary character in a converted set.
bool IsDefined(char16_t c, bool kept) {
    return c != kNoCharacter && c != kLeadByte && !(kept && IsUndefinedInCodePage(c));
}

std::unique_ptr<CodePageTable> BuildTable(const EmbeddedTable& data) {
    auto table = std::make_unique<CodePageTable>();
    table->codePage = data.codePage;
    table->kept = IsKeptPage(data.codePage);
    // Not a copy: PairCharacter reads pairs through this pointer, so the data must outlive the
    // table.
    table->data = &data;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = data.bytes[b];
        if (IsDefined(c, table->kept)) {
            table->bytes[b] = ByteKind::Single;
            table->characters[b] = c;
        } else if (c == kLeadByte) {
            table->bytes[b] = ByteKind::Lead;
            table->doubleByte = true;
        } else {
            table->bytes[b] = ByteKind::Invalid;
        }
    }
    // Runs after the loop above so that it wins over the data: for 1253, byte 0xAA was just stored
    // as Single U+00AA and now becomes Invalid with character 0.
    for (const ByteOverride& o : kOverrides) {
        if (o.codePage == data.codePage) {
            table->bytes[o.byte] = o.kind;
            table->characters[o.byte] = o.kind == ByteKind::Single ? o.character : 0;
        }
    }
    if (table->doubleByte) {
        for (int lead = 0x80; lead < 256; ++lead) {
            // A byte that is no lead has block 0xFF, so Pair would read from index 0xFF00 on,
            // where `pairs` need not have a block.
            if (table->bytes[lead] != ByteKind::Lead) {
                continue;
            }
            for (int trail = 0; trail < 256; ++trail) {
                if (IsDefined(data.Pair(static_cast<unsigned char>(lead),
                                        static_cast<unsigned char>(trail)),
                              table->kept)) {
                    table->pairs.set(static_cast<std::size_t>(lead) << 8 | trail);
                }
            }
        }
    }
    return table;
}

// The position of an embedded set's table, -1 for another number.
int EmbeddedIndex(int codePage) {
    const std::span<const EmbeddedTable> tables = EmbeddedTables();
    const auto found = std::lower_bound(
        tables.begin(), tables.end(), codePage,
        [](const EmbeddedTable& table, int number) { return table.codePage < number; });
    // The search gives the first table whose number is not smaller, which may be a different page,
    // hence the equality test.
    return found == tables.end() || found->codePage != codePage
               ? -1
               : static_cast<int>(found - tables.begin());
}

// The table at `index`, built on first use: once built, it is read without a
// lock.
const CodePageTable* BuiltTable(int index) {
    struct Slot {
        std::once_flag once;
        std::unique_ptr<CodePageTable> table;
    };
    // Sized once and never grown: a once_flag can't be moved, and the returned pointers rely on
    // the slots staying put.
    static std::vector<Slot> slots(EmbeddedTables().size());
    Slot& slot = slots[static_cast<std::size_t>(index)];
    // Threads asking for the same table wait for one build; other slots aren't held up. If the
    // build throws, the next call tries again.
    std::call_once(slot.once, [&] {
        slot.table = BuildTable(EmbeddedTables()[static_cast<std::size_t>(index)]);
    });
    return slot.table.get();
}

} // namespace

bool IsKeptPage(int codePage) {
    // Needs kKeptPages in ascending order; a number added out of place could be missed.
    return std::binary_search(std::begin(kKeptPages), std::end(kKeptPages), codePage);
}

const CodePageTable* TableFor(int codePage) {
    const int index = EmbeddedIndex(codePage);
    return index < 0 ? nullptr : BuiltTable(index);
}

const CodePageTable* TableOf(const Charset& charset) {
    return charset.decoding == Decoding::Table ? TableFor(charset.codePage) : nullptr;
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

Charset KeptCharset(int codePage) {
    Charset charset;
    charset.name = "CP" + std::to_string(codePage);
    charset.codePage = codePage;
    charset.decoding = Decoding::Table;
    charset.convert = false;
    charset.cpg = std::to_string(codePage);
    charset.cut = CutRuleFor(codePage);
    return charset;
}

Charset ConvertedCharset(int codePage, std::string name) {
    Charset charset;
    charset.name = std::move(name);
    charset.codePage = codePage;
    charset.decoding = Decoding::Table;
    charset.convert = true;
    // Name and cut rule of the output: after conversion the text is UTF-8, while `codePage` still
    // picks the source table.
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

Charset MacRomanCharset() {
    return ConvertedCharset(10000, "MACINTOSH");
}

} // namespace varnoke::charsets
