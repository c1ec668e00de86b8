#include "values/NumberSymbols.h"

#include "text/CharsetTables.h"

namespace varnoke {

NumberSymbols NumberSymbolsOf(const Charset& charset) {
    if (charset.convert || charset.decoding == Decoding::Utf8) {
        return Utf8NumberSymbols();
    }
    NumberSymbols symbols;
    const charsets::CodePageTable* table = charsets::TableOf(charset);
    if (table == nullptr) {
        return symbols;
    }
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
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        NumberSymbols::Kind kind{};
        const char first = static_cast<char>(lead);
        if (table->bytes[lead] == charsets::ByteKind::Single) {
            if (kindOf(table->characters[lead], kind)) {
                symbols.Add(kind, std::string_view(&first, 1));
            }
        } else if (table->bytes[lead] == charsets::ByteKind::Lead) {
            for (unsigned trail = 0x40; trail < 0x100; ++trail) {
                const auto l = static_cast<unsigned char>(lead);
                const auto t = static_cast<unsigned char>(trail);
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
