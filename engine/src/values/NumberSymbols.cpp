// A table's number symbols: the bytes of UTF-8's, and those of a kept code
// page read from its table.
#include "values/NumberSymbols.h"

#include <cstring>

#include "text/CharsetTables.h"

namespace varnoke {

// Fills the row of `kind` from the front. A length of 0 marks a free entry, so the used ones come
// first and a duplicate is met before any free entry. When the row is full, a new text is left
// out.
void NumberSymbols::Add(Kind kind, std::string_view text) {
    // An empty text would leave its entry looking free, and one longer than the entry would be
    // copied past its end.
    if (text.empty() || text.size() > sizeof(Bytes::text)) {
        return;
    }
    for (Bytes& entry : bytes[kind]) {
        if (entry.length == 0) {
            entry.length = static_cast<std::uint8_t>(text.size());
            std::memcpy(entry.text, text.data(), text.size());
            return;
        }
        if (std::string_view(entry.text, entry.length) == text) {
            return;
        }
    }
}

const NumberSymbols& Utf8NumberSymbols() {
    // Built once, on the first call; callers may keep the reference, as SymbolsOr does when it is
    // given no table.
    static const NumberSymbols symbols = [] {
        NumberSymbols utf8;
        utf8.Add(NumberSymbols::Space, "\xC2\xA0");     // U+00A0
        utf8.Add(NumberSymbols::Space, "\xE2\x80\xAF"); // U+202F
        utf8.Add(NumberSymbols::Degree, "\xC2\xB0");
        utf8.Add(NumberSymbols::Prime, "\xE2\x80\xB2");
        utf8.Add(NumberSymbols::DoublePrime, "\xE2\x80\xB3");
        return utf8;
    }();
    return symbols;
}

NumberSymbols NumberSymbolsOf(const Charset& charset) {
    // Converted text is UTF-8 by the time its cells are read, whatever the source set was.
    if (charset.convert || charset.decoding == Decoding::Utf8) {
        return Utf8NumberSymbols();
    }
    NumberSymbols symbols;
    const charsets::CodePageTable* table = charsets::TableOf(charset);
    if (table == nullptr) {
        return symbols;
    }
    // Sets `kind` only when it returns true. These are the same five characters that
    // Utf8NumberSymbols spells out in bytes.
    const auto kindOf = [](char32_t c, NumberSymbols::Kind& kind) {
        switch (c) {
        case 0x00A0:
        case 0x202F:
            kind = NumberSymbols::Space;
            return true;
        case 0x00B0:
            kind = NumberSymbols::Degree;
            return true;
        case 0x2032:
            kind = NumberSymbols::Prime;
            return true;
        case 0x2033:
            kind = NumberSymbols::DoublePrime;
            return true;
        default:
            return false;
        }
    };
    // Bytes below 0x80 are skipped: BlankAt looks for a no-break space only where the high bit is
    // set.
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        NumberSymbols::Kind kind{};
        const char first = static_cast<char>(lead);
        if (table->bytes[lead] == charsets::ByteKind::Single) {
            if (kindOf(table->characters[lead], kind)) {
                // The view points at a local, which is enough because Add copies the bytes.
                symbols.Add(kind, std::string_view(&first, 1));
            }
        } else if (table->bytes[lead] == charsets::ByteKind::Lead) {
            for (unsigned trail = 0x40; trail < 0x100; ++trail) {
                const auto l = static_cast<unsigned char>(lead);
                const auto t = static_cast<unsigned char>(trail);
                // PairValid comes first, so that PairCharacter is asked only about valid pairs. In
                // 932, lead 81 with trail 8B gives U+00B0, stored as a two-byte Degree.
                if (table->PairValid(l, t) && kindOf(table->PairCharacter(l, t), kind)) {
                    const char pair[2] = {first, static_cast<char>(trail)};
                    symbols.Add(kind, std::string_view(pair, 2));
                }
            }
        }
    }
    return symbols;
}

} // namespace varnoke
