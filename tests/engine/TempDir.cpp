#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace varnoke {
void PrintTo(RunOutcome outcome, std::ostream* os) {
    switch (outcome) {
    case RunOutcome::Completed:
        *os << "Completed";
        return;
    case RunOutcome::Stopped:
        *os << "Stopped";
        return;
    case RunOutcome::Cancelled:
        *os << "Cancelled";
        return;
    case RunOutcome::Refused:
        *os << "Refused";
        return;
    case RunOutcome::Failed:
        *os << "Failed";
        return;
    }
    *os << "outcome " << static_cast<int>(outcome);
}
} // namespace varnoke

namespace varnoke::test {

void TempDirTest::SetUp() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnoke-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
}

void TempDirTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TempDirTest::Path(std::string_view name) const {
    return dir + "/" + std::string(name);
}

std::string TempDirTest::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDirTest::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDirTest::Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::set<std::string> TempDirTest::Listing(std::string_view sub) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sub.empty() ? dir : Path(sub))) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

FieldList MakeFields(const std::vector<std::pair<std::string, std::string>>& columns) {
    FieldList fields;
    for (const auto& [name, role] : columns) {
        FieldInfo field{name, true, false, false, FieldKind::String};
        if (role == "X") {
            field.isX = true, field.type = FieldKind::Float;
        } else if (role == "Y") {
            field.isY = true, field.type = FieldKind::Float;
        } else if (role == "I") {
            field.type = FieldKind::Integer;
        } else if (role == "F") {
            field.type = FieldKind::Float;
        } else if (role == "-") {
            field.exported = false;
        }
        fields.push_back(field);
    }
    return fields;
}

} // namespace varnoke::test
