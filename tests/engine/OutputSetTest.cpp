// The output set through the system's doors: files nobody sees until the
// set is published, names taken in order and never over a .dbf or .shp,
// and nothing left by a set that is not published or is withdrawn.
#include <set>
#include <string>

#include "OutputSet.h"
#include "SetFiles.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// Runs each test twice, with named temporaries off and on, against a real directory that is listed
// afterwards. A test builds an OutputSet on the base path "out", fills it through MakeAll, then
// drops, publishes or withdraws it. The listing comes after the inner block ends, so what the
// set's destructor does is part of each result.
class OutputSetTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
protected:
    OutputSetTest() { ops.namedTemporaries = GetParam(); }

    FileOps ops;
};

TEST_P(OutputSetTest, AnUnpublishedSetLeavesNothing) {
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
    }
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

TEST_P(OutputSetTest, APublishedSetHasEveryNameAndNoTemporary) {
    // An older .shx does not stop publication, unlike a .dbf or .shp, and the read below proves
    // its bytes were replaced.
    Write("out.shx", "older");
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
        ASSERT_TRUE(set.PublishLog());
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"out.shp", "out.shx", "out.dbf", "out.cpg",
                                                "out.prj", "out.LOG"}));
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj", ".LOG"}) {
        // Each file is expected to hold its own full path, so bytes published under another
        // member's name would show up.
        EXPECT_EQ(Read(Path(std::string("out") + extension)), Path(std::string("out") + extension));
    }
}

TEST_P(OutputSetTest, AnOlderDbfOrShpStopsThePublicationAndNothingIsTaken) {
    for (const char* taken : {"out.dbf", "out.shp"}) {
        SCOPED_TRACE(taken);
        // Without this, the first round's out.dbf would still stand in the second, and the refusal
        // could not be put down to out.shp.
        Empty();
        Write(taken, "older");
        {
            OutputSet set(Path("out"), ops);
            MakeAll(set);
            EXPECT_EQ(set.PublishSet(), OutputSet::Publication::NameTaken);
        }
        EXPECT_EQ(Listing(), std::set<std::string>{taken});
        EXPECT_EQ(Read(Path(taken)), "older");
    }
}

TEST_P(OutputSetTest, WithdrawingTakesBackEveryNameThePublicationTook) {
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
        set.Withdraw();
    }
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, OutputSetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // GoogleTest needs a distinct alphanumeric suffix per value: false
                             // gives "unnamed", true "named".
                             return info.param ? "named" : "unnamed";
                         });

} // namespace
} // namespace varnoke::test
