// The two file choosers and the OK command: what reaches the boxes, the list
// and the engine, the messages in their order, and when the dialog ends.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "DialogWindow.h"
#include "ShapeSet.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::DialogFixture;
using varnoke::test::Key;
using Texts = std::vector<std::string>;

namespace {

const std::string kTxtFilter = "TXT Files (*.txt);;All Files (*.*)";
const std::string kShpFilter = "SHP Files (*.shp);;All Files (*.*)";
// Tests address the columns by list row: 0 is NAME, 1 is EAST (used as X), 2 is NORTH (used as Y),
// 3 is DEPTH and 4 is COUNT. The coordinates are exact binary fractions, so points read back can
// be compared with plain equality.
const std::string kTable = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\n"
                           "Old Mill\t3.5\t51.25\t12.5\t3\n"
                           "Quarry\t2.75\t50.5\t40.25\t12\n";

const std::string kLoadedInstead =
    "The fields of the table in the TXT File box are loaded now; nothing was converted. Set "
    "their options and press OK again.";
const std::string kEmptySet = "The table holds no points: the set is empty.";
const std::string kReplace = "Replace the existing set?\n";

// `texts` with each "{dir}" as the folder the user sees.
Texts InFolder(Texts texts, const std::string& folder) {
    for (std::string& text : texts) {
        for (std::size_t at = text.find("{dir}"); at != std::string::npos;
             at = text.find("{dir}", at + folder.size())) {
            text.replace(at, 5, folder);
        }
    }
    return texts;
}

// The set named after `base`, read back through the library.
test::ShapeSet ReadShapeSet(const std::string& base) {
    // `base` is the path without an extension. The qualified name selects the reader in `test`,
    // not this wrapper.
    return test::ReadShapeSet(FileSystemPath(base));
}

bool Exists(const std::string& shown) {
    return std::filesystem::exists(test::FileSystemPathOf(shown));
}

std::filesystem::path FsPath(const std::string& shown) {
    return test::FileSystemPathOf(shown);
}

// The set named after `base` read back under the plain name `copy` in the
// same folder, for a library that opens only names of the system's ANSI
// code page.
test::ShapeSet ReadShapeSetAs(const std::string& base, const std::string& folder,
                              const std::string& copy) {
    // The three parts must keep a common base name to be opened as one set. copy_file throws when
    // a source is missing or the target exists, so an incomplete set fails the test here.
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        std::filesystem::copy_file(FsPath(base + extension),
                                   FsPath(folder + "/" + copy + extension));
    }
    return ReadShapeSet(folder + "/" + copy);
}

// Each column as "NAME:TYPEwidth.decimals", with the type as the table stores it.
Texts Columns(const test::ShapeSet& set) {
    Texts columns;
    for (const test::Column& column : set.columns) {
        // A column DEPTH of type N, width 18 and 8 decimals becomes "DEPTH:N18.8".
        columns.push_back(column.name + ":" + column.nativeType + std::to_string(column.width) +
                          "." + std::to_string(column.decimals));
    }
    return columns;
}

class FileCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<DialogFixture>();
        ASSERT_TRUE(f->ok);
    }
    void TearDown() override { f.reset(); }

    std::unique_ptr<DialogFixture> f;
};

TEST_F(FileCommandsTest, TxtChooserLoadsTheHeader) {
    const std::string table = f->Write("wells.txt", kTable);
    f->Load(table);
    EXPECT_EQ(f->user.events, Texts{"open " + kTxtFilter});
    ASSERT_EQ(f->user.requests.size(), 1u);
    EXPECT_EQ(f->user.requests.front().parent, f->dialog.get());
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), table);
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
    // Loading selects nothing, so a test has to click a row before it sets an option.
    EXPECT_EQ(f->SelectedRow(), -1);
}

TEST_F(FileCommandsTest, ShpChooserFillsItsBoxOnly) {
    const std::string output = f->Path("out.shp");
    f->ChooseOutput(output);
    EXPECT_EQ(f->user.events, Texts{"save " + kShpFilter});
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), output);
    // The empty listing shows that choosing an output path creates no file; that waits for OK.
    EXPECT_EQ(test::Listing(f->dir.Dir()), std::set<std::string>{});
}

class CancelChangesNothing : public FileCommandsTest, public testing::WithParamInterface<int> {};

TEST_P(CancelChangesNothing, ForEitherChooser) {
    const std::string table = f->Write("wells.txt", kTable);
    f->Load(table);
    f->ChooseOutput(f->Path("out.shp"));
    f->ClickRow(1);
    f->Click(IDC_CHK_X);
    // A copy, taken after X is marked. A cancel that reloaded the table would reset the flag and
    // so differ from it, even though the row names would be the same.
    const FieldList before = f->dialog->Fields();
    f->user.SetNextFileName("");
    f->Click(GetParam());
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), table);
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), f->Path("out.shp"));
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
    EXPECT_TRUE(f->dialog->Fields() == before);
    EXPECT_EQ(f->user.messages, Texts{});
}

// The parameter is the button to press, so the same checks cover the open and the save chooser.
INSTANTIATE_TEST_SUITE_P(Choosers, CancelChangesNothing, testing::Values(IDC_BTN_TXT, IDC_BTN_SHP));

// The box shows the new path; the list and the fields stay as they were.
TEST_F(FileCommandsTest, MissingTableKeepsTheFields) {
    f->Load(f->Write("wells.txt", kTable));
    const std::string missing = f->Path("missing.txt");
    f->Load(missing);
    // The first "open" comes from the successful load and the second from the missing file, whose
    // message follows its chooser.
    EXPECT_EQ(f->user.events, (Texts{"open " + kTxtFilter, "open " + kTxtFilter,
                                     "message TXT File is not found."}));
    EXPECT_EQ(f->user.messageParents, std::vector<const CDialog*>{f->dialog.get()});
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), missing);
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
    EXPECT_EQ(f->dialog->Fields().size(), 5u);
}

// The list decodes the names as UTF-8; the fields keep their bytes.
TEST_F(FileCommandsTest, NamesShowAsUtf8) {
    // The bytes FF and FE cannot occur in UTF-8, so each shows as one U+FFFD: the second name has
    // two of them before its X. The first and third names are valid and show as their characters.
    f->Load(f->Write("names.txt", "\xec\x84\x9c\xec\x9a\xb8\t\xff\xfeX\tM\xc3\xbchle\n"));
    EXPECT_EQ(f->Rows(), (Texts{"서울", "\uFFFD\uFFFDX", "Mühle"}));
    const FieldList& fields = f->dialog->Fields();
    EXPECT_EQ(fields[1].name, std::string("\xff\xfeX"));
    EXPECT_EQ(fields[0].name, std::string("\xec\x84\x9c\xec\x9a\xb8"));
}

// A table in a legacy code page shows its names in that page's characters;
// the fields keep the table's bytes.
TEST_F(FileCommandsTest, NamesShowDecodedFromTheTablesCodePage) {
    // The data rows hold more text in the same code page as the first header name. That name is
    // four bytes, two for each syllable, and must still be those four bytes in the field although
    // the list shows it decoded.
    f->Load(f->Write("cp949.txt", "\xbc\xad\xbf\xef\tEAST\r\n"
                                  "\xbc\xad\xbf\xef\xbf\xaa\t126.9\r\n"
                                  "\xba\xce\xbb\xea\xbf\xaa\t129.0\r\n"
                                  "\xb4\xeb\xb1\xb8\xbf\xaa\t128.6\r\n"
                                  "\xb4\xeb\xc0\xfc\xbf\xaa\t127.4\r\n"
                                  "\xb1\xa4\xc1\xd6\xbf\xaa\t126.8\r\n"));
    EXPECT_EQ(f->Rows(), (Texts{"서울", "EAST"}));
    EXPECT_EQ(f->dialog->Fields()[0].name, std::string("\xbc\xad\xbf\xef"));
}

// Three Korean lines in code page 949 whose syllables GBK reads as common Han
// characters: Korean names, under any language of the system (ctest runs
// these tests under a German locale as well, where the Windows build's ANSI
// code page is 1252).
TEST_F(FileCommandsTest, ThreeKoreanLinesShowTheirNamesInKorean) {
    f->Load(f->Write("stations.txt", "\xbf\xaa\tX\tY\r\n"
                                     "\xbc\xad\xbf\xef\xbf\xaa\t126.97\t37.55\r\n"
                                     "\xba\xce\xbb\xea\xbf\xaa\t129.04\t35.11\r\n"
                                     "\xb4\xeb\xc0\xfc\xbf\xaa\t127.43\t36.33\r\n"));
    EXPECT_EQ(f->Rows(), (Texts{"역", "X", "Y"}));
    EXPECT_EQ(f->dialog->Fields()[0].name, std::string("\xbf\xaa"));
}

// A table whose code page cannot be told shows its names in the likeliest
// page: ů of CP1250, which CP1252 reads as ù.
TEST_F(FileCommandsTest, UntoldNamesShowInTheLikeliestCodePage) {
    f->Load(f->Write("mine.txt", "D\xf9l\tEAST\tNORTH\r\nA\t1\t2\r\n"));
    EXPECT_EQ(f->Rows(), (Texts{"Důl", "EAST", "NORTH"}));
    EXPECT_EQ(f->dialog->Fields()[0].name, std::string("D\xf9l"));
}

// One press of OK: the first flags set the scene, the rest is what must follow. `table` goes
// unused when `load` is false.
struct OkCase {
    const char* name;
    bool load;
    std::string table;
    bool emptyTxtBox;
    bool emptyShpBox;
    bool outputExists;
    Texts messages;
    Texts cursors;
    bool ends;
    int questions; // asked before the run creates anything, each answered Yes

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
    // instead of its raw bytes.
    friend void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }
};

class Ok : public FileCommandsTest, public testing::WithParamInterface<OkCase> {};

TEST_P(Ok, MessagesAndEnd) {
    const OkCase& c = GetParam();
    const std::string output = f->Path("out.shp");
    if (c.load) {
        f->Load(f->Write("table.txt", c.table));
    }
    if (!c.emptyShpBox) {
        f->ChooseOutput(output);
    }
    if (c.emptyTxtBox) {
        // Clears the box after loading, so the fields remain while the path is gone. This
        // separates the check for fields from the check for the TXT file.
        f->Type(IDC_EDIT_TXT, "");
    }
    if (c.outputExists) {
        // Written after the chooser has returned, so the file is there when OK looks for it.
        f->Write("out.shp", "");
    }
    // The state just before OK; a run that leaves the dialog open must leave the boxes and fields
    // like this.
    const std::string txtBox = f->Text(IDC_EDIT_TXT);
    const FieldList fields = f->dialog->Fields();
    f->user.messages.clear();
    f->user.events.clear();
    // One answer for the missing X and one for the missing Y, as no case marks a column. Cases
    // refused earlier leave both unused.
    f->user.SetNextAnswer(true);
    f->user.SetNextAnswer(true);
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, c.messages);
    // Questions are recorded as events but not as messages. FullRun has one message and two
    // questions, so three events; a refusal has one event.
    EXPECT_EQ(f->user.events.size(), c.messages.size() + std::size_t(c.questions));
    EXPECT_EQ(f->user.cursors, c.cursors);
    // The cursor must be back to normal after a refusal as well as after a run, though a refusal's
    // message appears while it is busy.
    EXPECT_FALSE(test::BusyCursorShows());
    EXPECT_EQ(f->Open(), !c.ends);
    if (c.ends) {
        EXPECT_EQ(f->dialog->Result(), win::kIdOk);
    } else {
        EXPECT_EQ(f->dialog->Result(), 0);
        EXPECT_EQ(f->Text(IDC_EDIT_TXT), txtBox);
        EXPECT_EQ(f->Text(IDC_EDIT_SHP), c.emptyShpBox ? std::string() : output);
        EXPECT_TRUE(f->dialog->Fields() == fields);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ok,
    testing::Values(
        OkCase{"NothingLoadedBothBoxesEmpty",
               false,
               kTable,
               true,
               true,
               false,
               {"At least one field have to be specified for exporting."},
               {"busy"},
               false,
               0},
        OkCase{"FieldsLoadedTxtBoxEmpty",
               true,
               kTable,
               true,
               false,
               false,
               {"TXT file is not found."},
               {"busy"},
               false,
               0},
        // An empty SHP File box names no file: the set would be written as
        // hidden files named only by their extensions. The table is told
        // first.
        OkCase{"FieldsLoadedShpBoxEmpty",
               true,
               kTable,
               false,
               true,
               false,
               {"SHP File has no file name."},
               {"busy"},
               false,
               0},
        OkCase{"FieldsLoadedBothBoxesEmpty",
               true,
               kTable,
               true,
               true,
               false,
               {"TXT file is not found."},
               {"busy"},
               false,
               0},
        OkCase{"FullRun", true, kTable, false, false, false, {"Complete"}, {"normal"}, true, 2},
        // A stop asks, last, whether to convert again leaving such lines
        // out (answered No: no answer is left for it).
        OkCase{"LineWithAValueMissing",
               true,
               "A\tB\tC\n1\t2\t3\n4\t5\n6\t7\t8\n",
               false,
               false,
               false,
               {"Conversion stopped at line 3. See the LOG file.\n"
                "Line 3 has 2 values where the header has 3."},
               {"normal"},
               false,
               3},
        OkCase{"LineWithAValueTooMany",
               true,
               "A\tB\n1\t2\n3\t4\n5\t6\t7\n",
               false,
               false,
               false,
               {"Conversion stopped at line 4. See the LOG file.\n"
                "Line 4 has 3 values where the header has 2."},
               {"normal"},
               false,
               3},
        // Two TABs in a row are an empty cell in the reading found from
        // such a table, as spreadsheets write it, and the notes say so.
        OkCase{"LineWithTwoTabsInARow",
               true,
               "A\tB\tC\n1\t2\t3\n4\t\t6\n",
               false,
               false,
               false,
               {"Complete", "The table was read as cells separated by TABs, every TAB a separator, "
                            "with quoted cells."},
               {"normal", "normal"},
               true,
               2}),
    [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

// A table without an X (or a Y) column is asked about at OK, from inside the
// run: after every refusal that comes before it and before anything is
// created. No leaves the dialog open with nothing made; Yes converts.
struct QuestionCase {
    const char* name;
    bool markX, markY;
    bool outputExists;
    // Used up in order, one for each question. Answers may be left over, which is how a case shows
    // that a question was not asked.
    std::vector<bool> answers;
    Texts events;
    bool ends;
    friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
};

// The whole text is compared, so a change of wording in the dialog has to be made here too.
const std::string kNoX = "No column is marked X Coord: every point's X will be 0. Convert anyway?";
const std::string kNoY = "No column is marked Y Coord: every point's Y will be 0. Convert anyway?";

class Questions : public FileCommandsTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(Questions, AskedInTheirOrder) {
    const QuestionCase& c = GetParam();
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("out.shp"));
    if (c.markX) {
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
    }
    if (c.markY) {
        f->ClickRow(2);
        f->Click(IDC_CHK_Y);
    }
    if (c.outputExists) {
        f->Write("out.shp", "");
    }
    for (bool yes : c.answers) {
        f->user.SetNextAnswer(yes);
    }
    f->user.events.clear();
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.events, InFolder(c.events, f->Folder()));
    EXPECT_EQ(f->Open(), !c.ends);
    EXPECT_EQ(f->dialog->Result(), c.ends ? win::kIdOk : 0);
    if (!c.ends && !c.outputExists) {
        EXPECT_EQ(test::Listing(f->dir.Dir()), std::set<std::string>{"wells.txt"});
    }
    if (c.ends) {
        const test::ShapeSet set = ReadShapeSet(f->Path("out"));
        ASSERT_EQ(set.points.size(), std::size_t(2));
        EXPECT_EQ(set.points[1].x, c.markX ? 2.75 : 0.0);
        EXPECT_EQ(set.points[1].y, c.markY ? 50.5 : 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Questions,
    testing::Values(
        QuestionCase{"NoXAnsweredNo", false, true, false, {false}, {"question " + kNoX}, false},
        QuestionCase{"NoXAnsweredYes",
                     false,
                     true,
                     false,
                     {true},
                     {"question " + kNoX, "message Complete"},
                     true},
        QuestionCase{"NoYAnsweredNo", true, false, false, {false}, {"question " + kNoY}, false},
        QuestionCase{"NeitherAnsweredNoAsksOnce",
                     false,
                     false,
                     false,
                     {false, true},
                     {"question " + kNoX},
                     false},
        QuestionCase{"NeitherAnsweredYesTwice",
                     false,
                     false,
                     false,
                     {true, true},
                     {"question " + kNoX, "question " + kNoY, "message Complete"},
                     true},
        QuestionCase{"BothMarkedAsksNothing", true, true, false, {}, {"message Complete"}, true},
        QuestionCase{"ARefusalComesFirst",
                     false,
                     true,
                     true,
                     {false},
                     {"message Shp file is already exist.\n{dir}/out.shp",
                      "question " + kReplace + "{dir}/out.shp"},
                     false}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

// A table whose code page cannot be told: after "Complete", one more box
// says so, with the likeliest code pages. (Three lines of KS X 1001
// syllables read as common Chinese characters in GBK just as well.)
TEST_F(FileCommandsTest, UnknownCharacterSetIsSaidAfterComplete) {
    // Two short names whose accented letters several Latin code pages hold,
    // each as another letter: no build can tell which it is.
    f->Load(f->Write("latin.txt", "NAME\tEAST\tNORTH\r\n"
                                  "\xe9t\xe9\t1\t2\r\n"
                                  "\xe0 c\xf4t\xe9\t2\t3\r\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    ASSERT_EQ(f->user.messages.size(), 2u);
    EXPECT_EQ(f->user.messages[0], "Complete");
    const std::string& note = f->user.messages[1];
    EXPECT_EQ(note.rfind("The table's code page could not be told, so its bytes were kept and no "
                         ".cpg was written; it is likely ",
                         0),
              0u)
        << note;
    EXPECT_NE(note.find("CP1252"), std::string::npos) << note;
    EXPECT_FALSE(Exists(f->Path("out.cpg")));
    EXPECT_EQ(f->dialog->Result(), win::kIdOk);
}

// The run's notes follow "Complete" in one box, in the engine's words.
TEST_F(FileCommandsTest, NotesFollowInOneBox) {
    f->Load(f->Write("odd.txt", "NAME\tEAST\tNORTH\n"
                                "Old Mill\t3.5\t51.25\n"
                                "Quarry\t12-5\t50.5\n"
                                "Ford\t2.75\t51\xc2\xb0"
                                "28'N\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete", "EAST: 1 cell was not a plain number; line 3, \"12-5\", was read "
                                 "as 125\n\n"
                                 "NORTH: 1 cell was read as degrees, minutes and seconds; line "
                                 "4, \"51°28'N\", as 51.46666666666667"}));
    EXPECT_EQ(f->dialog->Result(), win::kIdOk);
}

// The run gets the options set in the dialog.
TEST_F(FileCommandsTest, RunUsesTheFieldOptions) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("wells.shp"));
    f->ClickRow(0);
    // NAME is absent from the columns expected at the end, so this click turns off an export flag
    // that loading had set. EAST and NORTH are absent too, once they are marked X and Y.
    f->Click(IDC_CHK_EXPORT);
    f->ClickRow(1);
    f->Click(IDC_CHK_X);
    f->ClickRow(2);
    f->Click(IDC_CHK_Y);
    f->ClickRow(3);
    f->Click(IDC_RAD_FLOAT);
    f->ClickRow(4);
    f->Click(IDC_RAD_INTEGER);
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    const test::ShapeSet set = ReadShapeSet(f->Path("wells"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.shapes, 2);
    ASSERT_EQ(set.points.size(), std::size_t(2));
    EXPECT_EQ(set.points[0].x, 3.5);
    EXPECT_EQ(set.points[0].y, 51.25);
    // Float and Integer share type N and width 18 and differ in decimals, 8 against 0.
    EXPECT_EQ(Columns(set), (Texts{"DEPTH:N18.8", "COUNT:N18.0"}));
}

// After a refusal the user corrects the path and presses OK again.
TEST_F(FileCommandsTest, OkAgainAfterARefusal) {
    f->Load(f->Write("wells.txt", kTable));
    f->Write("taken.shp", "");
    f->ChooseOutput(f->Path("taken.shp"));
    f->Click(win::kIdOk); // and No to replacing the set
    const std::string refusal = "Shp file is already exist.\n" + f->Path("taken.shp");
    EXPECT_EQ(f->user.messages, Texts{refusal});
    EXPECT_TRUE(f->Open());
    f->Type(IDC_EDIT_SHP, f->Path("free.shp"));
    f->user.SetNextAnswer(true); // no column holds X
    f->user.SetNextAnswer(true); // nor Y
    f->Press(Key::Return);
    EXPECT_EQ(f->user.messages, (Texts{refusal, "Complete"}));
    EXPECT_EQ(f->dialog->Result(), win::kIdOk);
    EXPECT_EQ(ReadShapeSet(f->Path("free")).shapes, 2);
}

// Typed paths are used as typed, as the file system's bytes: OK with
// another table in the TXT File box than the one loaded loads that one and
// converts nothing; the next OK converts it.
TEST_F(FileCommandsTest, TypedPathsAreUsedAsTyped) {
    f->Load(f->Write("first.txt", kTable));
    const std::string other = f->Write("두번째.txt", "NAME\tEAST\tNORTH\na\t1\t2\n");
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(f->Path("측점 자료"))));
    const std::string output = f->Path("측점 자료/출력.shp");
    f->Type(IDC_EDIT_TXT, other);
    f->Type(IDC_EDIT_SHP, output);
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), output);
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, Texts{kLoadedInstead});
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH"}));
    EXPECT_TRUE(std::filesystem::is_empty(FsPath(f->Path("측점 자료"))));
    EXPECT_TRUE(f->Open());
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, (Texts{kLoadedInstead, "Complete"}));
    EXPECT_TRUE(Exists(f->Path("측점 자료/출력.dbf")));
    EXPECT_TRUE(Exists(f->Path("측점 자료/출력.LOG")));
    const test::ShapeSet set = ReadShapeSetAs(f->Path("측점 자료/출력"), f->Folder(), "read");
    ASSERT_EQ(set.points.size(), 1u);
    EXPECT_EQ(set.points[0].x, 1.0);
    EXPECT_EQ(set.points[0].y, 2.0);
}

// A path typed into the TXT File box loads on Enter, which then presses no
// OK, or as Tab leaves the box; only when it differs from the table loaded
// last, and a reload resets every field's options.
struct TxtBoxCase {
    const char* name;
    const char* loaded; // chosen with "..." first, its row 1 marked X; none when null
    const char* typed;  // then typed into the box
    Key key;            // then pressed there
    Texts events;       // after the typing
    Texts rows;         // the list after the key
    Texts fields;       // and `fields`
    int focus;          // where the focus is after the key
    friend void PrintTo(const TxtBoxCase& c, std::ostream* os) { *os << c.name; }
};

const Texts kWellsRows = {"NAME", "EAST", "NORTH", "DEPTH", "COUNT"};
const Texts kWellsFresh = {"E-- S", "E-- S", "E-- S", "E-- S", "E-- S"};
const Texts kWellsWithX = {"E-- S", "EX- F", "E-- S", "E-- S", "E-- S"};
const Texts kPoints = {"ID", "X", "Y"};
const Texts kPointsFresh = {"E-- S", "E-- S", "E-- S"};

class TxtBox : public FileCommandsTest, public testing::WithParamInterface<TxtBoxCase> {};

TEST_P(TxtBox, LoadsWhatIsConfirmed) {
    const TxtBoxCase& c = GetParam();
    f->Write("wells.txt", kTable);
    f->Write("points.txt", "ID\tX\tY\n1\t2\t3\n");
    if (c.loaded != nullptr) {
        f->Load(f->Path(c.loaded));
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
    }
    f->Type(IDC_EDIT_TXT, std::string(c.typed).empty() ? "" : f->Path(c.typed));
    f->user.events.clear();
    f->Press(c.key);
    EXPECT_EQ(f->user.events, c.events);
    EXPECT_EQ(f->Rows(), c.rows);
    EXPECT_EQ(test::Describe(f->dialog->Fields()), c.fields);
    EXPECT_EQ(f->FocusId(), c.focus);
    EXPECT_TRUE(f->Open());
    EXPECT_EQ(f->dialog->Result(), 0);
    // Nothing was converted.
    EXPECT_EQ(test::Listing(f->dir.Dir()), (std::set<std::string>{"points.txt", "wells.txt"}));
}

// Each case: its name, the table loaded, the path typed, the key, what the
// user is shown, the list, the fields and where the focus ends.
const TxtBoxCase kTxtBoxCases[] = {
    {"EnterLoads", nullptr, "wells.txt", Key::Return, {}, kWellsRows, kWellsFresh, IDC_EDIT_TXT},
    {"KeypadEnterLoads",
     nullptr,
     "wells.txt",
     Key::KeypadEnter,
     {},
     kWellsRows,
     kWellsFresh,
     IDC_EDIT_TXT},
    {"TabLoadsAndMovesOn",
     nullptr,
     "wells.txt",
     Key::Tab,
     {},
     kWellsRows,
     kWellsFresh,
     IDC_BTN_TXT},
    {"ShiftTabLoadsAndMovesBack",
     nullptr,
     "wells.txt",
     Key::ShiftTab,
     {},
     kWellsRows,
     kWellsFresh,
     win::kIdCancel},
    {"AnotherTableReloadsAndResetsTheOptions",
     "wells.txt",
     "points.txt",
     Key::Return,
     {},
     kPoints,
     kPointsFresh,
     IDC_EDIT_TXT},
    {"TheTableLoadedIsNotReloaded",
     "wells.txt",
     "wells.txt",
     Key::Return,
     {},
     kWellsRows,
     kWellsWithX,
     IDC_EDIT_TXT},
    {"TabOutOfTheTableLoadedKeepsTheOptions",
     "wells.txt",
     "wells.txt",
     Key::Tab,
     {},
     kWellsRows,
     kWellsWithX,
     IDC_BTN_TXT},
    {"AMissingTableIsSaidAndKeepsTheFields",
     "wells.txt",
     "missing.txt",
     Key::Return,
     {"message TXT File is not found."},
     kWellsRows,
     kWellsWithX,
     IDC_EDIT_TXT},
    {"AnEmptyBoxLoadsNothing",
     "wells.txt",
     "",
     Key::Return,
     {},
     kWellsRows,
     kWellsWithX,
     IDC_EDIT_TXT},
};

INSTANTIATE_TEST_SUITE_P(Cases, TxtBox, testing::ValuesIn(kTxtBoxCases),
                         [](const testing::TestParamInfo<TxtBoxCase>& info) {
                             return std::string(info.param.name);
                         });

// A typed table is read in the shape found from it, as a picked one is.
TEST_F(FileCommandsTest, ATypedCsvIsReadAsFound) {
    f->Write("wells.csv", "NAME;EAST;NORTH\n\"Mill; old\";3,5;51,25\nQuarry;2,75;50,5\n");
    f->Type(IDC_EDIT_TXT, f->Path("wells.csv"));
    f->Press(Key::Return);
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH"}));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete",
                     "The table was read as cells separated by semicolons, with quoted cells."}));
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0].x, 3.5);
    EXPECT_EQ(set.points[1].y, 50.5);
    EXPECT_EQ(set.values.at(0).at(0), "Mill; old");
}

// Typing alone loads nothing: the list stays as it was until Enter or Tab.
TEST_F(FileCommandsTest, TypingAloneLoadsNothing) {
    f->Write("wells.txt", kTable);
    f->Type(IDC_EDIT_TXT, f->Path("wells.txt"));
    EXPECT_EQ(f->Rows(), Texts{});
    EXPECT_EQ(f->user.events, Texts{});
}

// OK with a table in the box that cannot be read says so in the loader's
// words and converts nothing; the fields stay those of the table loaded.
TEST_F(FileCommandsTest, OkWithAMissingTypedTableConvertsNothing) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("out.shp"));
    f->Type(IDC_EDIT_TXT, f->Path("missing.txt"));
    f->user.events.clear();
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.events, Texts{"message TXT File is not found."});
    EXPECT_EQ(f->Rows(), kWellsRows);
    EXPECT_TRUE(f->Open());
    EXPECT_EQ(test::Listing(f->dir.Dir()), std::set<std::string>{"wells.txt"});
}

// A folder, or only an extension, in the SHP File box names no file: OK
// is refused with the path as typed, before the set in the way is told
// (".shp" is there), and nothing is written in that folder.
TEST_F(FileCommandsTest, OkWithAnOutputThatNamesNoFileWritesNothing) {
    f->Load(f->Write("wells.txt", kTable));
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(f->Path("sets"))));
    f->Write("sets/.shp", "");
    for (const std::string& output : {f->Path("sets") + "/", f->Path("sets/.shp")}) {
        SCOPED_TRACE(output);
        f->user.events.clear();
        f->Type(IDC_EDIT_SHP, output);
        f->Click(win::kIdOk);
        EXPECT_EQ(f->user.events, Texts{"message SHP File has no file name.\n" + output});
        EXPECT_TRUE(f->Open());
        EXPECT_EQ(test::Listing(f->dir.Dir()), (std::set<std::string>{"sets", "wells.txt"}));
        EXPECT_EQ(test::Listing(f->dir.Dir() + "/sets"), std::set<std::string>{".shp"});
    }
}

// Names that the .dbf's 10 bytes make alike: the Fields list shows the
// header's names, the set stores names of its own, and the notes after
// "Complete" say which.
TEST_F(FileCommandsTest, NamesStoredAlikeAreListedWholeAndStoredApart) {
    f->Load(f->Write("wells.txt", "Messstelle Name\tEAST\tNORTH\tMessstelle Nummer\n"
                                  "Alte Post\t3.5\t51.25\t17\n"));
    EXPECT_EQ(f->Rows(), (Texts{"Messstelle Name", "EAST", "NORTH", "Messstelle Nummer"}));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages,
              (Texts{"Complete", "Columns whose names the .dbf would store alike are stored under "
                                 "names of their own: \"Messstelle Nummer\" as \"Messstel_1\"."}));
    const test::ShapeSet set = ReadShapeSet(f->Path("out"));
    ASSERT_EQ(set.columns.size(), 2u);
    EXPECT_EQ(set.columns[0].name, "Messstelle");
    EXPECT_EQ(set.columns[1].name, "Messstel_1");
    EXPECT_EQ(set.values.at(0).at(1), "17");
}

// Where the output's set exists, the refusal names the file in the way and
// the user is asked whether to replace the set. Yes replaces it as the
// command line's --overwrite does: the old set stays until the new one is
// whole.
struct ReplaceCase {
    const char* name;
    const char* existing; // the file of the old set that is there
    bool markXY;
    std::vector<bool> answers;
    Texts events;
    bool replaced;

    friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }
};

class Replace : public FileCommandsTest, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replace, AskedAfterTheRefusal) {
    const ReplaceCase& c = GetParam();
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("out.shp"));
    if (c.markXY) {
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        f->ClickRow(2);
        f->Click(IDC_CHK_Y);
    }
    f->Write(c.existing, "the old set");
    for (bool yes : c.answers) {
        f->user.SetNextAnswer(yes);
    }
    f->user.events.clear();
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.events, InFolder(c.events, f->Folder()));
    EXPECT_FALSE(test::BusyCursorShows());
    EXPECT_EQ(f->Open(), !c.replaced);
    EXPECT_EQ(f->dialog->Result(), c.replaced ? win::kIdOk : 0);
    if (c.replaced) {
        const test::ShapeSet set = ReadShapeSet(f->Path("out"));
        ASSERT_EQ(set.points.size(), 2u);
        EXPECT_EQ(set.points[1].x, 2.75);
        EXPECT_EQ(test::Listing(f->dir.Dir()),
                  (std::set<std::string>{"wells.txt", "out.shp", "out.shx", "out.dbf", "out.cpg",
                                         "out.LOG"}));
    } else {
        EXPECT_EQ(test::Listing(f->dir.Dir()), (std::set<std::string>{"wells.txt", c.existing}));
        std::ifstream old(FsPath(f->Path(c.existing)), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old set");
    }
}

const std::string kRefusal = "message Shp file is already exist.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    testing::Values(
        ReplaceCase{"NoKeepsTheOldSet",
                    "out.shp",
                    true,
                    {false},
                    {kRefusal + "{dir}/out.shp", "question " + kReplace + "{dir}/out.shp"},
                    false},
        ReplaceCase{"YesReplacesIt",
                    "out.shp",
                    true,
                    {true},
                    {kRefusal + "{dir}/out.shp", "question " + kReplace + "{dir}/out.shp",
                     "message Complete"},
                    true},
        // A table without its .shp is another conversion's set being
        // named: it is not replaced, and the user is told why.
        ReplaceCase{"ATableAloneIsNotReplaced",
                    "out.dbf",
                    true,
                    {true},
                    {kRefusal + "{dir}/out.dbf", "question " + kReplace + "{dir}/out.dbf",
                     kRefusal + "{dir}/out.dbf",
                     "message {dir}/out.dbf exists without its .shp: another conversion may be "
                     "writing this set, so it was not replaced."},
                    false},
        ReplaceCase{"AnUpperCaseTableIsNamedAsTheFolderSpellsIt",
                    "out.SHP",
                    true,
                    {false},
                    {kRefusal + "{dir}/out.SHP", "question " + kReplace + "{dir}/out.SHP"},
                    false},
        // The run that was to replace it asks for X, and is told No.
        ReplaceCase{"ARunThatMakesNoSetKeepsTheOldOne",
                    "out.shp",
                    false,
                    {true, false},
                    {kRefusal + "{dir}/out.shp", "question " + kReplace + "{dir}/out.shp",
                     "question " + kNoX},
                    false}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// After a stop the dialog offers to convert again, leaving out the lines
// that are not whole points: Yes replaces the set the stop wrote, and the
// notes name the lines left out; No leaves the stopped run's set.
TEST_F(FileCommandsTest, AStopOffersToLeaveOutTheLinesThatAreNotWholePoints) {
    const std::string table = "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\nC\t5\t6\n";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        f.reset(); // the program started again
        f = std::make_unique<DialogFixture>();
        ASSERT_TRUE(f->ok);
        f->Load(f->Write("gaps.txt", table));
        f->ChooseOutput(f->Path("out.shp"));
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        f->ClickRow(2);
        f->Click(IDC_CHK_Y);
        f->user.SetNextAnswer(yes);
        f->user.events.clear();
        f->Click(win::kIdOk);
        const std::string stop =
            "message Conversion stopped at line 3. See the LOG file.\nLine 3 has 2 values where "
            "the header has 3.";
        const std::string question =
            "question Convert again, leaving out the lines that are not whole points?";
        if (!yes) {
            EXPECT_EQ(f->user.events, (Texts{stop, question}));
            EXPECT_TRUE(f->Open());
            EXPECT_EQ(ReadShapeSet(f->Path("out")).points.size(), 1u);
            continue;
        }
        EXPECT_EQ(f->user.events,
                  InFolder({stop, question, "message Complete",
                            "message 1 line was left out, as {dir}/out.skipped.txt lists:\nLine 3 "
                            "has 2 values where the header has 3."},
                           f->Folder()));
        EXPECT_FALSE(f->Open());
        const test::ShapeSet set = ReadShapeSet(f->Path("out"));
        ASSERT_EQ(set.points.size(), 2u);
        EXPECT_EQ(set.points[1].x, 5);
        EXPECT_EQ(test::Listing(f->dir.Dir()),
                  (std::set<std::string>{"gaps.txt", "out.shp", "out.shx", "out.dbf", "out.cpg",
                                         "out.LOG", "out.skipped.txt"}));
    }
}

// A run that wrote no point says so after "Complete" or after the line that
// stopped it.
TEST_F(FileCommandsTest, AnEmptySetIsSaid) {
    f->Load(f->Write("empty.txt", "NAME\tEAST\tNORTH\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, (Texts{"Complete", kEmptySet}));
    EXPECT_EQ(ReadShapeSet(f->Path("out")).shapes, 0);
}

TEST_F(FileCommandsTest, AStopBeforeAnyPointSaysTheSetIsEmpty) {
    f->Load(f->Write("short.txt", "NAME\tEAST\tNORTH\nOld Mill\t3.5\n"));
    f->ChooseOutput(f->Path("out.shp"));
    f->ConvertWithXAndY();
    EXPECT_EQ(f->user.messages, (Texts{"Conversion stopped at line 2. See the LOG file.\n"
                                       "Line 2 has 2 values where the header has 3.",
                                       kEmptySet}));
    EXPECT_TRUE(f->Open());
}

} // namespace
