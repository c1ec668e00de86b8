// The two file choosers and the OK command: what reaches the boxes, the list
// and the engine, the messages in their order, and when the dialog ends.
#include <cstddef>
#include <filesystem>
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
const std::string kTable = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\n"
                           "Old Mill\t3.5\t51.25\t12.5\t3\n"
                           "Quarry\t2.75\t50.5\t40.25\t12\n";

// The set named after `base`, read back through the library.
test::ShapeSet ReadShapeSet(const std::string& base) {
    return test::ReadShapeSet(FileSystemPath(base));
}

bool Exists(const std::string& shown) {
    return test::Exists(FileSystemPath(shown));
}

std::filesystem::path FsPath(const std::string& shown) {
    const std::string bytes = FileSystemPath(shown);
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

// Each column as "NAME:TYPEwidth.decimals", with the type as the table stores it.
Texts Columns(const test::ShapeSet& set) {
    Texts columns;
    for (const test::Column& column : set.columns) {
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
    EXPECT_EQ(f->SelectedRow(), -1);
}

TEST_F(FileCommandsTest, ShpChooserFillsItsBoxOnly) {
    const std::string output = f->Path("out.shp");
    f->ChooseOutput(output);
    EXPECT_EQ(f->user.events, Texts{"save " + kShpFilter});
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), output);
    EXPECT_EQ(test::Listing(f->dir.Dir()), std::set<std::string>{});
}

class CancelChangesNothing : public FileCommandsTest, public testing::WithParamInterface<int> {};

TEST_P(CancelChangesNothing, ForEitherChooser) {
    const std::string table = f->Write("wells.txt", kTable);
    f->Load(table);
    f->ChooseOutput(f->Path("out.shp"));
    f->ClickRow(1);
    f->Click(IDC_CHK_X);
    const FieldList before = f->dialog->Fields();
    f->user.SetNextFileName("");
    f->Click(GetParam());
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), table);
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), f->Path("out.shp"));
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
    EXPECT_TRUE(f->dialog->Fields() == before);
    EXPECT_EQ(f->user.messages, Texts{});
}

INSTANTIATE_TEST_SUITE_P(Choosers, CancelChangesNothing, testing::Values(IDC_BTN_TXT, IDC_BTN_SHP));

// The box shows the new path; the list and the fields stay as they were.
TEST_F(FileCommandsTest, MissingTableKeepsTheFields) {
    f->Load(f->Write("wells.txt", kTable));
    const std::string missing = f->Path("missing.txt");
    f->Load(missing);
    EXPECT_EQ(f->user.events, (Texts{"open " + kTxtFilter, "open " + kTxtFilter,
                                     "message TXT File is not found."}));
    EXPECT_EQ(f->user.messageParents, std::vector<const CDialog*>{f->dialog.get()});
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), missing);
    EXPECT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
    EXPECT_EQ(f->dialog->Fields().size(), 5u);
}

// The list decodes the names as UTF-8; the fields keep their bytes.
TEST_F(FileCommandsTest, NamesShowAsUtf8) {
    f->Load(f->Write("names.txt", "\xec\x84\x9c\xec\x9a\xb8\t\xff\xfeX\tM\xc3\xbchle\n"));
    EXPECT_EQ(f->Rows(), (Texts{"서울", "\uFFFD\uFFFDX", "Mühle"}));
    const FieldList& fields = f->dialog->Fields();
    EXPECT_EQ(fields[1].name, std::string("\xff\xfeX"));
    EXPECT_EQ(fields[0].name, std::string("\xec\x84\x9c\xec\x9a\xb8"));
}

// A table in a legacy code page shows its names in that page's characters;
// the fields keep the table's bytes.
TEST_F(FileCommandsTest, NamesShowDecodedFromTheTablesCodePage) {
    f->Load(f->Write("cp949.txt", "\xbc\xad\xbf\xef\tEAST\r\n"
                                  "\xbc\xad\xbf\xef\xbf\xaa\t126.9\r\n"
                                  "\xba\xce\xbb\xea\xbf\xaa\t129.0\r\n"
                                  "\xb4\xeb\xb1\xb8\xbf\xaa\t128.6\r\n"
                                  "\xb4\xeb\xc0\xfc\xbf\xaa\t127.4\r\n"
                                  "\xb1\xa4\xc1\xd6\xbf\xaa\t126.8\r\n"));
    EXPECT_EQ(f->Rows(), (Texts{"서울", "EAST"}));
    EXPECT_EQ(f->dialog->Fields()[0].name, std::string("\xbc\xad\xbf\xef"));
}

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
        f->Type(IDC_EDIT_TXT, "");
    }
    if (c.outputExists) {
        f->Write("out.shp", "");
    }
    const std::string txtBox = f->Text(IDC_EDIT_TXT);
    const FieldList fields = f->dialog->Fields();
    f->user.messages.clear();
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, c.messages);
    EXPECT_EQ(f->user.cursors, c.cursors);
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
               false},
        OkCase{"FieldsLoadedTxtBoxEmpty",
               true,
               kTable,
               true,
               false,
               false,
               {"TXT file is not found."},
               {"busy"},
               false},
        OkCase{"OutputExists",
               true,
               kTable,
               false,
               false,
               true,
               {"Shp file is already exist."},
               {"busy"},
               false},
        OkCase{"FullRun", true, kTable, false, false, false, {"Complete"}, {"normal"}, true},
        OkCase{"LineWithAValueMissing",
               true,
               "A\tB\tC\n1\t2\t3\n4\t5\n6\t7\t8\n",
               false,
               false,
               false,
               {"Conversion stopped at line 3. See the LOG file."},
               {"normal"},
               false},
        OkCase{"LineWithAValueTooMany",
               true,
               "A\tB\n1\t2\n3\t4\n5\t6\t7\n",
               false,
               false,
               false,
               {"Conversion stopped at line 4. See the LOG file."},
               {"normal"},
               false}),
    [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

// The run gets the options set in the dialog.
TEST_F(FileCommandsTest, RunUsesTheFieldOptions) {
    f->Load(f->Write("wells.txt", kTable));
    f->ChooseOutput(f->Path("wells.shp"));
    f->ClickRow(0);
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
    EXPECT_EQ(Columns(set), (Texts{"DEPTH:N18.8", "COUNT:N18.0"}));
}

// After a refusal the user corrects the path and presses OK again.
TEST_F(FileCommandsTest, OkAgainAfterARefusal) {
    f->Load(f->Write("wells.txt", kTable));
    f->Write("taken.shp", "");
    f->ChooseOutput(f->Path("taken.shp"));
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, Texts{"Shp file is already exist."});
    EXPECT_TRUE(f->Open());
    f->Type(IDC_EDIT_SHP, f->Path("free.shp"));
    f->Press(Key::Return);
    EXPECT_EQ(f->user.messages, (Texts{"Shp file is already exist.", "Complete"}));
    EXPECT_EQ(f->dialog->Result(), win::kIdOk);
    EXPECT_EQ(ReadShapeSet(f->Path("free")).shapes, 2);
}

// Typed paths are used as typed, as the file system's bytes; the fields are
// those of the table loaded last.
TEST_F(FileCommandsTest, TypedPathsAreUsedAsTyped) {
    f->Load(f->Write("first.txt", kTable));
    const std::string other =
        f->Write("두번째.txt", "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\na\t1\t2\t3\t4\n");
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(f->Path("측점 자료"))));
    const std::string output = f->Path("측점 자료/출력.shp");
    f->Type(IDC_EDIT_TXT, other);
    f->Type(IDC_EDIT_SHP, output);
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), output);
    f->Click(win::kIdOk);
    EXPECT_EQ(f->user.messages, Texts{"Complete"});
    EXPECT_TRUE(Exists(f->Path("측점 자료/출력.dbf")));
    EXPECT_TRUE(Exists(f->Path("측점 자료/출력.LOG")));
    EXPECT_EQ(ReadShapeSet(f->Path("측점 자료/출력")).shapes, 1);
}

} // namespace
