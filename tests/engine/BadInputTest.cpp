// Hostile input and unusable paths: the run never crashes, never loses the
// input, and leaves a consistent set or a refusal.
#include <varnoke/engine.h>
#include <varnoke/fileops.h>

#include <filesystem>
#include <random>
#include <set>

#include "ShapeSet.h"
#include "System.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// Runs conversions on damaged input and unusable paths in a temporary folder, then checks the
// outcome, the messages and the files left behind. Messages from calls given Recorder() gather in
// one list per test, so a test that makes two calls compares both texts in order. An unreadable
// input and an unwritable folder are each tested twice: once through a FileOps hook that refuses
// the open, which works for any user, and once through real permission bits, which is skipped for
// root.
class BadInputTest : public TempDirTest {
public:
    bool Root() const { return RunningAsRoot(); }
};

TEST_F(BadInputTest, AHundredMegabyteLineWithoutLineEndIsOnePoint) {
    std::string table = "NAME\tX\n";
    // 100u << 20 is 104,857,600 bytes, all in the NAME column of a single record. The X value
    // comes after them, so the point is right only if the whole line is read, and no line end
    // marks where it stops.
    table.append(100u << 20, 'w');
    table += "\t-7.5";
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = MakeFields({{"NAME", "S"}, {"X", "X"}}),
                                            .options = {}},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // No field is mapped to Y, so the point's second coordinate is 0.
    EXPECT_EQ(set.points, (std::vector<Point>{{-7.5, 0}}));
    ASSERT_EQ(set.values.size(), 1u);
    // The long text is cut to its first 250 characters, not refused.
    EXPECT_EQ(set.values[0][0], std::string(250, 'w'));
}

TEST_F(BadInputTest, ABinaryFileIsNoTextTable) {
    // The fixed seed gives the same 65,536 bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(1u << 16, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    const std::string input = Write("in.bin", bytes);
    FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    // The copy shows that a failed header load leaves the caller's list as it was, not emptied or
    // half filled.
    const FieldList before = fields;
    EXPECT_FALSE(LoadFieldsFromHeader(input, fields, Recorder()));
    EXPECT_EQ(fields, before);
    const RunResult result = RunConversion(
        {.output = Path("out.shp"), .input = input, .fields = fields, .options = {}}, Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    // The header load reports the first message and the run the second; the wording is the same.
    EXPECT_EQ(messages, (std::vector<std::string>{"TXT file is not a text table.",
                                                  "TXT file is not a text table."}));
    // A refused run leaves not even a log beside the input.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.bin"});
    EXPECT_EQ(Read(input), bytes);
}

TEST_F(BadInputTest, TheInputAsTheOutputPathIsLeftWhole) {
    const std::string table = "A\tX\na\t1\n";
    const std::string input = Write("wells.txt", table);
    const RunResult result = RunConversion({.output = input,
                                            .input = input,
                                            .fields = MakeFields({{"A", "S"}, {"X", "X"}}),
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(Read(input), table);
    // The set is read back under "wells": its files take their own extensions in place of ".txt",
    // so naming the input as the output does not overwrite it.
    EXPECT_EQ(ReadShapeSet(Path("wells")).points.size(), 1u);
}

TEST_F(BadInputTest, AnOutputPathEndingInASlashIsRefusedAndWritesNothingThere) {
    std::filesystem::create_directory(Path("shapes"));
    const RunResult result = RunConversion({.output = Path("shapes/"),
                                            .input = Write("in.txt", "A\tX\na\t1\n"),
                                            .fields = MakeFields({{"A", "S"}, {"X", "X"}}),
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    // The message repeats the output path as it was given, with its closing slash.
    EXPECT_EQ(messages, std::vector<std::string>{"SHP File has no file name.\n" + Path("shapes/")});
    EXPECT_TRUE(Listing("shapes").empty());
}

TEST_F(BadInputTest, APipeIsNotFoundAndDoesNotHang) {
    // Opening a FIFO for reading would wait for a writer that never comes.
    const std::string fifo = Path("pipe.txt");
    // Skips only when a reason is given for the platform lacking FIFOs; a failure without one goes
    // on to the assertion below and fails the test.
    if (!MakeFifo(fifo) && !Unsupported("MakeFifo").empty()) {
        GTEST_SKIP() << Unsupported("MakeFifo");
    }
    ASSERT_TRUE(Exists(fifo));
    FieldList fields = MakeFields({{"A", "S"}});
    EXPECT_FALSE(LoadFieldsFromHeader(fifo, fields, Recorder()));
    EXPECT_EQ(
        RunConversion({.output = Path("out.shp"), .input = fifo, .fields = fields, .options = {}},
                      Recorder())
            .outcome,
        RunOutcome::Refused);
    // The two texts differ: the header load writes "File" and gives no path, while the run writes
    // "file" and adds the path on a second line.
    EXPECT_EQ(messages, (std::vector<std::string>{"TXT File is not found.",
                                                  "TXT file is not found.\n" + fifo}));
    EXPECT_FALSE(Exists(Path("out.shp")));
}

TEST_F(BadInputTest, AnUnreadableInputIsNotFound) {
    const std::string input = Write("in.txt", "A\tX\na\t1\n");
    const FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    // The permission bit stops no one who runs as root (as CI does); the
    // file seam stands in for it there.
    FileOps ops;
    // Refuses only the opening of this exact path; any other operation goes through, so the
    // refusal can come only from the input.
    ops.allow = [&](FileOp op, const std::string& path) {
        return !(op == FileOp::Open && path == input);
    };
    RunOptions options;
    // The options hold a pointer, so ops must outlive the run.
    options.fileOps = &ops;
    EXPECT_EQ(RunConversion(
                  {.output = Path("out.shp"), .input = input, .fields = fields, .options = options},
                  Recorder())
                  .outcome,
              RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"TXT file is not found.\n" + input});
    EXPECT_FALSE(Exists(Path("out.shp")));
}

TEST_F(BadInputTest, AFileWithoutReadPermissionIsNotFound) {
    if (Root()) {
        GTEST_SKIP() << "running as root: a file without read permission is still readable "
                        "(AnUnreadableInputIsNotFound covers it through the file seam)";
    }
    const std::string input = Write("in.txt", "A\tX\na\t1\n");
    const FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    // Mode 0 takes away read permission from the owner too; where the mode cannot be set, the test
    // is skipped.
    if (!SetMode(input, 0)) {
        GTEST_SKIP() << Unsupported("SetMode");
    }
    EXPECT_EQ(
        RunConversion({.output = Path("out.shp"), .input = input, .fields = fields, .options = {}},
                      Recorder())
            .outcome,
        RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"TXT file is not found.\n" + input});
}

TEST_F(BadInputTest, AnUnwritableOutputFolderCreatesNothing) {
    const std::string input = Write("in.txt", "A\tX\na\t1\n");
    const FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    std::filesystem::create_directory(Path("locked"));
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        // The closing slash in the prefix limits the refusal to paths inside the folder. The input
        // lies outside it and still opens, so the run gets as far as creating its output.
        return !(op == FileOp::Open && path.starts_with(Path("locked/")));
    };
    RunOptions options;
    options.fileOps = &ops;
    EXPECT_EQ(RunConversion({.output = Path("locked/out.shp"),
                             .input = input,
                             .fields = fields,
                             .options = options},
                            Recorder())
                  .outcome,
              RunOutcome::Refused);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Could not create SHP File.\n" + Path("locked/out.shp")});
    // The folder must be quite empty: no partial output, temporary file or log.
    EXPECT_TRUE(std::filesystem::is_empty(Path("locked")));
}

TEST_F(BadInputTest, AFolderWithoutWritePermissionCreatesNothing) {
    if (Root()) {
        GTEST_SKIP() << "running as root: a folder without write permission is still writable "
                        "(AnUnwritableOutputFolderCreatesNothing covers it through the file seam)";
    }
    const std::string input = Write("in.txt", "A\tX\na\t1\n");
    const FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    std::filesystem::create_directory(Path("locked"));
    // 0555 lets everyone list and enter the folder but no one create files in it.
    if (!SetMode(Path("locked"), 0555)) {
        GTEST_SKIP() << Unsupported("SetMode");
    }
    EXPECT_EQ(
        RunConversion(
            {.output = Path("locked/out.shp"), .input = input, .fields = fields, .options = {}},
            Recorder())
            .outcome,
        RunOutcome::Refused);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Could not create SHP File.\n" + Path("locked/out.shp")});
    // Gives back write permission, without which a POSIX system would not let entries in the
    // folder be deleted. The checks above are EXPECTs, which do not end the test, so this line is
    // reached even when one fails.
    SetMode(Path("locked"), 0755);
}

} // namespace
} // namespace varnoke::test
