// The benchmark's control: writes ready-made point records through the
// shapefile library with varnoke-convert's own file hooks, write-behind
// buffers and I/O thread, the way the converter's writers do, but without
// reading or parsing a table: the records and the points are appended a
// batch at a time, with the converter's own calls. Timed
// beside the converter in one sitting, it shows what the output path alone
// costs on the machine at that time: where the converter's runs fall in two
// groups and the control's do not, the cause is in the converter's own
// threads.
//
// usage: varnoke-bench-control [--small] [--tuples] POINTS OUTPUT.shp
//
// By default it writes the way the converter does on four CPUs or more:
// the points on a thread of their own and the files' write calls on the
// I/O thread. With --small, the way it does on fewer: one thread, which
// makes the write calls itself. With --tuples each record goes through the
// library's DBFWriteTuple, which blanks the record a byte at a time before
// it copies it (the converter's way before it appended whole records). The
// set has the converter's columns for the bench's table (ID, NAME, DEPTH,
// REMARK: 537-byte records), so its files have the sizes of the
// converter's. With VARNOKE_THREAD_TIMES set it shows how its threads spent
// the run, as varnoke-convert does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <shapefil.h>
#include <varnoke/engine.h>
#include <varnoke/paths.h>
#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include "files/FileOps.h"
#include "files/OutputSet.h"
#include "shape/PointAppend.h"
#include "shape/TableAppend.h"
#include "files/ThreadClock.h"
#include "ThreadTimes.h"

namespace {

using namespace varnoke;

// As many records as one of the converter's batches holds (512 KB).
constexpr std::size_t kRecords = 976;

FieldList BenchColumns() {
    FieldList fields(4);
    fields[0].name = "ID";
    fields[0].type = FieldKind::Integer;
    fields[1].name = "NAME";
    fields[2].name = "DEPTH";
    fields[2].type = FieldKind::Float;
    fields[3].name = "REMARK";
    return fields;
}

// kRecords table records of the bench's kind, laid out as the library keeps
// them (a deletion mark, then the columns), and a point for each.
struct ReadyRecords {
    std::vector<char> records;
    std::vector<double> coordinates;
    int length = 0;
};

ReadyRecords MakeRecords(int length) {
    ReadyRecords ready;
    ready.length = length;
    ready.records.assign(kRecords * static_cast<std::size_t>(length), ' ');
    ready.coordinates.resize(kRecords * 2);
    for (std::size_t r = 0; r < kRecords; ++r) {
        char* record = ready.records.data() + r * static_cast<std::size_t>(length);
        char text[300];
        std::snprintf(text, sizeof text, "%18zu", r + 1);
        std::memcpy(record + 1, text, 18);
        const int name = std::snprintf(text, sizeof text, "spring C-%05zu", r * 37 % 100000);
        std::memcpy(record + 19, text, static_cast<std::size_t>(name));
        std::snprintf(text, sizeof text, "%18.8f", static_cast<double>(r % 2500) + 0.125);
        std::memcpy(record + 269, text, 18);
        const int remark = std::snprintf(
            text, sizeof text, "checked 2001-%02zu-%02zu; wet, clay layer", r % 12 + 1, r % 28 + 1);
        std::memcpy(record + 287, text, static_cast<std::size_t>(remark));
        ready.coordinates[2 * r] = -600000.0 + static_cast<double>(r) * 2203.125;
        ready.coordinates[2 * r + 1] = -1000000.0 + static_cast<double>(r) * 9221.25;
    }
    return ready;
}

// Appends the points a batch at a time, their index entries with them, as
// the converter does (see PointAppend.h).
bool AppendPoints(PointAppender& points, const ReadyRecords& ready, long first, long total) {
    const auto count = static_cast<std::size_t>(std::min<long>(total - first, kRecords));
    return points.Append(ready.coordinates.data(), count);
}

// Writes the set; false, after saying why, when it could not.
bool WriteSet(const std::string& output, long points, bool small, bool tuples, RunClocks& clocks) {
    const std::string base = StripExtension(output);
    OutputSet set(base, DefaultFileOps());
    HookContext context;
    context.ops = &DefaultFileOps();
    context.set = &set;
    context.open.reserve(16);
    context.io.UseThread(!small);
    context.io.CountWith(clocks.Of(RunThread::Io));
    const HookScope scope(context);

    SHPHandle shapes = SHPCreateLL((base + ".SHP").c_str(), SHPT_POINT, &context.hooks);
    DBFHandle table = DBFCreateLL((base + ".DBF").c_str(), "UTF-8", &context.hooks);
    if (shapes == nullptr || table == nullptr ||
        !CreateAttributeColumns(BenchColumns(), table, {}, nullptr)) {
        CloseOutputs(shapes, table);
        std::cerr << "varnoke-bench-control: cannot create the set\n";
        return false;
    }
    DBFSetWriteEndOfFileChar(table, 0);
    const ReadyRecords ready = MakeRecords(1 + kIntegerColumn.width + kStringColumn.width +
                                           kFloatColumn.width + kStringColumn.width);

    PointAppender appender(shapes);
    bool pointsWritten = true;
    std::thread pointWriter;
    if (!small) {
        pointWriter = std::thread([&] {
            const HookScope pointScope(context);
            const ClockScope clock(clocks.Of(RunThread::PointWriter));
            for (long i = 0; pointsWritten && i < points; i += static_cast<long>(kRecords)) {
                pointsWritten = AppendPoints(appender, ready, i, points);
            }
        });
    }
    bool ok = true;
    // A batch's worth of records at a time, as the converter's table writer
    // appends them (see TableAppend.h).
    for (long i = 0; ok && i < points; i += static_cast<long>(kRecords)) {
        const auto count = static_cast<std::size_t>(std::min<long>(points - i, kRecords));
        if (!tuples) {
            ok = AppendRecords(table, ready.records.data(), count);
        }
        for (std::size_t r = 0; tuples && ok && r < count; ++r) {
            ok = DBFWriteTuple(table, DBFGetRecordCount(table),
                               const_cast<char*>(ready.records.data() +
                                                 r * static_cast<std::size_t>(ready.length))) != 0;
        }
        if (small && ok) {
            ok = AppendPoints(appender, ready, i, points);
        }
    }
    if (pointWriter.joinable()) {
        pointWriter.join();
    }
    ok = appender.Finish() && ok;
    DBFSetWriteEndOfFileChar(table, 1);
    CloseOutputs(shapes, table);
    // Published as the converter publishes: on the disk before it is
    // named, and the folder's names after.
    if (!ok || !pointsWritten || context.failed || context.noMemory || !set.SyncFiles() ||
        set.PublishSet() != OutputSet::Publication::Done || !set.SyncNames()) {
        std::cerr << "varnoke-bench-control: cannot write the set\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool small = false;
    bool tuples = false;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--small") == 0) {
            small = true;
        } else if (std::strcmp(argv[first], "--tuples") == 0) {
            tuples = true;
        } else {
            break;
        }
    }
    if (argc - first != 2) {
        std::cerr << "usage: varnoke-bench-control [--small] [--tuples] POINTS OUTPUT.shp\n";
        return 2;
    }
    char* end = nullptr;
    const long points = std::strtol(argv[first], &end, 10);
    if (end == argv[first] || *end != '\0' || points < 1 || points > 999999999) {
        std::cerr << "varnoke-bench-control: POINTS is a whole number from 1 to 999999999\n";
        return 2;
    }
    const bool timed = cli::ThreadTimesWanted();
    RunClocks clocks(timed);
    bool ok = false;
    {
        const ClockScope clock(clocks.Of(RunThread::TableWriter));
        ok = WriteSet(argv[first + 1], points, small, tuples, clocks);
    }
    if (timed) {
        RunTimings timings;
        clocks.Report(timings);
        for (const std::string& line : cli::ThreadTimesLines(timings)) {
            std::cerr << line << '\n';
        }
    }
    return ok ? 0 : 1;
}
