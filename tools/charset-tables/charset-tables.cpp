// Writes the character-set tables the engine decodes with, as ICU decodes
// each set, into one C++ source: every byte of the single-byte sets, every
// lead-trail pair of the double-byte ones, and the class of every character
// of the Basic Multilingual Plane (its kind of letter and its script) for the
// detector. Run on the build host; the engine of every platform compiles the
// source it writes.
//
//   charset-tables OUTPUT.cpp
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>

#include "text/CharsetData.h"
#include "text/posix/CharsetConverters.h"

namespace {

// Both sentinels are Unicode noncharacters, so no ordinary character shares their values. They go
// into the written tables unchanged, and Decode refuses a converter result equal to either of
// them.
constexpr char16_t kInvalid = 0xFFFF;
constexpr char16_t kLead = 0xFFFE;

// Owns one ICU converter for its lifetime. Copying is deleted because two owners would both close
// it. Opened must be true before Decode is called.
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
        // By default ICU substitutes a replacement character for bytes it can't map, which would
        // look like a successful decode. With the stop callback such bytes end in an error status,
        // which Decode turns into kInvalid.
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }
    ~Decoder() { ucnv_close(converter_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool Opened() const { return converter_ != nullptr; }

    // The one BMP character the bytes decode to; kLead when they are the
    // start of a longer character; kInvalid otherwise.
    char16_t Decode(const char* bytes, int length, bool& multiple) {
        // Each call stands alone: state left by an earlier truncated or illegal sequence must not
        // join with these bytes.
        ucnv_resetToUnicode(converter_);
        UChar buffer[8];
        UChar* target = buffer;
        const char* source = bytes;
        UErrorCode status = U_ZERO_ERROR;
        // The flush argument is true, so a lone lead byte is reported as truncated instead of
        // being held for a next call with a success status.
        ucnv_toUnicode(converter_, &target, buffer + 8, &source, bytes + length, nullptr, true,
                       &status);
        multiple = false;
        // Tested before U_FAILURE, since the truncated status is itself a failure code and would
        // otherwise come back as kInvalid.
        if (status == U_TRUNCATED_CHAR_FOUND) {
            return kLead;
        }
        if (U_FAILURE(status) || target == buffer) {
            return kInvalid;
        }
        // Sets `multiple` so that the caller can tell a result that doesn't fit one table cell,
        // such as a surrogate pair, from bytes that simply have no mapping; both return kInvalid.
        if (target - buffer != 1 || buffer[0] == kInvalid || buffer[0] == kLead) {
            multiple = true;
            return kInvalid;
        }
        return buffer[0];
    }

private:
    UConverter* converter_ = nullptr;
};

void WriteArray(std::ostream& out, const char* type, const std::string& name,
                const std::vector<unsigned>& values) {
    out << "const " << type << " " << name << "[" << values.size() << "] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Starts a new row at every sixteenth value. The stream is put back to decimal after each
        // one, so that later array sizes and code pages aren't printed in hex.
        out << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << values[i] << std::dec << ",";
    }
    out << "\n};\n";
}

// The character's class: its kind in the low four bits, its script group in
// the high four, as CharsetData.h names them.
unsigned ClassOf(UChar32 c) {
    using namespace varnoke::charsets;
    unsigned kind = kKindOther;
    switch (static_cast<UCharCategory>(u_charType(c))) {
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
        kind = kKindUpper;
        break;
    case U_LOWERCASE_LETTER:
        kind = kKindLower;
        break;
    case U_MODIFIER_LETTER:
        kind = kKindModifier;
        break;
    case U_OTHER_LETTER:
        kind = kKindOtherLetter;
        break;
    // Tab and line feed are control characters to ICU, so they land here too and not with the
    // spaces.
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_FORMAT_CHAR:
        kind = kKindBad;
        break;
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
        kind = kKindMark;
        break;
    case U_SPACE_SEPARATOR:
        kind = kKindSpace;
        break;
    default:
        kind = kKindOther;
        break;
    }
    UErrorCode status = U_ZERO_ERROR;
    unsigned script = kScriptOther;
    switch (uscript_getScript(c, &status)) {
    case USCRIPT_LATIN:
        script = kScriptLatin;
        break;
    case USCRIPT_GREEK:
        script = kScriptGreek;
        break;
    case USCRIPT_CYRILLIC:
        script = kScriptCyrillic;
        break;
    case USCRIPT_HANGUL:
        script = kScriptHangul;
        break;
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
        script = kScriptKana;
        break;
    case USCRIPT_HAN:
        script = kScriptHan;
        break;
    // Characters shared between scripts, such as digits and common punctuation, keep kScriptOther.
    default:
        break;
    }
    // The shift binds tighter than the OR: kind 2 with script 3 gives 0x32. Both must fit in four
    // bits, as the class is stored in a std::uint8_t.
    return kind | script << 4;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: charset-tables OUTPUT.cpp\n";
        return 2;
    }
    using varnoke::charsets::kEmbeddedSets;
    std::ostringstream out;
    // The ICU version is part of the text, so building with another ICU rewrites the output even
    // when the tables come out the same.
    out << "// Written by tools/charset-tables from ICU " << U_ICU_VERSION
        << "; not to be edited.\n"
           "#include \"text/CharsetData.h\"\n\n"
           "namespace varnoke::charsets {\nnamespace {\n\n";
    // Gathers the kTables rows apart from `out`, because they name arrays that must be defined
    // before them.
    std::ostringstream index;
    for (const auto& set : kEmbeddedSets) {
        Decoder decoder(set.converter);
        if (!decoder.Opened()) {
            std::cerr << "charset-tables: ICU has no converter " << set.converter << "\n";
            return 1;
        }
        std::vector<unsigned> bytes(256);
        // 0xFF marks a byte that starts no pair; lead bytes get their row number in the pair table
        // instead.
        std::vector<unsigned> leads(256, 0xFF);
        std::vector<unsigned> pairs;
        bool multiple = false;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            bytes[b] = decoder.Decode(&byte, 1, multiple);
            if (multiple) {
                std::cerr << "charset-tables: " << set.converter << " byte " << b
                          << " is more than one UTF-16 unit\n";
                return 1;
            }
        }
        for (int lead = 0; lead < 256; ++lead) {
            if (bytes[lead] != kLead) {
                continue;
            }
            // Each lead adds exactly 256 cells, so the size gives the next row: the third lead
            // finds 512 cells and gets row 2. A pair's character is then at row * 256 + trail.
            leads[lead] = static_cast<unsigned>(pairs.size() / 256);
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char16_t c = decoder.Decode(pair, 2, multiple);
                if (multiple || c == kLead) {
                    std::cerr << "charset-tables: " << set.converter << " pair " << lead << " "
                              << trail << " is not one BMP character\n";
                    return 1;
                }
                // Pairs without a mapping are stored as kInvalid, not skipped, which keeps every
                // row 256 wide.
                pairs.push_back(c);
            }
        }
        // The code page number makes the array names unique, so two sets in kEmbeddedSets must not
        // share one.
        const std::string id = std::to_string(set.codePage);
        WriteArray(out, "char16_t", "kBytes" + id, bytes);
        // A set with no lead bytes gets no pair arrays, and its index row holds nullptr for both.
        if (!pairs.empty()) {
            WriteArray(out, "std::uint8_t", "kLeads" + id, leads);
            WriteArray(out, "char16_t", "kPairs" + id, pairs);
        }
        index << "    {" << set.codePage << ", kBytes" << id << ", "
              << (pairs.empty() ? "nullptr" : "kLeads" + id) << ", "
              << (pairs.empty() ? "nullptr" : "kPairs" + id) << "},\n";
    }
    std::vector<unsigned> classes(0x10000);
    for (UChar32 c = 0; c < 0x10000; ++c) {
        classes[static_cast<std::size_t>(c)] = ClassOf(c);
    }
    WriteArray(out, "std::uint8_t", "kClasses", classes);
    out << "\nconst EmbeddedTable kTables[] = {\n"
        << index.str() << "};\n\n} // namespace\n\n"
        << "std::span<const EmbeddedTable> EmbeddedTables() {\n    return kTables;\n}\n\n"
        << "unsigned CharacterClass(char32_t c) {\n"
           "    return c < 0x10000 ? kClasses[c] : (kKindOtherLetter | kScriptOther << 4);\n}\n\n"
           "} // namespace varnoke::charsets\n";
    // Written only when it changed, so the engine is not rebuilt for nothing.
    const std::string text = out.str();
    {
        // The inner block closes the reader before the same path is opened for truncation. If the
        // file doesn't exist yet, `old` tests false and the text is written.
        std::ifstream old(argv[1], std::ios::binary);
        std::ostringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == text) {
            return 0;
        }
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    return file.good() ? 0 : 1;
}
