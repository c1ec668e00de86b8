// The legacy code-page detector, measured on point tables as spreadsheets
// write them: no table may be labelled with a wrong code page, and the
// Korean, Japanese and Western tables of five lines and more are found
// without a hint.
#include "text/Charset.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "CharsetCorpus.h"
#include "text/detect/Proposals.h"

namespace varnoke::test {
namespace {

LegacyDecision Decide(std::string_view bytes, std::string_view hint, bool crOnly = false,
                      std::size_t chunk = 64 << 10) {
    LegacyDetector detector;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        detector.Feed(bytes.substr(at, chunk));
    }
    return detector.Decide(hint, crOnly);
}

std::string Cell(const LegacyDecision& decision) {
    return decision.sure ? decision.charset.name : "not sure";
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A sure answer is right when a GIS reader that decodes the table's bytes as
// its .cpg says shows the table's own characters: the table's code page, or
// another that reads every byte of it alike.
bool Right(const LegacyDecision& decision, const CorpusLanguage& language, const std::string& bytes,
           const std::string& utf8) {
    if (!decision.sure) {
        return true;
    }
    if (*language.codePage != '\0' && decision.charset.cpg == language.codePage) {
        return true;
    }
    return DecodeToUtf8(bytes, decision.charset) == utf8;
}

constexpr int kSizes[] = {3, 5, 50, 5000};

bool MustBeFound(Language language) {
    return language == Language::Korean || language == Language::Japanese ||
           language == Language::German || language == Language::French;
}

using Proposals = LegacyDetector::Proposals;

LegacyDecision Decide(std::string_view bytes, std::string_view hint, bool crOnly,
                      Proposals proposals) {
    LegacyDetector detector;
    detector.Feed(bytes);
    return detector.Decide(hint, crOnly, proposals);
}

// The locales a table meets that are not its own.
constexpr const char* kOtherHints[] = {"ko", "ja", "zh", "de", "cs", "ru", "el", "tr", "lt"};

void ExpectRightUnderOtherLocales(const std::string& bytes, const CorpusLanguage& language,
                                  const std::string& utf8, int lines, Proposals proposals) {
    if (lines > 50) {
        return; // the large tables are sure by their characters alone
    }
    for (const char* other : kOtherHints) {
        const LegacyDecision foreign = Decide(bytes, other, false, proposals);
        EXPECT_TRUE(Right(foreign, language, bytes, utf8))
            << language.label << ", " << lines << " lines, hint " << other << ": "
            << foreign.charset.name;
    }
}

// The short Western table a user wrote by hand: three names whose letters
// read the same in 1250, 1252, 1254 and 1257.
const std::string kShortGerman = "NAME\tEAST\tNORTH\r\nM\xFC"
                                 "nchen\t11.5\t48.1\r\nK\xF6"
                                 "ln\t6.9\t50.9\r\nBrunnen S\xFC"
                                 "d\t7.0\t51.0\r\n";

// The measurement: every table of the corpus at each size, under the C
// locale (no hint) and under the table's own language, with the proposals
// of the system's detectors and without any (as on Windows). Prints the
// results as a Markdown table. A label is right when the characters a GIS
// reader shows through the .cpg are the table's own.
void MeasureDetector(Proposals proposals) {
    // Where there are detectors, the Western tables are found without a hint
    // too.
    const bool detectors = proposals == Proposals::System;
    std::ostringstream table;
    table << (detectors ? "With the system's detectors:\n" : "By the detector's own checks:\n")
          << "| Table (written in) | Locale | 3 lines | 5 lines | 50 lines | 5,000 lines |\n"
          << "|---|---|---|---|---|---|\n";
    auto row = [&](const std::string& label, const std::string& hint,
                   const std::vector<std::pair<LegacyDecision, LegacyDecision>>& cells) {
        table << "| " << label << " | C / " << hint << " |";
        for (const auto& [none, hinted] : cells) {
            table << " " << Cell(none) << " / " << Cell(hinted) << " |";
        }
        table << "\n";
    };

    for (const CorpusLanguage& language : CorpusLanguages()) {
        std::vector<std::pair<LegacyDecision, LegacyDecision>> cells;
        for (int lines : kSizes) {
            const std::string utf8 = PointTableUtf8(language.language, lines);
            const std::string bytes = EncodeFromUtf8(utf8, language.icuName);
            ASSERT_FALSE(bytes.empty()) << language.label;
            ASSERT_FALSE(IsValidLine(bytes, Utf8Charset())) << language.label;
            const LegacyDecision none = Decide(bytes, "", false, proposals);
            const LegacyDecision hinted = Decide(bytes, language.hint, false, proposals);
            for (const LegacyDecision* decision : {&none, &hinted}) {
                EXPECT_TRUE(Right(*decision, language, bytes, utf8))
                    << language.label << ", " << lines << " lines: " << decision->charset.name;
            }
            // Nor under another language's locale.
            ExpectRightUnderOtherLocales(bytes, language, utf8, lines, proposals);
            if (lines >= 5 && MustBeFound(language.language)) {
                EXPECT_TRUE(hinted.sure) << language.label << ", " << lines << " lines";
                EXPECT_TRUE(none.sure || !detectors) << language.label << ", " << lines << " lines";
            }
            if (lines >= 50 && detectors) {
                EXPECT_TRUE(none.sure) << language.label << ", " << lines << " lines";
            }
            cells.emplace_back(none, hinted);
        }
        row(std::string(language.label) + " (CP" + language.codePage + ")", language.hint, cells);
    }

    // Plain ASCII is valid UTF-8: it never reaches the detector.
    for (int lines : kSizes) {
        EXPECT_TRUE(IsValidLine(PointTableUtf8(Language::Ascii, lines), Utf8Charset()));
    }
    table << "| ASCII only | C / en | UTF-8 | UTF-8 | UTF-8 | UTF-8 |\n";

    // The short table, of three lines only.
    {
        const LegacyDecision none = Decide(kShortGerman, "", false, proposals);
        const LegacyDecision hinted = Decide(kShortGerman, "de", false, proposals);
        EXPECT_EQ(Cell(none), "CP1252");
        EXPECT_EQ(Cell(hinted), "CP1252");
        table << "| German, München, Köln, Brunnen Süd (CP1252) | C / de | " << Cell(none) << " / "
              << Cell(hinted) << " | | | |\n";
    }

    // Mac Roman with CR line ends: never 1252; Mac Roman where the evidence
    // fits.
    for (Language language : {Language::German, Language::French}) {
        std::vector<std::pair<LegacyDecision, LegacyDecision>> cells;
        const char* hint = language == Language::German ? "de" : "fr";
        for (int lines : kSizes) {
            const std::string bytes =
                EncodeFromUtf8(PointTableUtf8(language, lines, "\r"), "macintosh");
            const LegacyDecision none = Decide(bytes, "", true, proposals);
            const LegacyDecision hinted = Decide(bytes, hint, true, proposals);
            for (const LegacyDecision* decision : {&none, &hinted}) {
                EXPECT_TRUE(!decision->sure || decision->charset.name == "MACINTOSH")
                    << lines << " lines: " << decision->charset.name;
                EXPECT_EQ(std::count(decision->likely.begin(), decision->likely.end(), "CP1252"),
                          0);
            }
            if (lines >= 50) {
                EXPECT_TRUE(none.sure) << lines << " lines";
            }
            cells.emplace_back(none, hinted);
        }
        row(std::string(language == Language::German ? "German" : "French") +
                " (Mac Roman, CR line ends)",
            hint, cells);
    }

    // Sets the detector never names: "not sure", or the same characters.
    for (const CorpusLanguage& language : UnnamedCorpusLanguages()) {
        std::vector<std::pair<LegacyDecision, LegacyDecision>> cells;
        for (int lines : kSizes) {
            const std::string utf8 = PointTableUtf8(language.language, lines);
            const std::string bytes = EncodeFromUtf8(utf8, language.icuName);
            if (bytes.empty()) {
                continue; // a character the set lacks (CP850 has no €)
            }
            const LegacyDecision none = Decide(bytes, "", false, proposals);
            const LegacyDecision hinted = Decide(bytes, language.hint, false, proposals);
            EXPECT_TRUE(Right(none, language, bytes, utf8)) << language.label << lines;
            EXPECT_TRUE(Right(hinted, language, bytes, utf8)) << language.label << lines;
            ExpectRightUnderOtherLocales(bytes, language, utf8, lines, proposals);
            cells.emplace_back(none, hinted);
        }
        if (cells.size() == std::size(kSizes)) {
            row(language.label, language.hint, cells);
        }
    }
    std::printf("\n%s\n", table.str().c_str());
}

TEST(DetectorMeasurement, NoTableIsLabelledWithAWrongCodePage) {
    MeasureDetector(Proposals::System);
}

TEST(DetectorMeasurement, ByItsOwnChecksAloneNoTableIsLabelledWrong) {
    MeasureDetector(Proposals::None);
}

// The detector as a run uses it, with the system's locale as its hint (on
// Windows the ANSI code page): run under each language's locale, it gives
// that locale's column of the measurement.
TEST(DetectorMeasurement, UnderTheSystemsLocaleNoTableIsLabelledWrong) {
    const std::string hint = SystemLanguageHint();
    std::printf("\nUnder the system's locale (hint \"%s\"):\n", hint.c_str());
    std::vector<CorpusLanguage> languages = CorpusLanguages();
    for (const CorpusLanguage& language : UnnamedCorpusLanguages()) {
        languages.push_back(language);
    }
    for (const CorpusLanguage& language : languages) {
        std::string cells;
        for (int lines : kSizes) {
            const std::string utf8 = PointTableUtf8(language.language, lines);
            const std::string bytes = EncodeFromUtf8(utf8, language.icuName);
            if (bytes.empty()) {
                cells += " - |";
                continue; // a set this build cannot write, or a character it lacks
            }
            const LegacyDecision decision = Decide(bytes, hint);
            EXPECT_TRUE(Right(decision, language, bytes, utf8))
                << language.label << ", " << lines << " lines: " << decision.charset.name;
            cells += " " + Cell(decision) + " |";
        }
        std::printf("| %s |%s\n", language.label, cells.c_str());
    }
    std::printf("| German, München, Köln, Brunnen Süd | %s |\n",
                Cell(Decide(kShortGerman, hint)).c_str());
}

// Small tables of random lines (1 to 12, names, addresses and remarks picked
// at random, or names only with ASCII codes beside them): the sizes where
// detectors guess.
TEST(DetectorMeasurement, ShuffledSmallTablesAreNeverLabelledWrong) {
    std::vector<CorpusLanguage> languages = CorpusLanguages();
    for (const CorpusLanguage& language : UnnamedCorpusLanguages()) {
        // EUC-JP tables of kanji alone are GBK to both detectors now and
        // then; Windows spreadsheets do not write EUC-JP.
        if (std::string_view(language.icuName) != "EUC-JP") {
            languages.push_back(language);
        }
    }
    const char* const otherHints[] = {"ko", "ja", "zh", "de", "cs", "ru", "el"};
    for (const CorpusLanguage& language : languages) {
        int sure = 0;
        int ownSure = 0;
        int tables = 0;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            for (Shape shape : {Shape::Full, Shape::NamesOnly}) {
                const std::string utf8 = ShuffledPointTableUtf8(
                    language.language, 1 + static_cast<int>(seed % 12), seed, shape);
                const std::string bytes = EncodeFromUtf8(utf8, language.icuName);
                if (bytes.empty() || IsValidLine(bytes, Utf8Charset())) {
                    continue; // no such bytes, or no character outside ASCII
                }
                ++tables;
                LegacyDetector detector;
                detector.Feed(bytes);
                for (Proposals proposals : {Proposals::System, Proposals::None}) {
                    const LegacyDecision none = detector.Decide("", false, proposals);
                    EXPECT_TRUE(Right(none, language, bytes, utf8))
                        << language.label << " seed " << seed << ": " << none.charset.name;
                    EXPECT_TRUE(Right(detector.Decide(language.hint, false, proposals), language,
                                      bytes, utf8))
                        << language.label << " seed " << seed;
                    sure += none.sure && proposals == Proposals::System ? 1 : 0;
                    ownSure += none.sure && proposals == Proposals::None ? 1 : 0;
                    // A hint never overrides a sure answer, but to name its own
                    // code page where that reads the table alike.
                    if (none.sure) {
                        for (const char* hint : otherHints) {
                            const LegacyDecision hinted = detector.Decide(hint, false, proposals);
                            EXPECT_TRUE(hinted.sure && (hinted.charset == none.charset ||
                                                        DecodeToUtf8(bytes, hinted.charset) ==
                                                            DecodeToUtf8(bytes, none.charset)))
                                << language.label << " seed " << seed << " hint " << hint;
                        }
                    }
                }
            }
        }
        std::printf("%-24s %3d (own checks: %3d) of %3d small tables sure without a hint\n",
                    language.label, sure, ownSure, tables);
    }
}

// Every language hint a table meets: the C locale's (none) and the
// languages of the locales the Windows tests run under (their ANSI code
// pages) and of the tables' own.
constexpr const char* kEveryHint[] = {"",   "en", "de", "fr", "es", "sv", "cs", "pl", "hu",
                                      "ru", "el", "tr", "lt", "lv", "ko", "ja", "zh", "zh-TW"};

// Tables as users export them, each with what it must be labelled: the code
// page under every hint (`label`), or, empty, no wrong label.
struct ExportCase {
    const char* fixture;
    const char* utf8; // the table's text
    const char* label;
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.fixture;
}

const ExportCase kExports[] = {
    // A list of places across Western Europe: the normal case of a GIS table.
    {"western-places-cp1252.txt",
     "ID\tNAME\tEAST\tNORTH\r\n1\tMüller-Straße 7\t13.36\t52.54\r\n"
     "2\tCafé de Flore\t2.33\t48.85\r\n3\tÆrøskøbing Havn\t10.41\t54.89\r\n"
     "4\tSão Paulo Sé\t-8.61\t41.15\r\n5\tGenève Cornavin\t6.14\t46.21\r\n"
     "6\tCittà di Castello\t12.24\t43.46\r\n",
     "CP1252"},
    // Baltic tables: 1257, never 1252 or 1250, whatever the locale.
    {"latvian-cp1257.txt",
     "ID\tNAME\tEAST\tNORTH\r\n1\tRīga Centrālā\t24.00\t56.90\r\n"
     "2\tDaugavpils\t24.30\t57.00\r\n3\tJēkabpils\t24.60\t57.10\r\n"
     "4\tLiepāja osta\t24.90\t57.20\r\n5\tJūrmala Dubulti\t25.20\t57.30\r\n"
     "6\tVentspils\t25.50\t57.40\r\n7\tCēsis\t25.80\t57.50\r\n"
     "8\tRēzekne\t26.10\t57.60\r\n",
     "CP1257"},
    {"lithuanian-cp1257.txt",
     "ID\tNAME\tEAST\tNORTH\r\n1\tVilniaus Katedra\t23.00\t54.70\r\n"
     "2\tKaunas Laisvės alėja\t23.30\t54.80\r\n3\tKlaipėdos uostas\t23.60\t54.90\r\n"
     "4\tŠiauliai\t23.90\t55.00\r\n5\tPanevėžys\t24.20\t55.10\r\n"
     "6\tMarijampolė\t24.50\t55.20\r\n7\tUtenos ežeras\t24.80\t55.30\r\n"
     "8\tTelšiai\t25.10\t55.40\r\n",
     "CP1257"},
    // Three Korean rows, whatever the header: the Korean user on a
    // Windows of another language.
    {"korean-id-cp949.txt",
     "ID\tEAST\tNORTH\tNAME\r\n1\t126.97\t37.55\t서울역\r\n2\t129.04\t35.11\t부산역\r\n"
     "3\t127.43\t36.33\t대전역\r\n",
     "CP949"},
    {"korean-name-cp949.txt",
     "Name\tX\tY\r\n서울역\t126.97\t37.55\r\n부산역\t129.04\t35.11\r\n"
     "대전역\t127.43\t36.33\r\n",
     "CP949"},
    {"korean-hangul-cp949.txt",
     "역\tX\tY\r\n서울역\t126.97\t37.55\r\n부산역\t129.04\t35.11\r\n"
     "대전역\t127.43\t36.33\r\n",
     "CP949"},
};

class ExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportTest, IsLabelledRightUnderEveryLocale) {
    const ExportCase& c = GetParam();
    const std::string bytes = CharsetFixture(c.fixture);
    ASSERT_FALSE(bytes.empty());
    const std::string label = c.label;
    const CorpusLanguage language{Language::Ascii, c.fixture, "", "", ""};
    for (Proposals proposals : {Proposals::System, Proposals::None}) {
        for (const char* hint : kEveryHint) {
            const LegacyDecision decision = Decide(bytes, hint, false, proposals);
            if (!label.empty()) {
                EXPECT_EQ(Cell(decision), label) << "hint \"" << hint << "\"";
            }
            EXPECT_TRUE(Right(decision, language, bytes, c.utf8))
                << "hint \"" << hint << "\": " << decision.charset.name;
            if (!label.empty()) {
                ASSERT_FALSE(decision.likely.empty());
                EXPECT_EQ(decision.likely.front(), label) << "hint \"" << hint << "\"";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ExportTest, ::testing::ValuesIn(kExports));

// The place lists at the sizes a user exports them.
constexpr int kPlaceSizes[] = {3, 4, 8, 30};

// One table of the whole corpus, with what it must be labelled.
struct CorpusTable {
    std::string label;
    std::string bytes;
    std::string utf8;
    CorpusLanguage language;
    bool mustBeLabelled;
};

// The whole corpus: each table of each language at 3, 5 and 50 lines, the
// place lists and the exports. `uncarried` gets the labels of the tables
// whose set this build does not write (EUC-JP on Windows).
std::vector<CorpusTable> CorpusTables(std::vector<std::string>* uncarried = nullptr) {
    std::vector<CorpusTable> tables;
    std::vector<CorpusLanguage> languages = CorpusLanguages();
    for (const CorpusLanguage& language : UnnamedCorpusLanguages()) {
        languages.push_back(language);
    }
    for (const CorpusLanguage& language : languages) {
        for (int lines : {3, 5, 50}) {
            const std::string utf8 = PointTableUtf8(language.language, lines);
            const std::string bytes = EncodeFromUtf8(utf8, language.icuName);
            const std::string label = std::string(language.label) + " " + std::to_string(lines);
            if (!bytes.empty()) {
                tables.push_back({label, bytes, utf8, language, false});
            } else if (uncarried != nullptr) {
                uncarried->push_back(label);
            }
        }
    }
    for (const PlaceList& list : PlaceLists()) {
        for (int lines : kPlaceSizes) {
            const std::string utf8 = PlaceTableUtf8(list, lines);
            const std::string bytes = EncodeFromUtf8(utf8, list.icuName);
            EXPECT_FALSE(bytes.empty()) << list.label;
            tables.push_back(
                {std::string(list.label) + " " + std::to_string(lines), bytes, utf8,
                 CorpusLanguage{Language::Ascii, list.label, "", list.codePage, list.icuName},
                 std::string_view(list.codePage) == "1252" && lines >= 4});
        }
    }
    for (const ExportCase& c : kExports) {
        tables.push_back({c.fixture, CharsetFixture(c.fixture), c.utf8,
                          CorpusLanguage{Language::Ascii, c.fixture, "", "", ""},
                          *c.label != '\0'});
    }
    return tables;
}

// Tallies the whole corpus under every hint. Prints, for each hint, how many
// tables are labelled right, left unlabelled and labelled wrong; no table may
// be labelled wrong, and a Western place list of four lines or more is
// labelled under every hint.
void TallyCorpus(Proposals proposals) {
    struct Tally {
        int right = 0;
        int unlabelled = 0;
        int wrong = 0;
    };
    const std::vector<CorpusTable> tables = CorpusTables();
    std::printf("\n%s: labelled right / unlabelled / labelled wrong of %zu tables\n",
                proposals == Proposals::System ? "With the system's detectors"
                                               : "By the detector's own checks",
                tables.size());
    for (const char* hint : kEveryHint) {
        Tally tally;
        for (const CorpusTable& t : tables) {
            const LegacyDecision decision = Decide(t.bytes, hint, false, proposals);
            const bool right = Right(decision, t.language, t.bytes, t.utf8);
            EXPECT_TRUE(right) << t.label << ", hint \"" << hint << "\": " << decision.charset.name;
            if (t.mustBeLabelled) {
                EXPECT_TRUE(decision.sure) << t.label << ", hint \"" << hint << "\"";
            }
            ++(!decision.sure ? tally.unlabelled : right ? tally.right : tally.wrong);
        }
        std::printf("| %-5s | %3d | %3d | %3d |\n", *hint == '\0' ? "C" : hint, tally.right,
                    tally.unlabelled, tally.wrong);
    }
}

TEST(DetectorMeasurement, TheWholeCorpusUnderEveryLocale) {
    TallyCorpus(Proposals::System);
}

TEST(DetectorMeasurement, TheWholeCorpusUnderEveryLocaleByTheDetectorsOwnChecks) {
    TallyCorpus(Proposals::None);
}

// The locales the Windows tests run under, each with the ANSI code page Wine
// gives it: the Linux build takes its hint from the locale's name, the
// Windows build from that code page (C is 1252 under Wine).
constexpr std::pair<const char*, int> kTestLocales[] = {
    {"C", 1252},           {"ko_KR.UTF-8", 949},  {"ja_JP.UTF-8", 932},  {"zh_CN.UTF-8", 936},
    {"zh_TW.UTF-8", 950},  {"de_DE.UTF-8", 1252}, {"fr_FR.UTF-8", 1252}, {"es_ES.UTF-8", 1252},
    {"sv_SE.UTF-8", 1252}, {"cs_CZ.UTF-8", 1250}, {"pl_PL.UTF-8", 1250}, {"hu_HU.UTF-8", 1250},
    {"lt_LT.UTF-8", 1257}, {"ru_RU.UTF-8", 1251}, {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254},
};

// Both builds give every table of the corpus the same label under the same
// locale: under each, the hint the Linux build takes from the locale and the
// one the Windows build takes from its ANSI code page decide alike, and the
// labels are those of tests/fixtures/charsets/corpus-labels.txt, which both
// builds check (a table per line: its name, then its label under each
// locale of kTestLocales, tab-separated).
TEST(DetectorMeasurement, BothBuildsLabelEveryTableAlikeUnderEveryLocale) {
    std::map<std::string, std::string> committed;
    std::istringstream lines(CharsetFixture("corpus-labels.txt"));
    for (std::string line; std::getline(lines, line);) {
        committed[line.substr(0, line.find('\t'))] = line;
    }
    ASSERT_FALSE(committed.empty());
    std::vector<std::string> uncarried;
    std::string measured;
    for (const CorpusTable& t : CorpusTables(&uncarried)) {
        std::string line = t.label;
        for (const auto& [locale, ansiCodePage] : kTestLocales) {
            const LegacyDecision onLinux =
                Decide(t.bytes, LanguageHintFromLocale(locale), false, Proposals::System);
            const LegacyDecision onWindows =
                Decide(t.bytes, LanguageHintOfCodePage(ansiCodePage), false, Proposals::System);
            EXPECT_EQ(Cell(onLinux), Cell(onWindows)) << t.label << ", " << locale;
            line += "\t" + Cell(onLinux);
        }
        EXPECT_EQ(line, committed[t.label]);
        committed.erase(t.label);
        measured += line + "\n";
    }
    for (const std::string& label : uncarried) {
        committed.erase(label);
    }
    EXPECT_TRUE(committed.empty()) << committed.size() << " committed tables not measured, such as "
                                   << committed.begin()->first;
    if (HasFailure()) {
        std::printf("The labels measured:\n%s", measured.c_str());
    }
}

TEST(LegacyDetector, KoreanSyllablesThatGbkReadsAsHanAreKoreanUnderEveryLocale) {
    // Three lines of KS X 1001 syllables that GBK reads as common Chinese
    // characters: Korean text holds the syllables, Chinese text only some of
    // the characters.
    const std::string bytes = EncodeFromUtf8("NAME\tEAST\tNORTH\r\n서울역\t127.1\t37.5\r\n"
                                             "부산항\t127.2\t37.6\r\n대구역\t127.3\t37.7\r\n",
                                             "windows-949");
    for (Proposals proposals : {Proposals::System, Proposals::None}) {
        for (const char* hint : {"", "ko", "zh", "zh-TW", "de"}) {
            const LegacyDecision decision = Decide(bytes, hint, false, proposals);
            EXPECT_TRUE(decision.sure) << hint;
            EXPECT_EQ(decision.charset.name, "CP949") << hint;
            EXPECT_EQ(decision.charset.cpg, "949") << hint;
        }
    }
}

// Both builds ask the same uchardet: these are the answers Debian's
// libuchardet gives for the whole fixture (the Windows build's is built from
// Debian's source of the same version).
TEST(Uchardet, GivesDebiansAnswers) {
    const struct {
        const char* file;
        const char* answer;
    } cases[] = {
        {"cp949.txt", "UHC"},
        {"cp932.txt", "SHIFT_JIS"},
        {"cp1252.txt", "WINDOWS-1252"},
        {"latvian-cp1257.txt", "ISO-8859-13"},
        {"lithuanian-cp1257.txt", "ISO-8859-13"},
        {"korean-hangul-cp949.txt", "GB18030"},
        {"korean-name-cp949.txt", "UHC"},
        {"western-places-cp1252.txt", "ISO-8859-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(proposals::UchardetAnswer(CharsetFixture(c.file)), c.answer) << c.file;
    }
    EXPECT_EQ(proposals::UchardetAnswer(""), "");
}

TEST(LegacyDetector, FindsTheFixturesCodePages) {
    const struct {
        const char* file;
        const char* hint;
        bool crOnly;
        const char* name;
        const char* cpg;
        bool convert;
        CutRule cut;
    } cases[] = {
        {"cp1252.txt", "", false, "CP1252", "1252", false, CutRule::SingleByte},
        {"cp949.txt", "", false, "CP949", "949", false, CutRule::Cp949},
        {"cp932.txt", "", false, "CP932", "932", false, CutRule::Cp932},
        {"macroman-cr.txt", "", true, "MACINTOSH", "UTF-8", true, CutRule::Utf8},
        {"cp949.txt", "ja", false, "CP949", "949", false, CutRule::Cp949},
        {"cp932.txt", "ko", false, "CP932", "932", false, CutRule::Cp932},
    };
    for (const auto& c : cases) {
        const LegacyDecision decision = Decide(CharsetFixture(c.file), c.hint, c.crOnly);
        EXPECT_TRUE(decision.sure) << c.file;
        EXPECT_EQ(decision.charset.name, c.name) << c.file;
        EXPECT_EQ(decision.charset.cpg, c.cpg) << c.file;
        EXPECT_EQ(decision.charset.convert, c.convert) << c.file;
        EXPECT_EQ(decision.charset.cut, c.cut) << c.file;
        ASSERT_FALSE(decision.likely.empty()) << c.file;
        EXPECT_EQ(decision.likely.front(), c.name) << c.file;
    }
}

TEST(LegacyDetector, AShortTableThatReadsAlikeInTheLatinCodePagesIsLabelled) {
    // München, Köln and Süd read the same in 1250, 1252, 1254 and 1257: the
    // locale's page where it is one of them, else 1252.
    const struct {
        const char* hint;
        const char* label;
    } cases[] = {
        {"", "CP1252"},   {"de", "CP1252"}, {"pl", "CP1250"}, {"cs", "CP1250"},
        {"lt", "CP1257"}, {"tr", "CP1254"}, {"ko", "CP1252"}, {"ru", "CP1252"},
    };
    for (Proposals proposals : {Proposals::System, Proposals::None}) {
        for (const auto& c : cases) {
            const LegacyDecision decision = Decide(kShortGerman, c.hint, false, proposals);
            EXPECT_EQ(Cell(decision), c.label) << c.hint;
            EXPECT_EQ(DecodeToUtf8(kShortGerman, decision.charset),
                      "NAME\tEAST\tNORTH\r\nMünchen\t11.5\t48.1\r\nKöln\t6.9\t50.9\r\n"
                      "Brunnen Süd\t7.0\t51.0\r\n")
                << c.hint;
        }
        // Where they read it otherwise (å is ĺ in 1250, ć in 1257), it is
        // not labelled by this rule; and never by a page that reads it wrong.
        const std::string swedish = EncodeFromUtf8(
            "NAME\tEAST\tNORTH\r\nVästerås\t16.5\t59.6\r\nÖrebro\t15.2\t59.3\r\n", "windows-1252");
        for (const char* hint : {"", "sv", "cs", "lt"}) {
            const LegacyDecision decision = Decide(swedish, hint, false, proposals);
            EXPECT_TRUE(!decision.sure || decision.charset.name == "CP1252") << hint;
        }
        // Mac Roman as well as the Windows pages: not told.
        EXPECT_FALSE(Decide(kShortGerman, "", true, proposals).sure);
    }
}

TEST(LegacyDetector, ACrOnlyTableIsNever1252) {
    const std::string crLf = CharsetFixture("cp1252.txt");
    const std::string crOnly = Replace(crLf, "\r\n", "\r");
    EXPECT_EQ(Cell(Decide(crOnly, "", false)), "CP1252");
    for (const char* hint : {"", "de"}) {
        const LegacyDecision decision = Decide(crOnly, hint, true);
        EXPECT_FALSE(decision.sure) << hint; // a 1252 table does not read as Mac Roman
        EXPECT_EQ(std::count(decision.likely.begin(), decision.likely.end(), "CP1252"), 0);
    }
    // The double-byte code pages hold for CR line ends too (the Mac's own
    // Korean and Japanese sets are EUC-KR and Shift_JIS).
    EXPECT_EQ(Cell(Decide(Replace(CharsetFixture("cp949.txt"), "\r\n", "\r"), "", true)), "CP949");
    // Mac Roman with CR LF line ends: the detectors say 1252, but Mac Roman
    // fits as well, so it is not sure, with Mac Roman the likeliest.
    const LegacyDecision macLf =
        Decide(Replace(CharsetFixture("macroman-cr.txt"), "\r", "\r\n"), "", false);
    EXPECT_FALSE(macLf.sure);
    ASSERT_FALSE(macLf.likely.empty());
    EXPECT_EQ(macLf.likely.front(), "MACINTOSH");
}

TEST(LegacyDetector, NotSureKeepsTheBytesAndWritesNoCpg) {
    for (const std::string& bytes : {CharsetFixture("binary.xlsx"), std::string(),
                                     EncodeFromUtf8("A\tB\r\nDůl\t1\r\n", "windows-1250")}) {
        const LegacyDecision decision = Decide(bytes, "");
        EXPECT_FALSE(decision.sure);
        EXPECT_TRUE(decision.charset.name.empty());
        EXPECT_TRUE(decision.charset.cpg.empty());
        EXPECT_FALSE(decision.charset.convert);
        for (const std::string& name : decision.likely) {
            EXPECT_TRUE(CharsetByName(name).has_value()) << name;
        }
    }
    // One Czech character reads as well in 1250 as in 1252: the guess shows
    // names, and the cut follows it.
    for (Proposals proposals : {Proposals::System, Proposals::None}) {
        const LegacyDecision czech =
            Decide(EncodeFromUtf8("A\tB\r\nDůl\t1\r\n", "windows-1250"), "", false, proposals);
        ASSERT_FALSE(czech.likely.empty());
        EXPECT_NE(czech.charset.decoding, Decoding::None);
        EXPECT_EQ(czech.charset.cut, CutRule::SingleByte);
    }
}

TEST(LegacyDetector, TheChunksDoNotMatter) {
    const std::string tables[] = {
        CharsetFixture("cp932.txt"),
        CharsetFixture("cp949.txt"),
        EncodeFromUtf8(PointTableUtf8(Language::Korean, 5000), "windows-949"),
    };
    for (const std::string& bytes : tables) {
        const LegacyDecision whole = Decide(bytes, "", false, bytes.size() + 1);
        ASSERT_TRUE(whole.sure);
        for (std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
            if (bytes.size() > 100000 && chunk < 7) {
                continue;
            }
            const LegacyDecision chunked = Decide(bytes, "", false, chunk);
            EXPECT_EQ(chunked.sure, whole.sure) << chunk;
            EXPECT_EQ(chunked.charset, whole.charset) << chunk;
            EXPECT_EQ(chunked.likely, whole.likely) << chunk;
        }
    }
}

TEST(LegacyDetector, ValidityCoversTheWholeTable) {
    // Far beyond what the detectors read: one byte 1252 leaves undefined,
    // one pair 949 leaves to the user.
    const std::string german =
        EncodeFromUtf8(PointTableUtf8(Language::German, 5000), "windows-1252");
    ASSERT_GT(german.size(), 400000u);
    EXPECT_EQ(Cell(Decide(german, "")), "CP1252");
    const LegacyDecision badGerman = Decide(german + "M\x81hle\t1\t2\t3\tx\t\r\n", "");
    EXPECT_FALSE(badGerman.sure);
    EXPECT_EQ(std::count(badGerman.likely.begin(), badGerman.likely.end(), "CP1252"), 0);

    const std::string korean =
        EncodeFromUtf8(PointTableUtf8(Language::Korean, 5000), "windows-949");
    const LegacyDecision badKorean = Decide(korean + "\xC9\xA1\t1\t2\t3\tx\t\r\n", "ko");
    EXPECT_FALSE(badKorean.sure && badKorean.charset.codePage == 949);
    EXPECT_EQ(std::count(badKorean.likely.begin(), badKorean.likely.end(), "CP949"), 0);

    // A lead byte that ends the table has no trail.
    EXPECT_FALSE(Decide(korean + "\xB0", "").sure);
}

TEST(LegacyDetector, LinesOutsideAsciiLateInTheTableAreRead) {
    std::string table = "NAME\tADDRESS\tEAST\tNORTH\tDEPTH\tREMARK\r\n";
    for (int i = 0; i < 20000; ++i) {
        table += "Station " + std::to_string(i) + "\tA-1\t127.0\t37.5\t1.5\tok\r\n";
    }
    const std::string korean = EncodeFromUtf8(PointTableUtf8(Language::Korean, 50), "windows-949");
    table += korean.substr(korean.find('\n') + 1);
    EXPECT_EQ(Cell(Decide(table, "")), "CP949");
}

TEST(LegacyDetector, CountsWhatItIsFed) {
    LegacyDetector detector;
    EXPECT_EQ(detector.BytesFed(), 0u);
    detector.Feed("abc");
    detector.Feed("");
    detector.Feed("\xB0\xA1");
    EXPECT_EQ(detector.BytesFed(), 5u);
}

} // namespace
} // namespace varnoke::test
