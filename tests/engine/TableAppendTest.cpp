// Records appended whole leave the table the library's own appends leave:
// the same header, records and end-of-file mark, byte for byte, however the
// records come in parts, with the mark or without it.
#include <shapefil.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "shape/TableAppend.h"

namespace varnoke::test {
namespace {

struct AppendCase {
    const char* name;
    std::vector<std::size_t> parts; // the records of each call, in turn
    bool endMark;
};

class TableAppendTest : public TempDirTest, public ::testing::WithParamInterface<AppendCase> {
protected:
    // A table of a String, an Integer and a Float column, dated alike.
    DBFHandle Create(const std::string& name) {
        DBFHandle table = DBFCreate(Path(name).c_str());
        EXPECT_NE(table, nullptr);
        EXPECT_EQ(DBFAddField(table, "NAME", FTString, 250, 0), 0);
        EXPECT_EQ(DBFAddField(table, "COUNT", FTInteger, 18, 0), 1);
        EXPECT_EQ(DBFAddField(table, "DEPTH", FTDouble, 18, 8), 2);
        DBFSetLastModifiedDate(table, 126, 12, 25);
        DBFSetWriteEndOfFileChar(table, 0);
        return table;
    }
};

// Record `r`, laid out in full: the deletion mark, then the columns.
std::string Record(std::size_t r) {
    std::string record(1 + 250 + 18 + 18, ' ');
    const std::string name = "well " + std::to_string(r) + std::string(r % 200, 'x');
    record.replace(1, name.size(), name);
    const std::string count = std::to_string(r * 7);
    record.replace(1 + 250 + 18 - count.size(), count.size(), count);
    const std::string depth = std::to_string(r % 997) + ".12500000";
    record.replace(1 + 250 + 36 - depth.size(), depth.size(), depth);
    return record;
}

TEST_P(TableAppendTest, LeavesTheBytesOfTheLibrarysAppends) {
    const AppendCase& c = GetParam();
    DBFHandle library = Create("library.dbf");
    DBFHandle appended = Create("appended.dbf");
    std::size_t next = 0;
    for (const std::size_t part : c.parts) {
        std::string records;
        for (std::size_t r = next; r < next + part; ++r) {
            records += Record(r);
            ASSERT_TRUE(DBFWriteTuple(library, DBFGetRecordCount(library), Record(r).data()));
        }
        ASSERT_TRUE(AppendRecords(appended, records.data(), part));
        next += part;
        EXPECT_EQ(DBFGetRecordCount(appended), static_cast<int>(next));
    }
    DBFSetWriteEndOfFileChar(library, c.endMark ? 1 : 0);
    DBFSetWriteEndOfFileChar(appended, c.endMark ? 1 : 0);
    DBFClose(library);
    DBFClose(appended);

    const std::string expected = Read(Path("library.dbf"));
    const std::string got = Read(Path("appended.dbf"));
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the tables differ";
    // And the library reads back what was appended.
    DBFHandle back = DBFOpen(Path("appended.dbf").c_str(), "rb");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(DBFGetRecordCount(back), static_cast<int>(next));
    if (next > 0) {
        EXPECT_EQ(DBFReadIntegerAttribute(back, static_cast<int>(next) - 1, 1),
                  static_cast<int>((next - 1) * 7));
    }
    DBFClose(back);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TableAppendTest,
    ::testing::Values(AppendCase{"none", {}, true}, AppendCase{"empty_part", {0}, true},
                      AppendCase{"one", {1}, true}, AppendCase{"one_without_mark", {1}, false},
                      AppendCase{"ones", {1, 1, 1}, true},
                      AppendCase{"empty_between", {3, 0, 40}, true},
                      AppendCase{"batches", {976, 976, 13}, true},
                      AppendCase{"batches_without_mark", {976, 17, 976}, false}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

} // namespace
} // namespace varnoke::test
