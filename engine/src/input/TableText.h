// How the engine reads a table's characters: its character set and its line
// end, decided once from the table itself before any file is published.
//
// - A byte-order mark decides (UTF-8, UTF-16 LE or BE, UTF-32 LE or BE), and
//   so does a first line with a NUL in every second byte (UTF-16).
// - Without one, a table whose start is valid UTF-8 is taken for UTF-8; the
//   run then checks every line, and a line that is not UTF-8 sends it back
//   here for the whole table (see Decide with `wholeTable`).
// - A table that is not valid UTF-8 is looked at as a whole: where some lines
//   are multi-byte UTF-8 and others are not, it mixes two sets (unless the
//   UTF-8 lines are, as they can be by chance, characters of a two-byte code
//   page that was found with confidence); otherwise the legacy detector names
//   its code page, or says it cannot.
// - The first line end decides: a lone CR makes CR the line end throughout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

#include "input/LineReader.h"
#include "text/Charset.h"
#include "text/Utf8.h" // AsciiPrefix, Utf8KindOf: what the run asks of each line

namespace varnoke {

struct TextForm {
    Charset charset;
    char lineEnd = '\n';
    // Decided from the table's start only (UTF-8): the run checks every line.
    bool provisional = false;
    // The user named the set: a line that is not valid in it refuses the run.
    bool named = false;
    // A legacy code page that could not be told: no .cpg; the likeliest sets.
    bool sure = true;
    std::vector<std::string> likely;

    bool operator==(const TextForm&) const = default;
};

struct TextDecision {
    enum class Verdict {
        Text,      // `form` says how to read it
        NotText,   // a binary file, a spreadsheet: "TXT file is not a text table."
        Mixed,     // UTF-8 and another set: `line` is where the second shows
        NotNamed,  // not valid in the set the user named, from `line` on
        ReadError, // the table could not be read
    } verdict = Verdict::Text;
    TextForm form;
    long line = 0;
};

// Decides how `reader`'s table is to be read, and rewinds the reader to its
// start with that layout (`decoder` is set up to decode it, where needed).
// `wholeTable` looks at every line, also where the start is valid UTF-8.
TextDecision DecideText(LineReader& reader, const TextOptions& options, bool wholeTable,
                        class TableDecoder& decoder);

// The language hint the options give: theirs, or the environment's.
std::string LanguageOf(const TextOptions& options);

// Decodes a table's bytes to UTF-8 through the transcoder, for LineReader.
class TableDecoder final : public TextDecoder {
public:
    // Sets the decoder up for `charset`; false when there is nothing to
    // decode (bytes kept) or ICU cannot.
    bool Use(const Charset& charset, InvalidBytes invalid);
    bool Decode(std::string_view raw, std::string& text, bool last) override;
    bool Restart() override;

private:
    Charset charset_;
    InvalidBytes invalid_ = InvalidBytes::Substitute;
    Utf8Transcoder transcoder_;
};

// True when `bytes` look like no text table: more control characters than
// text has (a binary file, a spreadsheet's .xlsx).
bool LooksBinary(std::string_view bytes);

} // namespace varnoke
