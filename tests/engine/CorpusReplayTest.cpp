// Replays the fuzzer's corpus: each case once more through the whole run,
// with the fuzzer's checks.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzRun.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

TEST_F(TempDirTest, FuzzCorpusCasesHoldEveryCheck) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VARNOKE_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const std::string failure = fuzz::RunAndCheck(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), dir);
        EXPECT_EQ(failure, "") << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace varnoke::test
