// Point tables as spreadsheets write them in each language's code page, for
// measuring the character-set detector: the same columns (NAME, ADDRESS,
// EAST, NORTH, DEPTH, REMARK) with names, addresses and remarks in the
// language and numbers in the other columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnoke::test {

enum class Language {
    Korean,
    Japanese,
    German,
    French,
    Czech,
    Polish,
    Russian,
    Greek,
    ChineseSimplified,
    ChineseTraditional,
    Spanish,
    Swedish,
    Hungarian,
    Turkish,
    Lithuanian,
    Ascii,
};

struct CorpusLanguage {
    Language language;
    const char* label;    // for the results table
    const char* hint;     // the language hint of a matching locale
    const char* codePage; // the Windows code page a spreadsheet there writes, e.g. "949"
    const char* icuName;  // the ICU converter that writes it
};

// Every language of the measurement with its code page.
const std::vector<CorpusLanguage>& CorpusLanguages();

// Tables in sets that uchardet's answers do not stand for (Turkish 1254,
// Lithuanian 1257, Russian in KOI8-R, Japanese in EUC-JP, ...): for each,
// "not sure" or the right code page is the only right answer.
const std::vector<CorpusLanguage>& UnnamedCorpusLanguages();

// How much of a line is in the language.
enum class Shape {
    Full,      // the name, the address and the remark
    NamesOnly, // the name; the address and the remark are ASCII codes
};

// The table in UTF-8: a header and `lines` data lines, each line ended by
// `lineEnd`.
std::string PointTableUtf8(Language language, int lines, std::string_view lineEnd = "\r\n",
                           Shape shape = Shape::Full);

// Like PointTableUtf8, with the names, addresses and remarks picked at random
// (the same for the same seed).
std::string ShuffledPointTableUtf8(Language language, int lines, unsigned seed,
                                   Shape shape = Shape::Full);

// Lists of places across borders, as a GIS table of one region holds them:
// the letters of several languages side by side.
struct PlaceList {
    const char* label;
    const char* codePage; // the Windows code page the list is written in
    const char* icuName;
    std::vector<const char*> names;
};

// Western, Nordic and Iberian lists in 1252, a Central European one in
// 1250, a Baltic one in 1257.
const std::vector<PlaceList>& PlaceLists();

// The list as a table in UTF-8: ID, NAME, EAST, NORTH and `lines` data lines
// (the names in order, from the start again after the last), CR LF.
std::string PlaceTableUtf8(const PlaceList& list, int lines);

// `utf8` written in the ICU converter `icuName`; empty when a character has
// no byte form there (the corpus is chosen so that it never happens).
std::string EncodeFromUtf8(std::string_view utf8, const char* icuName);

// The path of the table `name` in tests/fixtures/charsets.
std::string CharsetFixturePath(const std::string& name);
// The bytes of that table; empty when it cannot be read.
std::string CharsetFixture(const std::string& name);

} // namespace varnoke::test
