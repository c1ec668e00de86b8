// varnoke-convert and the character sets of tables: --encoding right, wrong
// and unknown; names listed and matched as the user reads and types them;
// the note for a code page that cannot be told; the sets GDAL reads back.
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "Files.h"
#include "OgrInfo.h"

namespace varnoke::test {
namespace {

std::string Fixture(const std::string& name) {
    return ReadFile(std::string(VARNOKE_CHARSET_FIXTURES) + "/" + name);
}

// 서울 and 부산 in code page 949, with enough lines of Hangul to tell it.
const std::string kSeoul = "\xBC\xAD\xBF\xEF";
const std::string kKoreanTable = kSeoul + "\tEAST\r\n"
                                          "\xBC\xAD\xBF\xEF\xBF\xAA\t126.9\r\n"
                                          "\xBA\xCE\xBB\xEA\xBF\xAA\t129.0\r\n"
                                          "\xB4\xEB\xB1\xB8\xBF\xAA\t128.6\r\n"
                                          "\xB4\xEB\xC0\xFC\xBF\xAA\t127.4\r\n"
                                          "\xB1\xA4\xC1\xD6\xBF\xAA\t126.8\r\n";

class CharsetOptionTest : public ConvertTest {};

// The Windows build knows the sets it carries, and names them all.
const std::string kCarriedSets =
    "UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE, CP437, CP737, CP775, CP850, CP852, CP855, "
    "CP857, CP860, CP861, CP862, CP863, CP865, CP866, CP869, CP874, CP932, CP936, CP949, CP950, "
    "CP1250, CP1251, CP1252, CP1253, CP1254, CP1255, CP1256, CP1257, CP1258, MACINTOSH, KOI8-R, "
    "KOI8-U, ISO-8859-1, ISO-8859-2, ISO-8859-3, ISO-8859-4, ISO-8859-5, ISO-8859-6, ISO-8859-7, "
    "ISO-8859-8, ISO-8859-9, ISO-8859-13, ISO-8859-15";

TEST_F(CharsetOptionTest, AnUnknownSetIsAUsageError) {
    Write("in.txt", Fixture("utf8.txt"));
    const ProcessResult run = Run({"--encoding", "NO-SUCH-SET", "-x", "EAST", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 2);
    // The Windows build reads the sets it carries and no others: it lists
    // them.
    const std::string advice = ConvertsOnWindows()
                                   ? "give one of " + kCarriedSets + ", or a code-page number"
                                   : "give one such as UTF-8, UTF-16LE, CP1252, CP949 or MACINTOSH";
    EXPECT_EQ(run.err, "varnoke-convert: --encoding NO-SUCH-SET: not a character set this program "
                       "knows; " +
                           advice + "\nRun with --help for more information.\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

TEST_F(CharsetOptionTest, ATableNotInTheNamedSetIsRefusedAtItsFirstLine) {
    Write("in.txt", Fixture("cp949.txt"));
    const ProcessResult run = Run({"--encoding", "utf-8", "-x", "EAST", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "TXT file has characters that are not in the given character set.\n"
                       "varnoke-convert: the first such line is line 2\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

TEST_F(CharsetOptionTest, TheNamedSetIsWhatTheCpgSays) {
    Write("in.txt", Fixture("cp1252.txt"));
    const ProcessResult run = Run({"-e", "CP1252", "-x", "EAST", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("out.cpg")), "1252");
}

TEST_F(CharsetOptionTest, NamesAreListedAndMatchedAsTheUserReadsThem) {
    Write("in.txt", kKoreanTable);
    const ProcessResult list = Run({"--list", "in.txt"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "1\t\xEC\x84\x9C\xEC\x9A\xB8\n2\tEAST\n"); // 서울, in UTF-8
    // The name as typed (UTF-8) selects the column; the set keeps its bytes.
    const ProcessResult run =
        Run({"-x", "EAST", "-i", "\xEC\x84\x9C\xEC\x9A\xB8", "-s", "EAST", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("out.cpg")), "949");
    const std::string dbf = ReadFile(Path("out.dbf"));
    EXPECT_EQ(dbf.substr(32, 4), kSeoul); // the column's name, in 949
    EXPECT_EQ(dbf[32 + 11], 'N');         // and an Integer column
}

// Two Korean names whose 10 bytes in 949 are the same five letters, and a
// kept X beside an x: each stored under a name of its own within the 10
// bytes, no letter cut in two, the note naming both; --list shows the
// header's names.
TEST_F(CharsetOptionTest, NamesStoredAlikeGetNamesOfTheirOwnAndAreListedWhole) {
    const std::string riders = "\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7\xC0\xCE\xBF\xF8";
    const std::string takings = "\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7\xB1\xDD\xBE\xD7";
    Write("in.txt", riders + "\t" + takings + "\tx\tX\tY\r\n1200\t35000\tb\t127\t37\r\n");
    // 일평균승하차인원 and 일평균승하차금액, in UTF-8.
    const std::string ridersShown = "\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0\xEC\x8A\xB9\xED\x95\x98"
                                    "\xEC\xB0\xA8\xEC\x9D\xB8\xEC\x9B\x90";
    const std::string takingsShown = "\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0\xEC\x8A\xB9\xED\x95\x98"
                                     "\xEC\xB0\xA8\xEA\xB8\x88\xEC\x95\xA1";
    const ProcessResult list = Run({"--list", "-e", "CP949", "in.txt"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1\t" + ridersShown + "\n2\t" + takingsShown + "\n3\tx\n4\tX\n5\tY\n");
    const ProcessResult run =
        Run({"-q", "-e", "CP949", "--keep-xy", "-x", "X", "-y", "Y", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0) << run.err;
    // 일평균승_1, in UTF-8.
    EXPECT_EQ(run.err, "Columns whose names the .dbf would store alike are stored under names of "
                       "their own: \"" +
                           takingsShown +
                           "\" as \"\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0\xEC\x8A\xB9_1\", \"X\" "
                           "as \"X_1\".\n");
    const std::string dbf = ReadFile(Path("out.dbf"));
    const std::vector<std::string> stored = {riders.substr(0, 10), riders.substr(0, 8) + "_1", "x",
                                             "X_1", "Y"};
    ASSERT_GE(dbf.size(), 32 + 32 * stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::string name = dbf.substr(32 + 32 * i, 11);
        EXPECT_EQ(name.substr(0, name.find('\0')), stored[i]) << "column " << i + 1;
    }
}

// A table whose code page cannot be told lists its names in the likeliest
// page: ů of CP1250, which CP1252 reads as ù.
TEST_F(CharsetOptionTest, UntoldNamesAreListedInTheLikeliestCodePage) {
    Write("in.txt", "D\xF9l\tEAST\tNORTH\r\nA\t1\t2\r\n");
    for (const std::string lang : {"C", "de_DE.UTF-8", "ko_KR.UTF-8"}) {
        const EnvironmentScope language({{"LANG", lang}});
        const ProcessResult list = Run({"--list", "in.txt"});
        EXPECT_EQ(list.status, 0) << lang;
        EXPECT_EQ(list.out, "1\tD\xC5\xAFl\n2\tEAST\n3\tNORTH\n") << lang; // Důl
    }
}

// Exported tables under every locale the tests generate (on Windows, every
// ANSI code page they give): the same label from both builds, and --list
// shows the names in the labelled page.
TEST_F(CharsetOptionTest, ExportsAreLabelledAlikeUnderEveryLanguage) {
    const struct {
        const char* fixture;
        const char* x;
        const char* y;
        const char* cpg;
        const char* listed; // the list's line of the name column
    } cases[] = {
        {"korean-id-cp949.txt", "2", "3", "949", "4\tNAME"},
        {"korean-name-cp949.txt", "2", "3", "949", "1\tName"},
        {"korean-hangul-cp949.txt", "2", "3", "949", "1\t\xEC\x97\xAD"}, // 역
        {"western-places-cp1252.txt", "3", "4", "1252", "2\tNAME"},
        {"latvian-cp1257.txt", "3", "4", "1257", "2\tNAME"},
        {"lithuanian-cp1257.txt", "3", "4", "1257", "2\tNAME"},
    };
    const char* const languages[] = {"C",           "ko_KR.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8",
                                     "zh_TW.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8",
                                     "sv_SE.UTF-8", "cs_CZ.UTF-8", "pl_PL.UTF-8", "hu_HU.UTF-8",
                                     "lt_LT.UTF-8", "ru_RU.UTF-8", "el_GR.UTF-8", "tr_TR.UTF-8"};
    for (const auto& c : cases) {
        Write("in.txt", Fixture(c.fixture));
        for (const std::string lang : languages) {
            const EnvironmentScope language({{"LANG", lang}});
            const ProcessResult list = Run({"--list", "in.txt"});
            EXPECT_NE(list.out.find(c.listed), std::string::npos)
                << c.fixture << ", " << lang << ": " << list.out;
            const std::string base =
                "out-" + std::string(c.fixture).substr(0, 10) + "-" + lang.substr(0, 5);
            const ProcessResult run = Run({"-x", c.x, "-y", c.y, "in.txt", base + ".shp"});
            EXPECT_EQ(run.status, 0) << c.fixture << ", " << lang << ": " << run.err;
            EXPECT_EQ(run.err, "") << c.fixture << ", " << lang;
            EXPECT_EQ(ReadFile(Path(base + ".cpg")), c.cpg) << c.fixture << ", " << lang;
        }
    }
}

TEST_F(CharsetOptionTest, AKoreanTableIs949OrNotSureUnderAnyLanguage) {
    Write("in.txt", Fixture("cp949.txt"));
    for (const std::string lang : {"ko_KR.UTF-8", "de_DE.UTF-8", "C"}) {
        const EnvironmentScope language({{"LANG", lang}});
        const std::string base = "out-" + lang.substr(0, 2);
        const ProcessResult run = Run({"-q", "-x", "EAST", "in.txt", base + ".shp"});
        EXPECT_EQ(run.status, 0) << lang << ": " << run.err;
        const std::string cpg = ReadFile(Path(base + ".cpg"));
        EXPECT_TRUE(cpg == "949" || cpg.empty()) << lang << ": " << cpg;
    }
}

TEST_F(CharsetOptionTest, ACodePageThatCannotBeToldIsSaidAndNoCpgWritten) {
    Write("in.txt", "NAME\tEAST\n\xE9t\xE9\t1\n\xE0 c\xF4t\xE9\t2\n");
    Write("out.cpg", "UTF-8");
    const ProcessResult run = Run({"-x", "EAST", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0);
    // Three words are too few to be sure of; only CP1252 reads them as words
    // (CP1250 reads "ŕ", CP1257 "ą cōtę").
    const std::string likely = "CP1252";
    const std::string said =
        "No column is marked Y Coord: every point's Y is 0.\n"
        "The table's code page could not be told, so its bytes were kept and no .cpg was "
        "written; it is likely " +
        likely +
        ".\n"
        "varnoke-convert: name the table's character set with --encoding, for example --encoding "
        "CP1252\n";
    EXPECT_EQ(run.err, said);
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf", "out.LOG"}));
    // Notes are said also with --quiet, which silences the progress only.
    const ProcessResult quiet = Run({"-q", "-x", "EAST", "in.txt", "quiet.shp"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, said);
}

struct ReadBack {
    const char* fixture;
    std::vector<std::string> shown; // what GDAL shows of the set, as UTF-8
};

void PrintTo(const ReadBack& c, std::ostream* os) {
    *os << c.fixture;
}

class GdalReadsTest : public CharsetOptionTest, public ::testing::WithParamInterface<ReadBack> {};

TEST_P(GdalReadsTest, NamesAndValuesAsTheTableWritesThem) {
    if (!test::HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    const ReadBack& c = GetParam();
    Write("in.txt", Fixture(c.fixture));
    const ProcessResult run = Run({"-x", "EAST", "-y", "NORTH", "in.txt", "out.shp"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string info = OgrInfo({"-al", "-q"}, "out.shp");
    for (const std::string& text : c.shown) {
        EXPECT_NE(info.find(text), std::string::npos) << text << " in:\n" << info;
    }
    EXPECT_EQ(info.find("\xEF\xBF\xBD"), std::string::npos) << info; // no U+FFFD anywhere
}

INSTANTIATE_TEST_SUITE_P(
    Cli, GdalReadsTest,
    ::testing::Values(
        ReadBack{"cp949.txt",
                 {"NAME (String) = \xEC\x84\x9C\xEC\x9A\xB8\xEC\x97\xAD \xEA\xB4\x80\xEC\xB8\xA1"
                  "\xEC\xA0\x95",
                  "\xEB\x98\xA0\xEB\xB0\xA9\xEA\xB3\xA8"}},
        ReadBack{"cp932.txt", {"NAME (String) = \xE6\x9D\xB1\xE4\xBA\xAC\xE9\xA7\x85"}},
        ReadBack{"cp1252.txt",
                 {"NAME (String) = M\xC3\xBCller-Stra\xC3\x9F"
                  "e 7"}},
        ReadBack{"utf16le-bom.txt",
                 {"NAME (String) = \xEC\x84\x9C\xEC\x9A\xB8\xEC\x97\xAD",
                  "NAME (String) = \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"}},
        ReadBack{"macroman-cr.txt",
                 {"NAME (String) = M\xC3\xBCller-Stra\xC3\x9F"
                  "e 7"}}));

} // namespace
} // namespace varnoke::test
