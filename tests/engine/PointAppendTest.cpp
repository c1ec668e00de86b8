// Points appended with their index entries written at once leave the .shp
// and .shx the library's own writes leave, byte for byte, however the
// points come in parts; and the library reads them back.
#include <shapefil.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "shape/PointAppend.h"

namespace varnoke::test {
namespace {

struct AppendCase {
    const char* name;
    std::vector<std::size_t> parts; // the points of each call, in turn
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.name;
}

// Point `i`: on both sides of the axes, with a negative zero among them.
void PointOf(std::size_t i, double& x, double& y) {
    x = i % 7 == 3 ? -0.0 : (static_cast<double>(i) - 500.5) * 1234.125;
    y = std::sin(static_cast<double>(i)) * 8.0e6 + (i % 2 == 0 ? 0.001 : -2.5);
}

class PointAppendTest : public TempDirTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(PointAppendTest, LeavesTheBytesOfTheLibrarysWrites) {
    const AppendCase& c = GetParam();
    SHPHandle library = SHPCreate(Path("library").c_str(), SHPT_POINT);
    SHPHandle appended = SHPCreate(Path("appended").c_str(), SHPT_POINT);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(appended, nullptr);
    PointAppender points(appended);
    std::size_t next = 0;
    for (const std::size_t part : c.parts) {
        std::vector<double> xy;
        for (std::size_t i = next; i < next + part; ++i) {
            double x = 0;
            double y = 0;
            PointOf(i, x, y);
            xy.push_back(x);
            xy.push_back(y);
            SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
            ASSERT_EQ(SHPWriteObject(library, -1, point), static_cast<int>(i));
            SHPDestroyObject(point);
        }
        ASSERT_TRUE(points.Append(xy.data(), part));
        next += part;
    }
    ASSERT_TRUE(points.Finish());
    SHPClose(library);
    SHPClose(appended);

    for (const char* extension : {".shp", ".shx"}) {
        const std::string expected = Read(Path(std::string("library") + extension));
        const std::string got = Read(Path(std::string("appended") + extension));
        EXPECT_EQ(got.size(), expected.size()) << extension;
        EXPECT_TRUE(got == expected) << extension << " differs";
    }
    // And the library reads back what was appended.
    SHPHandle back = SHPOpen(Path("appended").c_str(), "rb");
    ASSERT_NE(back, nullptr);
    int count = 0;
    int type = 0;
    SHPGetInfo(back, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, static_cast<int>(next));
    EXPECT_EQ(type, SHPT_POINT);
    for (const int i : {0, count / 2, count - 1}) {
        if (i < 0 || i >= count) {
            continue;
        }
        SHPObject* point = SHPReadObject(back, i);
        ASSERT_NE(point, nullptr) << i;
        double x = 0;
        double y = 0;
        PointOf(static_cast<std::size_t>(i), x, y);
        EXPECT_EQ(point->padfX[0], x) << i;
        EXPECT_EQ(point->padfY[0], y) << i;
        SHPDestroyObject(point);
    }
    SHPClose(back);
}

INSTANTIATE_TEST_SUITE_P(Parts, PointAppendTest,
                         ::testing::Values(AppendCase{"none", {}}, AppendCase{"empty_part", {0}},
                                           AppendCase{"one", {1}}, AppendCase{"ones", {1, 1, 1}},
                                           AppendCase{"empty_between", {3, 0, 40}},
                                           AppendCase{"past_one_write", {257, 1000}},
                                           AppendCase{"batches", {9762, 9762, 13}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempDirTest, BoundsHoldAFirstPointAtTheOrigin) {
    // Before 1.6 the library took bounds that are still all zero for none
    // yet, and so left such a point out.
    SHPHandle shapes = SHPCreate(Path("origin").c_str(), SHPT_POINT);
    ASSERT_NE(shapes, nullptr);
    PointAppender points(shapes);
    const double xy[] = {0.0, 0.0, 5.0, 7.0};
    ASSERT_TRUE(points.Append(xy, 2));
    ASSERT_TRUE(points.Finish());
    SHPClose(shapes);
    SHPHandle back = SHPOpen(Path("origin").c_str(), "rb");
    ASSERT_NE(back, nullptr);
    double low[4];
    double high[4];
    int count = 0;
    SHPGetInfo(back, &count, nullptr, low, high);
    SHPClose(back);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(low[0], 0.0);
    EXPECT_EQ(low[1], 0.0);
    EXPECT_EQ(high[0], 5.0);
    EXPECT_EQ(high[1], 7.0);
}

TEST_F(TempDirTest, PointsPastWhatTheIndexReachesAreRefused) {
    SHPHandle shapes = SHPCreate(Path("full").c_str(), SHPT_POINT);
    ASSERT_NE(shapes, nullptr);
    PointAppender points(shapes);
    const double xy[] = {1.0, 2.0, 3.0, 4.0};
    // As the library refuses a record that would end past 4 GB: none is
    // written, and the set stays as it was.
    for (const auto& [size, count] : {std::pair{UINT_MAX - 40, 2}, std::pair{UINT_MAX - 27, 1}}) {
        shapes->nFileSize = size;
        EXPECT_FALSE(points.Append(xy, static_cast<std::size_t>(count))) << count;
        EXPECT_EQ(shapes->nRecords, 0);
        EXPECT_EQ(shapes->nFileSize, size);
    }
    shapes->nFileSize = 100; // what the file holds, for the close
    shapes->nRecords = 0;
    SHPClose(shapes);
}

} // namespace
} // namespace varnoke::test
