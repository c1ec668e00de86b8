// The choices of the two file choosers: what each shows, how the Open
// dialog's choices read the table (its header and its run), how the Save
// dialog's coordinate system becomes the set's .prj or is refused while the
// chooser stays open, and that each choice stays as the user left it while
// the program runs.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "DialogWindow.h"
#include "FileChoices.h"
#include "ShapeSet.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::DialogFixture;
using Texts = std::vector<std::string>;
using Picks = std::vector<test::UserStandIn::Pick>;

namespace {

const std::string kTxtFilter = "TXT Files (*.txt);;All Files (*.*)";
const std::string kShpFilter = "SHP Files (*.shp);;All Files (*.*)";
const std::string kTable = "NAME\tEAST\tNORTH\n"
                           "Old Mill\t3.5\t51.25\n"
                           "Quarry\t2.75\t50.5\n";

std::string ReadText(const std::string& shown) {
    std::ifstream in(test::FileSystemPathOf(shown), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& shown) {
    return std::filesystem::exists(test::FileSystemPathOf(shown));
}

test::ShapeSet ReadShapeSet(const std::string& base) {
    return test::ReadShapeSet(FileSystemPath(base));
}

class FileChoicesTest : public testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<DialogFixture>();
        ASSERT_TRUE(f->ok);
    }
    void TearDown() override { f.reset(); }
    // The choices the last chooser was shown with.
    const std::vector<ChooserChoice>& Shown() const { return f->user.requests.back().choices; }

    std::unique_ptr<DialogFixture> f;
};

Texts Labels(const std::vector<ChooserChoice>& choices) {
    Texts labels;
    for (const ChooserChoice& choice : choices) {
        labels.push_back(choice.label);
    }
    return labels;
}

// What each list shows first: "Found from the table", and no coordinate
// system.
TEST_F(FileChoicesTest, ChoosersShowTheirChoicesWithTheDefaults) {
    f->Load(f->Write("wells.txt", kTable));
    const std::vector<ChooserChoice>& open = Shown();
    ASSERT_EQ(Labels(open), (Texts{"Cells", "Character set", "Decimal mark"}));
    for (const ChooserChoice& choice : open) {
        EXPECT_EQ(choice.kind, ChooserChoice::Kind::List) << choice.label;
        EXPECT_EQ(choice.selected, 0) << choice.label;
        ASSERT_FALSE(choice.items.empty()) << choice.label;
        EXPECT_EQ(choice.items.front(), "Found from the table") << choice.label;
    }
    EXPECT_EQ(open[0].items, (Texts{"Found from the table", "TAB, a run of TABs one separator",
                                    "TAB, every TAB a cell", "Comma", "Semicolon", "Pipe"}));
    EXPECT_EQ(open[2].items, (Texts{"Found from the table", "Comma", "Point"}));

    f->ChooseOutput(f->Path("wells.shp"));
    const std::vector<ChooserChoice>& save = Shown();
    ASSERT_EQ(Labels(save), (Texts{"Coordinate system", "Text columns"}));
    EXPECT_EQ(save[0].kind, ChooserChoice::Kind::Text);
    EXPECT_EQ(save[0].text, "");
    EXPECT_EQ(save[1].kind, ChooserChoice::Kind::List);
    EXPECT_EQ(save[1].items, (Texts{"250 characters", "As wide as their longest value"}));
    EXPECT_EQ(save[1].selected, 0);
    EXPECT_EQ(f->user.events, (Texts{"open " + kTxtFilter, "save " + kShpFilter}));
}

// Every character set the list offers is one the engine reads, by a name of
// its own.
TEST_F(FileChoicesTest, EveryCharacterSetOfTheListIsRead) {
    std::vector<ChooserChoice> rows = OpenDialogChoices({});
    std::set<std::string> names;
    for (std::size_t i = 1; i < rows[1].items.size(); ++i) {
        rows[1].selected = static_cast<int>(i);
        const std::string name = TableChoicesOf(rows).charset;
        EXPECT_TRUE(IsKnownEncoding(name)) << rows[1].items[i] << " as " << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(OpenDialogChoices(TableChoicesOf(rows))[1].selected, static_cast<int>(i));
    }
    rows[1].selected = 0;
    EXPECT_EQ(TableChoicesOf(rows).charset, "");
}

// "Found from the table" reads as the program always has; each other item
// of "Cells" as varnoke-convert's --separator and --empty-cells do.
TEST_F(FileChoicesTest, CellsMapOntoTheTableFormat) {
    EXPECT_EQ(FormatOf(CellsChoice::Found), TableFormat{});
    EXPECT_EQ(FormatOf(CellsChoice::TabRuns), TableFormat{});
    EXPECT_EQ(FormatOf(CellsChoice::EveryTab), (TableFormat{Separator::Tab, true, false}));
    EXPECT_EQ(FormatOf(CellsChoice::Comma), (TableFormat{Separator::Comma, true, true}));
    EXPECT_EQ(FormatOf(CellsChoice::Semicolon), (TableFormat{Separator::Semicolon, true, true}));
    EXPECT_EQ(FormatOf(CellsChoice::Pipe), (TableFormat{Separator::Pipe, true, true}));

    RunOptions options;
    ApplyChoices({CellsChoice::Semicolon, "CP1252", DecimalChoice::Point}, {"EPSG:4326", "PRJ"},
                 options);
    EXPECT_EQ(options.format, FormatFor(Separator::Semicolon));
    EXPECT_EQ(options.text.encoding, "CP1252");
    EXPECT_FALSE(options.text.language.has_value());
    EXPECT_EQ(options.decimal, DecimalChoice::Point);
    EXPECT_EQ(options.prj, "PRJ");
}

struct CellsCase {
    const char* name;
    std::string item; // empty: the default left as it is
    std::string table;
    Texts rows;
    Texts messages;
    double firstX;

    friend void PrintTo(const CellsCase& c, std::ostream* os) { *os << c.name; }
};

class Cells : public FileChoicesTest, public testing::WithParamInterface<CellsCase> {};

TEST_P(Cells, ReadTheHeaderAndTheRun) {
    const CellsCase& c = GetParam();
    Picks picks;
    if (!c.item.empty()) {
        picks.push_back({kCellsLabel, c.item});
    }
    f->Load(f->Write("table.txt", c.table), picks);
    EXPECT_EQ(f->Rows(), c.rows);
    if (c.messages.empty()) {
        return; // the header tells all
    }
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    ASSERT_EQ(f->user.messages, c.messages);
    {
        const test::ShapeSet set = ReadShapeSet(f->Path("out"));
        ASSERT_EQ(set.points.size(), 2u);
        EXPECT_EQ(set.points[0].x, c.firstX);
        EXPECT_EQ(set.values[0][0], "Mill, old");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cells,
    testing::Values(CellsCase{"Semicolon",
                              "Semicolon",
                              "NAME;EAST;NORTH\n\"Mill, old\";3,5;51,25\nQuarry;2,75;50,5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete"},
                              3.5},
                    CellsCase{"Comma",
                              "Comma",
                              "NAME,EAST,NORTH\n\"Mill, old\",3.5,51.25\nQuarry,2.75,50.5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete"},
                              3.5},
                    CellsCase{"Pipe",
                              "Pipe",
                              "NAME|EAST|NORTH\nMill, old|3.5|51.25\nQuarry|2.75|50.5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete"},
                              3.5},
                    CellsCase{
                        "EveryTabMakesAnEmptyCell",
                        "TAB, every TAB a cell",
                        "NAME\tEAST\tNORTH\tNOTE\nMill, old\t3.5\t51.25\t\nQuarry\t2.75\t50.5\tx\n",
                        {"NAME", "EAST", "NORTH", "NOTE"},
                        {"Complete"},
                        3.5},
                    CellsCase{"RunOfTabsIsOneSeparator",
                              "TAB, a run of TABs one separator",
                              "NAME\tEAST\tNORTH\nMill, old\t\t3.5\t51.25\nQuarry\t2.75\t50.5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete"},
                              3.5},
                    CellsCase{"FoundReadsTabsAsAlways",
                              "",
                              "NAME\tEAST\tNORTH\nMill, old\t\t3.5\t51.25\nQuarry\t2.75\t50.5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete"},
                              3.5},
                    // Found from the table: the semicolons of its header.
                    CellsCase{"SemicolonTableReadAsFound",
                              "",
                              "NAME;EAST;NORTH\n\"Mill, old\";3,5;51,25\nQuarry;2,75;50,5\n",
                              {"NAME", "EAST", "NORTH"},
                              {"Complete", "The table was read as cells separated by semicolons, "
                                           "with quoted cells."},
                              3.5}),
    [](const testing::TestParamInfo<CellsCase>& info) { return std::string(info.param.name); });

struct DecimalCase {
    const char* name;
    std::string item; // empty: the default left as it is
    std::string value;
    double x;
    // The note after "Complete"; none when empty.
    std::string note = {};

    friend void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.name; }
};

class DecimalMark : public FileChoicesTest, public testing::WithParamInterface<DecimalCase> {};

TEST_P(DecimalMark, DecidesEveryNumericColumn) {
    const DecimalCase& c = GetParam();
    Picks picks;
    if (!c.item.empty()) {
        picks.push_back({kDecimalLabel, c.item});
    }
    f->Load(
        f->Write("table.txt", "NAME\tEAST\tNORTH\nA\t" + c.value + "\t2\nB\t" + c.value + "\t3\n"),
        picks);
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    const Texts expected = c.note.empty() ? Texts{"Complete"} : Texts{"Complete", c.note};
    ASSERT_EQ(f->user.messages, expected);
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0].x, c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalMark,
                         testing::Values(DecimalCase{"LoneThousandsFound", "", "1,250", 1250,
                                                     "EAST: no value of it shows its decimal mark; "
                                                     "line 2, \"1,250\", was read with the "
                                                     "decimal point, as 1250; \"Decimal mark: "
                                                     "Comma\" where the table is picked (TXT File "
                                                     "\"...\") reads it as 1.25"},
                                         DecimalCase{"LoneThousandsPoint", "Point", "1,250", 1250},
                                         DecimalCase{"LoneThousandsComma", "Comma", "1,250", 1.25},
                                         DecimalCase{"DecimalCommaFound", "", "12,5", 12.5},
                                         DecimalCase{"DecimalCommaPoint", "Point", "12,5", 125},
                                         DecimalCase{"DecimalPointComma", "Comma", "12.5", 125}),
                         [](const testing::TestParamInfo<DecimalCase>& info) {
                             return std::string(info.param.name);
                         });

// A short French table in CP1252 whose code page cannot be told: named, its
// names show in their characters, the set says its code page, and no note
// follows "Complete".
TEST_F(FileChoicesTest, CharacterSetNamesTheTablesCodePage) {
    const std::string table = f->Write("fr.txt", "R\xe9gion\tEAST\tNORTH\r\n"
                                                 "\xe9t\xe9\t1\t2\r\n"
                                                 "\xe0 c\xf4t\xe9\t2\t3\r\n");
    f->Load(table, {{kCharsetLabel, "Windows-1252 (Western European)"}});
    EXPECT_EQ(f->Rows(), (Texts{"Région", "EAST", "NORTH"}));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    EXPECT_EQ(ReadText(f->Path("out.cpg")), "1252");
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.values.size(), 2u);
    EXPECT_EQ(set.values[1][0], std::string("\xe0 c\xf4t\xe9"));
}

// Without it, the note after "Complete" names the choice that would tell.
TEST_F(FileChoicesTest, UntoldCodePageNoteNamesTheChoice) {
    f->Load(f->Write("fr.txt", "NAME\tEAST\tNORTH\r\n"
                               "\xe9t\xe9\t1\t2\r\n"
                               "\xe0 c\xf4t\xe9\t2\t3\r\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    ASSERT_EQ(f->user.messages.size(), 2u);
    const std::string& note = f->user.messages[1];
    const std::string hint = "\n\nName the table's character set with \"Character set\" where the "
                             "table is picked (TXT File \"...\"), for example ";
    EXPECT_NE(note.find(hint), std::string::npos) << note;
    // The dialog's notes name its own choices, never the converter's options.
    EXPECT_EQ(note.find("varnoke-convert"), std::string::npos) << note;
    EXPECT_EQ(note.find("--"), std::string::npos) << note;
    EXPECT_FALSE(Exists(f->Path("out.cpg")));
}

// A column whose values show both decimal marks is named after "Complete",
// with the choice that decides; with the choice made, nothing is said.
TEST_F(FileChoicesTest, MixedMarksNoteNamesTheChoice) {
    const std::string table = f->Write("mixed.txt", "NAME\tEAST\tNORTH\nA\t3,5\t51\nB\t2.75\t50\n");
    f->Load(table);
    f->ChooseOutput(f->Path("a.shp"));
    f->ConvertWithXAndY();
    // Each value is read with the mark it shows, and the notes say so.
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete", "EAST: its values show the decimal comma (first on line 2) and "
                                 "the decimal point (first on line 3); each such value was read "
                                 "with the mark it shows, the others with the decimal point"}));
    EXPECT_EQ(ReadShapeSet(f->Path("a")).points.at(0).x, 3.5);

    f.reset(); // the program started again
    f = std::make_unique<DialogFixture>();
    ASSERT_TRUE(f->ok);
    f->Load(f->Write("mixed.txt", "NAME\tEAST\tNORTH\nA\t3,5\t51\nB\t2.75\t50\n"),
            {{kDecimalLabel, "Comma"}});
    f->ChooseOutput(f->Path("b.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    EXPECT_EQ(ReadShapeSet(f->Path("b")).points.at(1).x, 275);
}

// Columns that each show another decimal mark are each read with their own;
// the note after "Complete" names the choice that reads all with one.
TEST_F(FileChoicesTest, DisagreeingColumnsNoteNamesTheChoice) {
    f->Load(f->Write("marks.txt", "NAME\tEAST\tNORTH\nA\t3,5\t51.25\nB\t2,75\t50.5\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete", "The columns do not agree on the decimal mark: the decimal comma "
                                 "in EAST (line 2); the decimal point in NORTH (line 2). Each of "
                                 "them was read with its own mark, the other columns with the "
                                 "decimal point; \"Decimal mark\" where the table is picked (TXT "
                                 "File \"...\") reads every column with one."}));
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0], (test::Point{3.5, 51.25}));
}

// The tables people have convert by picking the file, marking X and Y,
// naming the output and pressing OK, their shape found from the table.
struct EverydayTable {
    const char* name;
    std::string table;
    std::string note; // how it was read, after "Complete"
    std::string firstName;
    test::Point first;
};

void PrintTo(const EverydayTable& c, std::ostream* os) {
    *os << c.name;
}

class Everyday : public FileChoicesTest, public testing::WithParamInterface<EverydayTable> {};

TEST_P(Everyday, ConvertsAsFound) {
    const EverydayTable& c = GetParam();
    f->Load(f->Write("table.txt", c.table));
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "NOTE"}));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, (Texts{"Complete", c.note}));
    EXPECT_FALSE(f->Open());
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0], c.first);
    EXPECT_EQ(set.values[0][0], c.firstName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Everyday,
    testing::Values(
        EverydayTable{"ExcelTabExportWithEmptyAndQuotedCells",
                      "NAME\tEAST\tNORTH\tNOTE\n\"Brunnen \"\"Alte Post\"\"\"\t3.5\t51.25\t\n"
                      "Quarry\t2.75\t50.5\tdry\n",
                      "The table was read as cells separated by TABs, every TAB a separator, with "
                      "quoted cells.",
                      "Brunnen \"Alte Post\"",
                      {3.5, 51.25}},
        EverydayTable{"SemicolonCsvWithDecimalCommas",
                      "NAME;EAST;NORTH;NOTE\nMühle;3,5;51,25;\nQuarry;2,75;50,5;dry\n",
                      "The table was read as cells separated by semicolons, with quoted cells.",
                      "Mühle",
                      {3.5, 51.25}},
        EverydayTable{
            "CommaCsvWithQuotedCommas",
            "NAME,EAST,NORTH,NOTE\n\"Mill, old\",3.5,51.25,x\nQuarry,2.75,50.5,\"a, b\"\n",
            "The table was read as cells separated by commas, with quoted cells.",
            "Mill, old",
            {3.5, 51.25}},
        EverydayTable{"PipeTable",
                      "NAME|EAST|NORTH|NOTE\nMill|3.5|51.25|x\nQuarry|2.75|50.5|y\n",
                      "The table was read as cells separated by pipes, with quoted cells.",
                      "Mill",
                      {3.5, 51.25}}),
    [](const testing::TestParamInfo<EverydayTable>& info) { return std::string(info.param.name); });

// "Text columns" in the Save dialog: 250 bytes, where a longer value is cut
// and the note names the choice that keeps it, or as wide as each column's
// longest value.
TEST_F(FileChoicesTest, TextColumnsAreAsWideAsChosen) {
    const std::string rows = "NAME\tEAST\tNORTH\n" + std::string(252, 'x') + "\t1\t2\nab\t3\t4\n";
    f->Load(f->Write("long.txt", rows));
    f->ChooseOutput(f->Path("cut.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(
        f->user.messages,
        (Texts{"Complete",
               "NAME: 1 value was cut to the column's 250 bytes, on line 2; \"Text columns: As "
               "wide as their longest value\" where the set is named (SHP File \"...\") keeps "
               "them whole."}));
    EXPECT_EQ(ReadShapeSet(f->Path("cut")).columns.at(0).width, 250);

    f.reset(); // the program started again
    f = std::make_unique<DialogFixture>();
    ASSERT_TRUE(f->ok);
    f->Load(f->Write("long.txt", rows));
    f->ChooseOutput(f->Path("fit.shp"), {{kWidthsLabel, "As wide as their longest value"}});
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    const test::ShapeSet set = ReadShapeSet(f->Path("fit"));
    ASSERT_FALSE(set.columns.empty());
    EXPECT_EQ(set.columns[0].width, 252);
    EXPECT_EQ(set.values.at(0).at(0), std::string(252, 'x'));
}

// "Text columns" stays as accepted while the program runs: shown so in the
// next Save dialogs, a cancelled one included, and used by the next run.
TEST_F(FileChoicesTest, TheTextColumnsChoiceStaysWhileTheProgramRuns) {
    const std::string rows = "NAME\tEAST\tNORTH\n" + std::string(252, 'x') + "\t1\t2\n";
    f->Load(f->Write("long.txt", rows));
    f->ChooseOutput(f->Path("a.shp"), {{kWidthsLabel, "As wide as their longest value"}});
    f->user.SetNextFileName("", {{kWidthsLabel, "250 characters"}}); // then cancelled
    f->Click(IDC_BTN_SHP);
    f->ChooseOutput(f->Path("b.shp"));
    ASSERT_EQ(f->user.requests.size(), 4u);
    for (std::size_t shown : {2u, 3u}) {
        const std::vector<ChooserChoice>& choices = f->user.requests[shown].choices;
        ASSERT_EQ(choices.size(), 2u) << shown;
        EXPECT_EQ(choices[1].label, kWidthsLabel) << shown;
        EXPECT_EQ(choices[1].items[choices[1].selected], "As wide as their longest value") << shown;
    }
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    const test::ShapeSet set = ReadShapeSet(f->Path("b"));
    ASSERT_FALSE(set.columns.empty());
    EXPECT_EQ(set.columns[0].width, 252);
}

// Where the user named a reading that does not fit the table, what would
// read it is named as the Open dialog offers it.
TEST_F(FileChoicesTest, HintsNameTheCellsChoice) {
    const Picks runs = {{kCellsLabel, "TAB, a run of TABs one separator"}};
    f->Load(f->Write("gap.txt", "NAME\tEAST\tNORTH\nA\t1\t2\nB\t\t4\n"), runs);
    f->ChooseOutput(f->Path("gap.shp"));
    f->ConvertWithXAndY();
    ASSERT_FALSE(f->user.messages.empty());
    EXPECT_EQ(f->user.messages[0],
              "Conversion stopped at line 3. See the LOG file.\nLine 3 has 2 values where the "
              "header has 3.\nTwo TABs in a row count as one; \"Cells: TAB, every TAB a cell\" "
              "where the table is picked (TXT File \"...\") reads them as an empty cell.");

    f.reset(); // the program started again
    f = std::make_unique<DialogFixture>();
    ASSERT_TRUE(f->ok);
    f->Load(f->Write("semi.txt", "NAME;EAST;NORTH\nA;1;2\n"), runs);
    EXPECT_EQ(f->Rows(), Texts{"NAME;EAST;NORTH"});
    f->ChooseOutput(f->Path("semi.shp"));
    f->user.SetNextAnswer(true); // no X
    f->user.SetNextAnswer(true); // no Y
    f->Click(win::kIdOk);
    ASSERT_EQ(f->user.messages.size(), 2u);
    EXPECT_EQ(f->user.messages[0], "Complete");
    EXPECT_NE(f->user.messages[1].find(
                  "The header has one column, \"NAME;EAST;NORTH\": where the cells are "
                  "separated by semicolons, \"Cells: Found from the table\" or \"Cells: "
                  "Semicolon\" where the table is picked (TXT File \"...\") reads them."),
              std::string::npos)
        << f->user.messages[1];
}

// A TAB table whole under the plain reading keeps the quotes a spreadsheet
// wrote around a cell; the note counts them and names no option of the
// command line.
TEST_F(FileChoicesTest, QuotedCellsOfAWholeTabTableAreCounted) {
    f->Load(f->Write("quoted.txt", "NAME\tEAST\tNORTH\n\"Brunnen \"\"Alte Post\"\"\"\t3.5\t51.25\n"
                                   "Quarry\t2.75\t50.5\n"));
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH"}));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete", "The table was read as cells separated by TABs, a run of TABs one "
                                 "separator. 1 cell is quoted as spreadsheets quote cells; it "
                                 "keeps its quotes."}));
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.values.at(0).at(0), "\"Brunnen \"\"Alte Post\"\"\"");
}

// The choices stay as the user left them in an accepted chooser, and as
// they were when a chooser is cancelled.
TEST_F(FileChoicesTest, ChoicesStayWhileTheProgramRuns) {
    const std::string table = f->Write("table.txt", kTable);
    f->Load(table, {{kCellsLabel, "Semicolon"},
                    {kCharsetLabel, "Windows-949 (Korean)"},
                    {kDecimalLabel, "Point"}});
    f->user.SetNextFileName("", {{kCellsLabel, "Pipe"}});
    f->Click(IDC_BTN_TXT);
    f->Load(table);
    ASSERT_EQ(f->user.requests.size(), 3u);
    for (std::size_t shown : {1u, 2u}) {
        const std::vector<ChooserChoice>& choices = f->user.requests[shown].choices;
        EXPECT_EQ(choices[0].items[choices[0].selected], "Semicolon") << shown;
        EXPECT_EQ(choices[1].items[choices[1].selected], "Windows-949 (Korean)") << shown;
        EXPECT_EQ(choices[2].items[choices[2].selected], "Point") << shown;
    }

    f->ChooseOutput(f->Path("a.shp"), {{kCrsLabel, "EPSG:5186"}});
    f->user.SetNextFileName("", {{kCrsLabel, "EPSG:4326"}});
    f->Click(IDC_BTN_SHP);
    f->ChooseOutput(f->Path("b.shp"));
    ASSERT_EQ(f->user.requests.size(), 6u);
    EXPECT_EQ(f->user.requests[4].choices[0].text, "EPSG:5186");
    EXPECT_EQ(f->user.requests[5].choices[0].text, "EPSG:5186");
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), f->Path("b.shp"));
}

// The program started again, after a run that made every choice and
// completed, shows every chooser with its defaults: nothing of the choices
// outlives the dialog.
TEST_F(FileChoicesTest, ChoicesStartAfreshWithEachStart) {
    const std::string table = "NAME;EAST;NORTH\nOld Mill;3.5;51.25\nQuarry;2.75;50.5\n";
    f->Load(f->Write("wells.txt", table), {{kCellsLabel, "Semicolon"},
                                           {kCharsetLabel, "Windows-1252 (Western European)"},
                                           {kDecimalLabel, "Point"}});
    f->ChooseOutput(f->Path("out.shp"),
                    {{kCrsLabel, "EPSG:5186"}, {kWidthsLabel, "As wide as their longest value"}});
    f->ConvertWithXAndY();
    ASSERT_EQ(f->user.messages, Texts{"Complete"});
    ASSERT_FALSE(f->Open());

    f.reset(); // the program started again
    f = std::make_unique<DialogFixture>();
    ASSERT_TRUE(f->ok);
    f->Load(f->Write("wells.txt", table));
    EXPECT_EQ(Shown(), OpenDialogChoices({}));
    f->ChooseOutput(f->Path("out.shp"));
    EXPECT_EQ(Shown(), SaveDialogChoices({}));
}

// A named coordinate system becomes the set's .prj, in ESRI's words.
TEST_F(FileChoicesTest, CoordinateSystemIsWrittenAsThePrj) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("out.shp"), {{kCrsLabel, "EPSG:5186"}});
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    const std::string prj = ReadText(f->Path("out.prj"));
    EXPECT_EQ(prj.rfind("PROJCS[\"Korea_2000_Korea_Central_Belt_2010\",", 0), 0u) << prj;
    EXPECT_EQ(prj.find('\n'), std::string::npos) << prj;
}

// Clearing it writes no .prj again.
TEST_F(FileChoicesTest, ClearedCoordinateSystemWritesNoPrj) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("out.shp"), {{kCrsLabel, "EPSG:5186"}});
    f->ChooseOutput(f->Path("out.shp"), {{kCrsLabel, "  "}});
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    EXPECT_FALSE(Exists(f->Path("out.prj")));
}

// A coordinate system PROJ does not know is refused in the chooser, which
// names it and stays open; the user mends it there.
TEST_F(FileChoicesTest, UnknownCoordinateSystemIsRefusedInTheChooser) {
    f->Load(f->Write("wells.txt", kTable));
    f->user.events.clear();
    f->user.SetNextFileName(f->Path("out.shp"), {{kCrsLabel, "EPSG:99999"}});
    f->user.SetNextFileName(f->Path("out.shp"), {{kCrsLabel, "ETRS89 / UTM zone 32"}});
    f->user.SetNextFileName(f->Path("out.shp"), {{kCrsLabel, "EPSG:4326"}});
    f->Click(IDC_BTN_SHP);
    ASSERT_EQ(f->user.events.size(), 3u);
    EXPECT_EQ(f->user.events[0], "save " + kShpFilter);
    EXPECT_EQ(f->user.events[1], "chooser message Coordinate system: \"EPSG:99999\" names no CRS "
                                 "in PROJ's database.");
    EXPECT_EQ(f->user.events[2].rfind("chooser message Coordinate system: \"ETRS89 / UTM zone 32\" "
                                      "is not the exact name of a CRS; the closest PROJ knows is ",
                                      0),
              0u)
        << f->user.events[2];
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    EXPECT_EQ(ReadText(f->Path("out.prj")).rfind("GEOGCS[\"GCS_WGS_1984\",", 0), 0u);
}

// Cancelled after a refusal: the box and the coordinate system stay as they
// were, and nothing is made.
TEST_F(FileChoicesTest, RefusedThenCancelledChangesNothing) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("first.shp"), {{kCrsLabel, "EPSG:4326"}});
    f->user.SetNextFileName(f->Path("second.shp"), {{kCrsLabel, "EPSG:99999"}});
    f->user.SetNextFileName("");
    f->Click(IDC_BTN_SHP);
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), f->Path("first.shp"));
    f->ChooseOutput(f->Path("first.shp"));
    EXPECT_EQ(Shown()[0].text, "EPSG:4326");
    EXPECT_EQ(test::Listing(f->dir.Dir()), std::set<std::string>{"wells.txt"});
}

} // namespace
