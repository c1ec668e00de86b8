// The buffered file behind the library's hooks: appends are copies, spans
// are written out a full buffer at a time and in the order they were
// written, and a span that cannot be written fails the run. Every case runs
// with the I/O thread, with a thread that helps instead (as a run's parser
// does on few CPUs), and with the file writing its buffers itself.
#include <varnoke/fileops.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "TempDir.h"
#include "files/FileOps.h"
#include "files/SysFolder.h"

namespace varnoke::test {
namespace {

const std::size_t kCapacity = BufferedFile::kCapacity;

// Who writes the buffers handed over.
enum class Writes { IoThread, Helper, File };

std::string Name(Writes writes) {
    switch (writes) {
    case Writes::IoThread:
        return "ioThread";
    case Writes::Helper:
        return "helper";
    case Writes::File:
        return "file";
    }
    return "?";
}

class BufferedFileTest : public TempDirTest {
protected:
    virtual Writes WrittenBy() const = 0;

    void SetUp() override {
        TempDirTest::SetUp();
        if (WrittenBy() != Writes::IoThread) {
            context.io.UseThread(false);
        }
        if (WrittenBy() == Writes::Helper) {
            helper = std::thread([this] {
                while (!stop.load()) {
                    if (!context.io.HelpOne()) {
                        std::this_thread::yield();
                    }
                }
            });
        }
        path = Path("file");
        context.open.reserve(4);
        ops.allow = [this](FileOp op, const std::string&) {
            if (op == FileOp::Write) {
                ++writeOuts;
                return writeOuts != failWriteOut;
            }
            return true;
        };
        context.ops = &ops;
    }
    void TearDown() override {
        stop = true;
        if (helper.joinable()) {
            helper.join();
        }
        if (fd != sys::kNoFile) {
            folder.Discard(fd, {});
        }
        TempDirTest::TearDown();
    }

    // The file, new and empty: for reading and writing, or for reading
    // only, so that every write the system is asked to make fails.
    BufferedFile* Open(bool writable = true) {
        if (writable) {
            if (folder.Open(dir) != sys::Error::None ||
                folder.MakeTemporary("file", fd) != sys::Error::None) {
                return nullptr;
            }
        } else if (!WriteFile(path, "") || sys::OpenForReading(path, fd) != sys::Error::None) {
            return nullptr;
        }
        return BufferedFile::Over(fd, path, context);
    }
    // What the file holds, read through its handle: on Windows a file of the
    // run cannot be opened again by name.
    std::string OnDisk() const {
        std::string bytes(static_cast<std::size_t>(SizeOnDisk()), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            std::size_t got = 0;
            if (sys::ReadAt(fd, bytes.data() + done, bytes.size() - done, done, got) !=
                    sys::Error::None ||
                got == 0) {
                break;
            }
            done += got;
        }
        bytes.resize(done);
        return bytes;
    }
    std::uint64_t SizeOnDisk() const {
        TableIdentity identity;
        return sys::IdentityOf(fd, identity) == sys::Error::None ? identity.size : 0;
    }

    std::string path;
    sys::Folder folder;
    sys::NativeFile fd = sys::kNoFile;
    FileOps ops;
    int writeOuts = 0;    // the seam's Write calls
    int failWriteOut = 0; // the one it refuses, when not 0
    HookContext context;
    std::thread helper;
    std::atomic<bool> stop{false};
};

class BufferedFileModeTest : public BufferedFileTest, public ::testing::WithParamInterface<Writes> {
protected:
    Writes WrittenBy() const override { return GetParam(); }
};

// Bytes that differ from record to record and from offset to offset.
std::string Record(std::size_t number, std::size_t length) {
    std::string record(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        record[i] = static_cast<char>('a' + (number * 7 + i) % 26);
    }
    return record;
}

TEST_P(BufferedFileModeTest, AppendsAreCopiedAndWrittenOutAFullBufferAtATime) {
    BufferedFile* file = Open();
    ASSERT_NE(file, nullptr);
    constexpr std::size_t kLength = 537; // a record of the benchmark's table
    const std::size_t records = 5 * kCapacity / kLength;
    std::string expected;
    for (std::size_t r = 0; r < records; ++r) {
        const std::string record = Record(r, kLength);
        ASSERT_TRUE(file->Seek(static_cast<std::int64_t>(expected.size()), SEEK_SET));
        ASSERT_EQ(file->Write(record.data(), record.size()), record.size());
        expected += record;
        if (r == 10) {
            EXPECT_EQ(writeOuts, 0);
            EXPECT_EQ(SizeOnDisk(), 0u) << "an append reached the file";
        }
    }
    // One write-out per full buffer, not one per append; the last, partly
    // filled, is still buffered. A buffer holds whole records only.
    const std::size_t perBuffer = kCapacity / kLength;
    const int full = static_cast<int>((records + perBuffer - 1) / perBuffer) - 1;
    EXPECT_GE(writeOuts, full - 1);
    EXPECT_LE(writeOuts, full);
    EXPECT_EQ(file->Tell(), expected.size());

    ASSERT_TRUE(file->Close());
    EXPECT_LE(writeOuts, full + 1);
    EXPECT_FALSE(context.failed);
    EXPECT_EQ(OnDisk(), expected);
}

TEST_P(BufferedFileModeTest, ABufferIsFilledAgainOnlyOnceItIsWritten) {
    // Large appends fill buffers faster than they are written: the writer
    // comes round to every buffer of the pool while it is still to be
    // written.
    BufferedFile* file = Open();
    ASSERT_NE(file, nullptr);
    std::string expected;
    for (std::size_t piece = 0; piece < 40 * BufferedFile::kPoolSize; ++piece) {
        const std::string bytes = Record(piece, kCapacity / 2 - 1);
        ASSERT_EQ(file->Write(bytes.data(), bytes.size()), bytes.size());
        expected += bytes;
    }
    ASSERT_TRUE(file->Close());
    EXPECT_FALSE(context.failed);
    EXPECT_TRUE(OnDisk() == expected) << "a buffer was overwritten before it was written";
}

// Writes at offsets given in buffers: a write inside a span already handed
// to be written must still win over it, so must one too large to be
// buffered, and a read sees everything written before it.
struct Step {
    double at;     // the offset, in buffers
    double length; // in buffers
    char fill;
    bool read = false; // read the file back after this step
};

struct OrderCase {
    const char* label;
    std::vector<Step> steps;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.label;
}

class WriteOrderTest : public BufferedFileTest,
                       public ::testing::WithParamInterface<std::tuple<OrderCase, Writes>> {
protected:
    Writes WrittenBy() const override { return std::get<1>(GetParam()); }
};

TEST_P(WriteOrderTest, TheLastWriteOfEveryByteWins) {
    BufferedFile* file = Open();
    ASSERT_NE(file, nullptr);
    std::string model;
    for (const Step& step : std::get<0>(GetParam()).steps) {
        const auto at = static_cast<std::size_t>(step.at * kCapacity);
        const auto length = static_cast<std::size_t>(step.length * kCapacity);
        if (model.size() < at + length) {
            model.resize(at + length, '\0');
        }
        // In pieces of growing sizes; a span of a buffer or more as one
        // piece and then the rest in one write, too large to be buffered.
        std::size_t piece = 1;
        for (std::size_t done = 0; done < length;) {
            piece = std::min(piece, length - done);
            const std::string bytes(piece, step.fill);
            ASSERT_TRUE(file->Seek(static_cast<std::int64_t>(at + done), SEEK_SET));
            ASSERT_EQ(file->Write(bytes.data(), piece), piece);
            model.replace(at + done, piece, bytes);
            done += piece;
            piece = length >= kCapacity ? length : piece * 3 + 1;
        }
        if (step.read) {
            std::string back(model.size(), '?');
            ASSERT_TRUE(file->Seek(0, SEEK_SET));
            ASSERT_EQ(file->Read(back.data(), back.size()), back.size());
            ASSERT_EQ(back, model);
        }
    }
    ASSERT_TRUE(file->Close());
    EXPECT_FALSE(context.failed);
    EXPECT_EQ(OnDisk(), model);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, WriteOrderTest,
    ::testing::Combine(
        ::testing::Values(
            OrderCase{"appendsThenEarlierSpansRewritten",
                      {{0, 3.5, 'a'}, {0.25, 0.5, 'b'}, {1.75, 1.5, 'c'}, {3.4, 0.3, 'd'}}},
            OrderCase{"headerRewrittenAfterManyBuffers", {{0, 6.2, 'a'}, {0, 0.001, 'h'}}},
            OrderCase{"largeWriteOverPendingBuffers",
                      {{0, 0.9, 'a'}, {0.9, 0.9, 'b'}, {0.2, 1.5, 'L'}, {1.6, 0.1, 'x'}}},
            OrderCase{"writesBeyondTheEndLeaveAHole", {{0.5, 0.1, 'a'}, {4, 1.2, 'b'}}},
            OrderCase{"readsBetweenWrites",
                      {{0, 2.7, 'a', true}, {1, 0.5, 'b', true}, {2.6, 1.1, 'c', true}}}),
        ::testing::Values(Writes::IoThread, Writes::Helper, Writes::File)),
    [](const ::testing::TestParamInfo<std::tuple<OrderCase, Writes>>& info) {
        return std::string(std::get<0>(info.param).label) + "_" + Name(std::get<1>(info.param));
    });

TEST_P(BufferedFileModeTest, AWriteOutTheSeamRefusesFailsTheFileAndTheRun) {
    failWriteOut = 2;
    BufferedFile* file = Open();
    ASSERT_NE(file, nullptr);
    const std::string bytes(kCapacity / 4, 'z');
    std::size_t accepted = 0;
    for (int i = 0; i < 12; ++i) {
        accepted += file->Write(bytes.data(), bytes.size());
    }
    EXPECT_TRUE(context.failed);
    EXPECT_LT(accepted, 12 * bytes.size()) << "writes after the failure were taken";
    EXPECT_FALSE(file->Flush());
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(writeOuts, 2) << "a file that failed went on writing";
}

TEST_P(BufferedFileModeTest, AWriteTheSystemRefusesReachesTheRun) {
    BufferedFile* file = Open(false); // every write fails, wherever it is made
    ASSERT_NE(file, nullptr);
    const std::string bytes(1000, 'z');
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < 3 * kCapacity / bytes.size(); ++i) {
        accepted += file->Write(bytes.data(), bytes.size());
    }
    EXPECT_GT(accepted, kCapacity) << "the first buffer was not handed over";
    EXPECT_FALSE(file->Close());
    EXPECT_TRUE(context.failed);
    EXPECT_EQ(OnDisk(), "");
}

INSTANTIATE_TEST_SUITE_P(Writers, BufferedFileModeTest,
                         ::testing::Values(Writes::IoThread, Writes::Helper, Writes::File),
                         [](const ::testing::TestParamInfo<Writes>& info) {
                             return Name(info.param);
                         });

} // namespace
} // namespace varnoke::test
