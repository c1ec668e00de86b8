/*
 * Turns arbitrary bytes into field options and a table, converts the table and judges the result
 * from outside. RunAndCheck writes the table to the folder, loads its fields from the header, lays
 * the options over them and runs the conversion. It then compares the outcome, the messages, the
 * written shape set and the log with each other. One recorder collects the messages of both engine
 * calls, so what it holds at each step is part of the check. NonBlankLinesBefore supplies the
 * record count to expect.
 */
#include "FuzzRun.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

#include "Files.h"
#include "ShapeSet.h"

namespace varnoke::fuzz {

namespace {

using test::ReadFile;

// The number of data lines before line `stop` (1-based, header is line 1)
// that hold something once their line end is removed: a model of the line
// rules written apart from the engine's reader. Lines end in LF, unless the
// first line end is a CR that no LF follows (after more CRs): then in CR.
long NonBlankLinesBefore(std::string_view table, long stop) {
    if (table.substr(0, 3) == "\xEF\xBB\xBF") {
        table.remove_prefix(3);
    }
    char separator = '\n';
    if (const std::size_t first = table.find_first_of("\r\n");
        first != std::string_view::npos && table[first] == '\r') {
        // Skips the whole run of CRs: "a\r\r\nb" is split at LF, "a\rb" at CR, and so is a table
        // that ends within the run.
        const std::size_t after = table.find_first_not_of('\r', first);
        separator = after != std::string_view::npos && table[after] == '\n' ? '\n' : '\r';
    }
    long line = 0;
    long nonBlank = 0;
    while (!table.empty() && line + 1 < stop) {
        const std::size_t end = table.find(separator);
        std::string_view text = table.substr(0, end);
        // A last line without a line end takes the rest, which ends the loop.
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        ++line;
        // A line ends at its first NUL, so one that starts with NUL is blank. A single CR or LF
        // just before the NUL goes too.
        if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
            text = text.substr(0, nul);
            if (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
                text.remove_suffix(1);
            }
        } else if (separator == '\n' && !text.empty() && text.back() == '\r') {
            // Only one CR belongs to the line end: "\r\r\n" leaves "\r", which counts as a line
            // that holds something.
            text.remove_suffix(1);
        }
        // The header is never a record.
        if (line > 1 && !text.empty()) {
            ++nonBlank;
        }
    }
    return nonBlank;
}

} // namespace

std::string RunAndCheck(const std::uint8_t* data, std::size_t size, const std::string& folder) {
    std::size_t options = 0;
    if (size > 0) {
        // At most 16 options, and never more than the bytes that follow. With first byte 20 and
        // size 3, 20 % 17 is 3, cut to 2, and the table is empty.
        options = std::min<std::size_t>(data[0] % 17, size - 1);
    }
    const std::size_t skip = size > 0 ? 1 + options : 0;
    const std::string_view table(reinterpret_cast<const char*>(data) + skip, size - skip);

    const std::string input = folder + "/in.txt";
    const std::string base = folder + "/out";
    test::WriteFile(input, table);
    std::vector<std::string> messages;
    const UserMessage record = [&](const std::string& text) { messages.push_back(text); };

    FieldList fields;
    if (!LoadFieldsFromHeader(input, fields, record)) {
        // A file that is no text table is refused, by the run too.
        if (messages != std::vector<std::string>{msg::kNotText}) {
            return "the header of a written file could not be read";
        }
        // Cleared so that the refused run is judged by its own message alone.
        messages.clear();
        fields = {FieldInfo{"A", true, false, false, FieldKind::String}};
        const RunResult refused = RunConversion(
            {.output = base + ".shp", .input = input, .fields = fields, .options = {}}, record);
        std::filesystem::remove(input);
        return refused.outcome == RunOutcome::Refused &&
                       messages == std::vector<std::string>{msg::kNotText}
                   ? ""
                   : "a table refused as no text was converted";
    }
    if (!messages.empty()) {
        return "a header load showed a message: " + messages[0];
    }
    // Option bytes beyond the last field are ignored, though they were still cut from the table.
    // The byte 0x0B gives a field not exported, marked X, with type 1.
    for (std::size_t i = 0; i < options && i < fields.size(); ++i) {
        const std::uint8_t o = data[1 + i];
        fields[i].exported = (o & 1) == 0;
        fields[i].isX = (o & 2) != 0;
        fields[i].isY = (o & 4) != 0;
        fields[i].type = static_cast<FieldKind>((o >> 3) & 3);
    }

    const RunResult result = RunConversion(
        {.output = base + ".shp", .input = input, .fields = fields, .options = {}}, record);
    std::string failure;
    // A stopped run also leaves a set: the records before the error line.
    const bool wroteSet =
        result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped;
    if (!wroteSet) {
        // A run that wrote no set must say why exactly once.
        if (messages.size() != 1) {
            failure = "a failed run showed " + std::to_string(messages.size()) + " messages";
        }
    } else if (!messages.empty()) {
        failure = "a completed run showed a message: " + messages[0];
    } else {
        const test::ShapeSet set = test::ReadShapeSet(base, test::kCountsOnly);
        const int shapeCount = set.shapes;
        const std::string log = test::ReadLog(base + ".LOG");
        if (!set.opened) {
            failure = "the written set does not open";
        } else if (!test::RecordCountsAgree(set)) {
            failure = "shp, shx and dbf hold different numbers of records";
        } else if (result.charset.converted) {
            // Converted to UTF-8: the line model reads bytes, not characters.
        } else if (result.outcome == RunOutcome::Stopped) {
            const long before = NonBlankLinesBefore(table, result.line);
            if (!log.starts_with("Erorr Line: ") || !log.ends_with("\nRecord Count: -1\n")) {
                failure = "a stopped run's log is not an error line and -1";
            } else if (shapeCount != before) {
                failure = "a stopped run holds " + std::to_string(shapeCount) +
                          " points, not the " + std::to_string(before) +
                          " lines before the error line";
            }
        } else if (log != "Record Count: " + std::to_string(shapeCount) + "\n") {
            failure = "the log's count is not the number of records";
        } else if (shapeCount != NonBlankLinesBefore(table, std::numeric_limits<long>::max())) {
            // The largest long as the stop line makes the model read the table to its end.
            failure = "a full run did not convert every line";
        }
    }
    // Not every outcome writes all of these; removing a file that does not exist is no error.
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
        std::filesystem::remove(base + extension);
    }
    std::filesystem::remove(input);
    return failure;
}

} // namespace varnoke::fuzz
