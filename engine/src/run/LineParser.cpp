#include "run/LineParser.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "input/TableText.h"
#include "run/TableForm.h"
#include "table/Cells.h"
#include "table/Tokens.h"
#include "text/Utf8.h"

namespace varnoke {

// What each parser thread keeps of its own.
struct LineParsers::ParserState {
    std::vector<ColumnPlan> plans;
    std::vector<std::size_t> numeric;
    std::vector<std::string_view> tokens;
    std::vector<char> scratch;
    std::vector<char> unquoted; // quoted cells without their quotes
    std::vector<MarkTally> tallies;
    std::vector<MarksSeen> seen; // per column, as FormatRecord read it
};

namespace {

// False when the X or the Y cell of the line FormatRecord read last is not
// a plain number (a coordinate in degrees, minutes and seconds is one, read
// as such).
inline bool PointPlain(const std::vector<ColumnPlan>& plans,
                       const std::vector<std::size_t>& numeric,
                       const std::vector<MarksSeen>& seen) {
    for (const std::size_t i : numeric) {
        const FieldRole role = plans[i].role;
        if ((role == FieldRole::X || role == FieldRole::Y) && !seen[i].plain && !seen[i].degrees) {
            return false;
        }
    }
    return true;
}

// Counts the String values of a record that its columns cut.
inline void NoteCuts(Batch& batch, const std::vector<ColumnPlan>& plans,
                     const std::vector<std::string_view>& tokens, long line) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const ColumnPlan& plan = plans[i];
        if (plan.role != FieldRole::Attribute || plan.kind != FieldKind::String ||
            tokens[i].size() <= static_cast<std::size_t>(plan.width)) {
            continue;
        }
        if (batch.cuts.size() <= i) {
            batch.cuts.resize(plans.size());
        }
        CutCells& cuts = batch.cuts[i];
        if (cuts.count++ == 0) {
            cuts.firstLine = line;
        }
        cuts.longest = std::max(cuts.longest, tokens[i].size());
    }
}

// Counts a numeric column's cell that is not a plain number, in `kind`.
inline void NoteOddCell(Batch& batch, std::size_t field, CellSample OddCells::*kind,
                        std::string_view cell, long line) {
    if (batch.odd.size() <= field) {
        batch.odd.resize(field + 1);
    }
    (batch.odd[field].*kind).Add(cell, line);
}

} // namespace

ParseContext ContextOf(const RunColumns& columns, const TableForm& form, const TableSource& table,
                       const RecordLayout& layout, bool tallying, bool skipBad) {
    ParseContext context;
    context.fieldCount = columns.fields.size();
    context.recordLength = layout.recordLength;
    context.plans = layout.plans;
    context.numeric = columns.numeric;
    context.symbols = layout.symbols;
    context.format = table.format;
    context.plainTabs = table.plainTabs;
    context.charset = form.text.charset;
    context.provisional = form.text.provisional;
    context.named = form.text.named;
    context.tallying = tallying;
    context.skipBad = skipBad;
    return context;
}

bool LineParsers::ReadChunk(LineSource& source, BatchQueue& queue, Batch& batch,
                            std::size_t maxLines) {
    const std::lock_guard lock(source.mutex);
    if (source.done) {
        return false;
    }
    if (source.stop.load(std::memory_order_relaxed)) {
        source.done = true;
        queue.Finish(source.next);
        return false;
    }
    batch.sequence = source.next++;
    batch.firstLine = source.line + 1;
    batch.text.clear();
    batch.ends.clear();
    batch.starts.clear();
    batch.odd.clear();
    batch.skipped.clear();
    batch.cuts.clear();
    if (context_.format.quotes) {
        ReadRecords(source, queue, batch, maxLines);
        return true;
    }
    std::string_view line;
    while (batch.ends.size() < maxLines) {
        if (!table_.input.Next(line)) {
            EndOfInput(source, queue, batch);
            break;
        }
        batch.text.insert(batch.text.end(), line.begin(), line.end());
        batch.ends.push_back(batch.text.size());
        ++source.line;
    }
    bytesRead_.store(table_.input.BytesRead(), std::memory_order_relaxed);
    return true;
}

void LineParsers::EndOfInput(LineSource& source, BatchQueue& queue, Batch& batch) {
    batch.end.inputEnd = true;
    batch.end.readFailed = table_.input.Failed();
    batch.end.decodeFailed = table_.input.DecodeFailed();
    source.done = true;
    queue.Finish(source.next);
}

void LineParsers::ReadRecords(LineSource& source, BatchQueue& queue, Batch& batch,
                              std::size_t maxLines) {
    // Records may span lines, so a batch ends between records, also once its
    // text is large: a record may be long.
    constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
    TableRecord record;
    while (batch.ends.size() < maxLines && batch.text.size() < kBatchBytes) {
        if (!table_.records.Next(record)) {
            EndOfInput(source, queue, batch);
            break;
        }
        batch.text.insert(batch.text.end(), record.text.begin(), record.text.end());
        batch.ends.push_back(batch.text.size());
        batch.starts.push_back({record.firstLine, record.firstLength, record.open});
        source.line = table_.records.Lines();
    }
    bytesRead_.store(table_.input.BytesRead(), std::memory_order_relaxed);
}

template <bool kPlainTabs>
void LineParsers::ParseBatchAs(Batch& batch, LineSource& source, ParserState& state) const {
    const std::size_t fieldCount = context_.fieldCount;
    const auto length = static_cast<std::size_t>(context_.recordLength);
    // After a line that stops the run, the lines are only looked at: the
    // character set and the decimal marks are decided over the whole table,
    // also the lines that the run no longer converts.
    bool looking = batch.sequence > source.stopBatch.load(std::memory_order_relaxed);
    std::vector<std::string_view>& tokens = state.tokens;
    // Most batches of most tables are ASCII as a whole: the lines within
    // the batch's ASCII start need no look of their own for UTF-8.
    const std::string_view text(batch.text.data(), batch.text.size());
    const std::size_t asciiEnd = context_.provisional ? AsciiPrefix(text) : 0;
    std::size_t begin = 0;
    const bool spans = !kPlainTabs && !batch.starts.empty(); // records may span lines
    for (std::size_t k = 0; k < batch.ends.size(); ++k) {
        const std::string_view line(batch.text.data() + begin, batch.ends[k] - begin);
        begin = batch.ends[k];
        const long lineNumber =
            spans ? batch.starts[k].line : batch.firstLine + static_cast<long>(k);
        const bool ascii = batch.ends[k] <= asciiEnd;
        if (const TextFault fault = CheckText(line, ascii); fault != TextFault::None) {
            batch.end.textLine = lineNumber;
            batch.end.textNotUtf8 = fault == TextFault::NotUtf8;
            return;
        }
        if (lineNumber == 1 || line.empty()) {
            continue; // the header, or an empty line
        }
        if constexpr (kPlainTabs) {
            SplitLine(line, fieldCount, tokens);
        } else {
            if (state.unquoted.size() < line.size()) {
                state.unquoted.resize(line.size());
            }
            SplitCells(line, context_.format, fieldCount + 1, tokens, state.unquoted.data());
        }
        if (looking) {
            if (context_.tallying) {
                TallyLine(tokens, lineNumber, context_.fieldCount, state.numeric, nullptr,
                          context_.symbols, state.tallies);
            }
            continue;
        }
        // A line whose values do not match the header is reported and stops
        // the run before anything of it reaches the shape set; so does one
        // with a point that no reader could place.
        StopKind kind = StopKind::Cells;
        bool stops = tokens.size() != fieldCount;
        bool plain = true;
        bool cut = false;
        if (spans && batch.starts[k].open) {
            kind = StopKind::OpenQuote;
            stops = true;
        }
        if (!stops) {
            if (state.scratch.size() <= line.size()) {
                state.scratch.resize(line.size() + 1);
            }
            char* record = batch.records.data() + batch.count * length;
            double* point = batch.coordinates.data() + batch.count * 2;
            const bool given = FormatRecord<!kPlainTabs>(tokens, state, record, point, plain, cut);
            if (context_.tallying) {
                TallyLine(tokens, lineNumber, context_.fieldCount, state.numeric, &state.seen,
                          context_.symbols, state.tallies);
            }
            if (!given) {
                kind = StopKind::EmptyPoint;
                stops = true;
            } else if (!IsPlaceable(point[0]) || !IsPlaceable(point[1])) {
                kind = StopKind::Unplaceable;
                stops = true;
            }
        }
        if (context_.skipBad && kind != StopKind::OpenQuote) {
            // A point whose X or Y is not a plain number is left out too.
            if (!stops && !plain && !PointPlain(state.plans, state.numeric, state.seen)) {
                kind = StopKind::NotPlainPoint;
                stops = true;
            }
            if (stops) {
                batch.skipped.push_back(
                    {lineNumber, kind,
                     kind != StopKind::Cells || tokens.size() <= fieldCount
                         ? tokens.size()
                         : CountCells(line, context_.format),
                     std::string(
                         line.substr(0, spans ? batch.starts[k].firstLength : line.size()))});
                continue;
            }
        }
        if (!stops) {
            ++batch.count;
            if (cut) {
                NoteCuts(batch, state.plans, tokens, lineNumber);
            }
            if (!plain) {
                for (const std::size_t i : state.numeric) {
                    const MarksSeen& seen = state.seen[i];
                    if (seen.degrees) {
                        NoteOddCell(batch, i, &OddCells::degrees, tokens[i], lineNumber);
                    } else if (!seen.plain) {
                        NoteOddCell(batch, i, &OddCells::odd, tokens[i], lineNumber);
                    } else if (!seen.integral) {
                        NoteOddCell(batch, i, &OddCells::fractions, tokens[i], lineNumber);
                    }
                }
            }
            continue;
        }
        batch.end.stopLine = lineNumber;
        batch.end.stopKind = kind;
        batch.end.stopCells = kind != StopKind::Cells       ? tokens.size()
                              : tokens.size() <= fieldCount ? tokens.size()
                                                            : CountCells(line, context_.format);
        batch.end.stopText.assign(
            line.substr(0, spans ? batch.starts[k].firstLength : line.size()));
        std::uint64_t stopBatch = source.stopBatch.load();
        while (batch.sequence < stopBatch &&
               !source.stopBatch.compare_exchange_weak(stopBatch, batch.sequence)) {
        }
        if (!context_.Scanning()) {
            source.stop.store(true, std::memory_order_relaxed);
            return;
        }
        looking = true;
    }
}

// A coordinate's value; a cell that is not a plain number is read as
// degrees, minutes and seconds where it is written so (`seen.degrees`).
template <Axis kAxis>
[[gnu::always_inline]] inline double CoordinateOf(const ColumnPlan& plan, std::string_view cell,
                                                  const NumberSymbols& symbols, char* scratch,
                                                  MarksSeen& seen) {
    const DecimalMark mark = MarkOf(plan, cell, symbols);
    double value = NumberValue(cell, mark, scratch, &seen, &symbols);
    if (!seen.plain) {
        seen.degrees = ReadDegrees(cell, kAxis, mark, &symbols, value);
    }
    return value;
}

// False for an empty coordinate cell; with a column of its own (keep-xy),
// stores the cell there as a Float column stores it, or the degrees read.
template <bool kEmptyCells>
[[gnu::always_inline]] inline bool KeepCoordinate(const ColumnPlan& plan, std::string_view cell,
                                                  double value, const MarksSeen& seen, char* record,
                                                  char* scratch, const NumberSymbols& symbols) {
    const bool given = !kEmptyCells || !cell.empty();
    if (plan.width != 0 && given) {
        if (seen.degrees) {
            FormatFloat(value, kFloatColumn.decimals, plan.width, record + plan.offset);
        } else {
            FormatColumnValue(FieldKind::Float, MarkOf(plan, cell, symbols), cell, plan.width,
                              record + plan.offset, scratch, nullptr, &symbols);
        }
    }
    return given;
}

template <bool kEmptyCells>
bool LineParsers::FormatRecord(const std::vector<std::string_view>& tokens, ParserState& state,
                               char* record, double* point, bool& plain, bool& cut) const {
    point[0] = 0.0;
    point[1] = 0.0;
    std::memset(record, ' ', static_cast<std::size_t>(context_.recordLength));
    char* scratch = state.scratch.data();
    bool given = true;
    bool numbers = true; // every number cell a plain number, read as it is written
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const ColumnPlan& plan = state.plans[i];
        MarksSeen& seen = state.seen[i];
        switch (plan.role) {
        case FieldRole::Skipped:
            break;
        case FieldRole::X:
            point[0] = CoordinateOf<Axis::X>(plan, tokens[i], context_.symbols, scratch, seen);
            numbers = numbers && seen.plain;
            given = KeepCoordinate<kEmptyCells>(plan, tokens[i], point[0], seen, record, scratch,
                                                context_.symbols) &&
                    given;
            break;
        case FieldRole::Y:
            point[1] = CoordinateOf<Axis::Y>(plan, tokens[i], context_.symbols, scratch, seen);
            numbers = numbers && seen.plain;
            given = KeepCoordinate<kEmptyCells>(plan, tokens[i], point[1], seen, record, scratch,
                                                context_.symbols) &&
                    given;
            break;
        case FieldRole::Attribute:
            if (plan.kind == FieldKind::String) {
                // Never cut inside a character of the table's set.
                const std::string_view token = tokens[i];
                const auto width = static_cast<std::size_t>(plan.width);
                if (token.size() > width) {
                    cut = true;
                    std::memcpy(record + plan.offset, token.data(), Cut(token, width));
                } else {
                    std::memcpy(record + plan.offset, token.data(), token.size());
                }
            } else if (!kEmptyCells || !tokens[i].empty()) { // an empty cell stays blank
                const std::string_view token = tokens[i];
                const bool lone = plan.reading.rule == MarkRule::LoneGroups;
                const DecimalMark mark =
                    lone ? plan.reading.mark : MarkOf(plan, token, context_.symbols);
                char* const out = record + plan.offset;
                FormatColumnValue(plan.kind, mark, token, plan.width, out, scratch, &seen,
                                  &context_.symbols);
                // Only a cell of one mark can be a lone group: looked at
                // again only then.
                if (lone && seen.commas + seen.points == 1 && seen.counted) {
                    if (const DecimalMark group = MarkFor(plan.reading, token, &context_.symbols);
                        group != mark) {
                        FormatColumnValue(plan.kind, group, token, plan.width, out, scratch, &seen,
                                          &context_.symbols);
                    }
                }
                numbers = numbers && seen.plain && seen.integral;
            } else {
                seen = MarksSeen{};
            }
            break;
        }
    }
    plain = numbers;
    return given;
}

void LineParsers::ParseBatch(Batch& batch, LineSource& source, ParserState& state) const {
    if (context_.plainTabs) {
        ParseBatchAs<true>(batch, source, state);
    } else {
        ParseBatchAs<false>(batch, source, state);
    }
}

std::vector<MarkTally> LineParsers::ParseLines(BatchQueue& queue, LineSource& source,
                                               std::size_t maxLines, bool writesBuffers) {
    try {
        ParserState state;
        // The thread's own copy: nothing the writing side changes shares
        // its cache lines.
        state.plans = context_.plans;
        state.numeric = context_.numeric;
        state.tokens.reserve(context_.fieldCount + 1);
        state.scratch.resize(256);
        state.seen.resize(context_.fieldCount);
        if (context_.tallying) {
            state.tallies.resize(context_.fieldCount);
        }
        while (Batch* batch = queue.TakeEmpty()) {
            if (!ReadChunk(source, queue, *batch, maxLines)) {
                queue.PutUnused(batch);
                break;
            }
            ParseBatch(*batch, source, state);
            queue.PutFull(batch);
            // Without an I/O thread, the buffers the writer handed over
            // while this batch was parsed: written now, before the writer
            // comes round to them again and has to write them itself, but
            // only while it has batches to go on with; when it has none,
            // the next batch comes first.
            while (writesBuffers && queue.Queued(0) > 0 && io_.HelpOne()) {
            }
        }
        return std::move(state.tallies);
    } catch (const std::bad_alloc&) {
        noMemory_.store(true);
        queue.Cancel();
    }
    return {};
}

LineParsers::TextFault LineParsers::CheckText(std::string_view line, bool ascii) const {
    if (context_.provisional && !ascii && Utf8KindOf(line) == Utf8Kind::Invalid) {
        return TextFault::NotUtf8;
    }
    if (context_.named && !context_.charset.convert && !IsValidLine(line, context_.charset)) {
        return TextFault::NotNamed;
    }
    return TextFault::None;
}

} // namespace varnoke
