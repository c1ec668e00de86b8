/*
 * Finds which separator and quoting rules fit a table by reading it under several formats side by
 * side and comparing how many records match their header's number of cells. FindFormat feeds each
 * line to a set of Reading objects, which join and split records as RecordReader does and keep the
 * counts. A first pass covers the plain reading and the other separators; a second, for TABs with
 * spreadsheet quoting, is made only if no reading of the first is whole. FoundFormatNote puts the
 * result into words for the user.
 */
#include "table/TableShape.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "table/Cells.h"

namespace varnoke {
namespace {

// One reading of the table, followed through its records.
class Reading {
public:
    explicit Reading(const TableFormat& format)
        : format_(format), separator_(SeparatorChar(format.separator)) {}

    const TableFormat& Format() const { return format_; }
    bool Active() const { return active_; }
    // A dropped reading ignores further lines and can't be chosen, but its place in the list
    // stays, since FindFormat finds readings by index.
    void Drop() { active_ = false; }
    bool HeaderRead() const { return !header_; }
    const std::vector<std::string>& HeaderCells() const { return headerCells_; }
    long Records() const { return records_; }
    long Bad() const { return bad_; }
    long Quoted() const { return quoted_; }
    // Every line has the header's number of cells, two or more.
    bool Whole() const { return !header_ && headerCells_.size() >= 2 && bad_ == 0; }

    // The table's next line.
    void Feed(std::string_view line) {
        if (!active_) {
            return;
        }
        // Follows RecordReader::Next step by step, so that the counts are those of the records a
        // run would get. Past the limit the joined text is taken as an open record and the present
        // line falls through to start a new one.
        if (open_) {
            // A record runs on no further than a reader of records lets it.
            if (joined_.size() - firstLength_ > kRecordBytes) {
                Take(joined_, true);
                open_ = false;
            } else {
                joined_ += '\n';
                joined_.append(line);
                open_ = QuoteOpenAfter(line, separator_, true);
                if (!open_) {
                    Take(joined_, false);
                }
                return;
            }
        }
        if (format_.quotes && QuoteOpenAfter(line, separator_, false)) {
            open_ = true;
            joined_.assign(line);
            firstLength_ = line.size();
            return;
        }
        Take(line, false);
    }

    // The table ended.
    void End() {
        // A quote still open at the table's end makes its record a bad one, unless it is the
        // header, which is not counted.
        if (active_ && open_) {
            Take(joined_, true);
            open_ = false;
        }
    }

private:
    void Take(std::string_view record, bool open) {
        // The buffer grows before the split and never during it, because the cells may point into
        // it.
        if (unquoted_.size() < record.size()) {
            unquoted_.resize(record.size());
        }
        SplitCells(record, format_, SIZE_MAX, cells_, unquoted_.data());
        // Counted only where quotes are ordinary characters, as there they stay in the cells. The
        // header's cells count too.
        if (!format_.quotes) {
            for (const std::string_view cell : cells_) {
                quoted_ += QuotedAsSpreadsheets(cell) ? 1 : 0;
            }
        }
        if (header_) {
            header_ = false;
            // Copied, because the views in `cells_` don't outlive the line or the next split.
            headerCells_.assign(cells_.begin(), cells_.end());
            return;
        }
        if (record.empty()) {
            return; // an empty line is no record of the run
        }
        ++records_;
        bad_ += open || cells_.size() != headerCells_.size() ? 1 : 0;
    }

    TableFormat format_;
    char separator_;
    bool active_ = true;
    bool header_ = true;
    bool open_ = false;
    std::size_t firstLength_ = 0;
    std::string joined_;
    std::vector<std::string_view> cells_;
    std::vector<char> unquoted_;
    std::vector<std::string> headerCells_;
    long records_ = 0;
    long bad_ = 0;
    long quoted_ = 0;
};

// FindFormat relies on this order: the separator at k belongs to the reading at 2 + k.
constexpr std::array<Separator, 3> kOtherSeparators{Separator::Comma, Separator::Semicolon,
                                                    Separator::Pipe};

} // namespace

bool QuotedAsSpreadsheets(std::string_view cell) {
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') {
        return false;
    }
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        if (cell[i] == '"') {
            // An inner quote must be followed by another that is not the closing one: `"a""b"`
            // passes, `"a"b"` does not, nor does `"a""`, whose second quote would have to pair
            // with the last.
            if (i + 2 >= cell.size() || cell[i + 1] != '"') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

std::optional<Separator> SeparatorInOnlyName(const FieldList& fields, const TableFormat& format) {
    if (format.separator != Separator::Tab || fields.size() != 1) {
        return std::nullopt;
    }
    const std::size_t mark = fields[0].name.find_first_of(",;|");
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    const char c = fields[0].name[mark];
    // The mark that comes first in the name decides: `x;y,z` gives the semicolon.
    return c == ',' ? Separator::Comma : c == ';' ? Separator::Semicolon : Separator::Pipe;
}

// The reader must stand at the table's first line, and is left past the last one, so a caller that
// wants the lines has to rewind it. `found` is set only when the result is true; after a read
// error it is untouched.
bool FindFormat(LineReader& reader, const TableFormat& fixed, FoundFormat& found) {
    // The plain reading, with what the caller fixed; the spreadsheets' TAB
    // reading; and the readings of the other separators.
    std::vector<Reading> readings;
    readings.emplace_back(TableFormat{Separator::Tab, fixed.emptyCells, fixed.quotes});
    readings.emplace_back(TableFormat{Separator::Tab, true, true});
    // If the caller fixed both empty cells and quotes, the two TAB readings are the same and one
    // is enough.
    if (readings[1].Format() == readings[0].Format()) {
        readings[1].Drop();
    }
    for (const Separator separator : kOtherSeparators) {
        readings.emplace_back(FormatFor(separator));
    }
    // These references are taken once the vector has all its readings; adding another later could
    // move them.
    Reading& plain = readings[0];
    Reading& spreadsheet = readings[1];
    // Each line to the readings of one pass, and their ends.
    const auto pass = [&reader](auto&& feed) {
        std::string_view line;
        while (reader.Next(line)) {
            feed(line);
        }
        return !reader.Failed();
    };
    // First the plain reading and those of the other separators, which
    // count where the plain header is one column whose name holds them.
    bool othersChecked = false;
    const bool read = pass([&](std::string_view line) {
        plain.Feed(line);
        for (std::size_t k = 2; k < readings.size(); ++k) {
            readings[k].Feed(line);
        }
        // Done once, as soon as the plain header is complete, which may take several lines if the
        // plain reading has quotes. The other readings have been fed from the first line on, so
        // those kept have missed nothing.
        if (!othersChecked && plain.HeaderRead()) {
            othersChecked = true;
            const std::vector<std::string>& names = plain.HeaderCells();
            for (std::size_t k = 0; k < kOtherSeparators.size(); ++k) {
                if (names.size() != 1 ||
                    names[0].find(SeparatorChar(kOtherSeparators[k])) == std::string::npos) {
                    readings[2 + k].Drop();
                }
            }
        }
    });
    if (!read) {
        return false;
    }
    for (Reading& reading : readings) {
        reading.End();
    }
    // The spreadsheets' reading only where none of those is whole: the
    // table is read once more.
    const bool anotherWhole = std::any_of(readings.begin() + 2, readings.end(),
                                          [](const Reading& r) { return r.Active() && r.Whole(); });
    if (spreadsheet.Active() && (plain.Whole() || anotherWhole)) {
        spreadsheet.Drop();
    }
    if (spreadsheet.Active()) {
        if (!reader.Rewind() || !pass([&](std::string_view line) { spreadsheet.Feed(line); })) {
            return false;
        }
        spreadsheet.End();
    }

    const Reading* chosen = &plain;
    if (!plain.Whole()) {
        // A whole reading of another separator the header shows, in the
        // order the name shows them, then the spreadsheets' TAB reading.
        const Reading* whole = nullptr;
        if (plain.HeaderCells().size() == 1) {
            const std::string& name = plain.HeaderCells()[0];
            std::size_t first = std::string::npos;
            for (std::size_t k = 0; k < kOtherSeparators.size(); ++k) {
                const std::size_t at = name.find(SeparatorChar(kOtherSeparators[k]));
                // Of several whole readings the one whose separator comes first in the name wins:
                // with `x;y,z` the semicolon at 1 beats the comma at 3.
                if (readings[2 + k].Active() && readings[2 + k].Whole() && at < first) {
                    first = at;
                    whole = &readings[2 + k];
                }
            }
        }
        if (whole == nullptr && readings[1].Active() && readings[1].Whole()) {
            whole = &readings[1];
        }
        // Else the one that leaves the fewest lines out, where it makes more
        // lines whole than not, and fewer lines stop than under the plain
        // reading (under which a table of one column is no table of points).
        if (whole == nullptr) {
            // For a one-column plain header the bar is one above its record count. With 100
            // records it is 101, so a comma reading with 3 bad of 100 passes (6 < 100, 3 < 101)
            // and lowers the bar to 3. A later reading then needs fewer than 3, so a tie stays
            // with the earlier one. A reading with 50 bad of 100 is out, as 100 is not below 100.
            long plainBad = plain.HeaderCells().size() >= 2 ? plain.Bad() : plain.Records() + 1;
            for (const Reading& reading : readings) {
                if (&reading != &plain && reading.Active() && reading.HeaderCells().size() >= 2 &&
                    reading.Bad() * 2 < reading.Records() && reading.Bad() < plainBad) {
                    plainBad = reading.Bad();
                    whole = &reading;
                }
            }
        }
        if (whole != nullptr) {
            chosen = whole;
        }
    }
    found = FoundFormat{};
    found.format = chosen->Format();
    // Zero for a format with quotes, since Take counts quoted cells only where quotes are not
    // read.
    found.quotedCells = chosen->Quoted();
    const std::vector<std::string>& names = chosen->HeaderCells();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) {
            // Positions count from 0 here; UnnamedFieldName and the note add 1.
            found.unnamed.push_back(i);
        }
    }
    return true;
}

// Position 0 gives `field_1`. The header's loading and the note both take the name from here, so
// the user is told the name the field really has.
std::string UnnamedFieldName(std::size_t position) {
    return "field_" + std::to_string(position + 1);
}

const char* SeparatorPlural(Separator separator) {
    switch (separator) {
    case Separator::Comma:
        return "commas";
    case Separator::Semicolon:
        return "semicolons";
    case Separator::Pipe:
        return "pipes";
    case Separator::Tab:
        break;
    }
    return "TABs";
}

std::string FoundFormatNote(const FoundFormat& found) {
    const TableFormat& format = found.format;
    const bool tab = format.separator == Separator::Tab;
    std::string note = std::string("The table was read as cells separated by ") +
                       SeparatorPlural(format.separator);
    // For separators other than TAB, empty cells go unmentioned: commas with empty cells and
    // quotes read `separated by commas, with quoted cells.`
    if (!format.emptyCells) {
        note += tab ? ", a run of TABs one separator" : ", a run of them one separator";
    } else if (tab) {
        note += ", every TAB a separator";
    }
    note += format.quotes ? ", with quoted cells." : ".";
    if (found.quotedCells > 0) {
        note += found.quotedCells == 1
                    ? " 1 cell is quoted as spreadsheets quote cells; it keeps its quotes."
                    : " " + std::to_string(found.quotedCells) +
                          " cells are quoted as spreadsheets quote cells; they keep their quotes.";
    }
    if (!found.unnamed.empty()) {
        std::string positions;
        std::string names;
        for (std::size_t k = 0; k < found.unnamed.size(); ++k) {
            // Positions 0, 2 and 4 become `1, 3 and 5`, and the names are joined the same way, so
            // the two lists match item by item.
            const std::string joint = k == 0 ? "" : k + 1 == found.unnamed.size() ? " and " : ", ";
            positions += joint + std::to_string(found.unnamed[k] + 1);
            names += joint + UnnamedFieldName(found.unnamed[k]);
        }
        note += found.unnamed.size() == 1
                    ? " Header cell " + positions + " has no name: it is named " + names + "."
                    : " Header cells " + positions + " have no name: they are named " + names + ".";
    }
    return note;
}

} // namespace varnoke
