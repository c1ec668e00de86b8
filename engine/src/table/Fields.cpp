#include <varnoke/engine.h>

#include <cstdint>
#include <new>
#include <optional>

#include "input/LineReader.h"
#include "input/TableText.h"
#include "table/Cells.h"
#include "table/TableShape.h"
#include "table/Tokens.h"
#include "text/Charset.h"

namespace varnoke {

namespace {

// The header's names in `loaded`; otherwise the message that says why not.
const char* ReadHeader(const std::string& path, const TextOptions& text, TableFormat format,
                       bool findFormat, FieldList& loaded, TableInfo* info) {
    LineReader reader;
    if (!reader.Open(path, DefaultFileOps())) {
        return msg::kHeaderNotFound;
    }
    // The names are read in the table's own character set, as the run will
    // read them.
    TableDecoder decoder;
    const TextDecision decision = DecideText(reader, text, false, decoder);
    Charset charset = decision.form.charset;
    switch (decision.verdict) {
    case TextDecision::Verdict::Text:
        break;
    case TextDecision::Verdict::NotText:
        return msg::kNotText;
    case TextDecision::Verdict::ReadError:
        return msg::kHeaderNotFound;
    case TextDecision::Verdict::Mixed:
    case TextDecision::Verdict::NotNamed:
        // The run refuses such a table; the names show as they are.
        if (!charset.convert) {
            charset = Utf8Charset();
        }
        break;
    }
    if (charset.convert) {
        // Characters the set lacks show as such, rather than losing the
        // names that follow them.
        decoder.Use(charset, InvalidBytes::Substitute);
    }
    const TextLayout layout{decision.form.lineEnd, charset.convert ? &decoder : nullptr};
    reader.Rewind(layout);
    // The reading is found as the run will find it, from the whole table.
    std::optional<FoundFormat> found;
    if (findFormat) {
        found.emplace();
        if (!FindFormat(reader, format, *found)) {
            return msg::kHeaderNotFound;
        }
        format = found->format;
        reader.Rewind(layout);
    }
    const auto add = [&loaded](std::string_view name) {
        loaded.push_back(FieldInfo{std::string(name), true, false, false, FieldKind::String});
        return true;
    };
    if (IsPlainTabs(format)) {
        std::string_view header;
        reader.Next(header); // an empty file is an empty header
        ForEachToken(header, add);
    } else {
        // The header is read by the rules of the data lines.
        RecordReader records(reader, format);
        TableRecord header;
        if (records.Next(header)) {
            std::vector<std::string_view> names;
            std::string unquoted(header.text.size(), '\0');
            SplitCells(header.text, format, SIZE_MAX, names, unquoted.data());
            for (const std::string_view name : names) {
                add(name);
            }
        }
    }
    if (found) {
        for (const std::size_t i : found->unnamed) {
            if (i < loaded.size()) {
                loaded[i].name = UnnamedFieldName(i);
            }
        }
    }
    if (info != nullptr) {
        info->identity = reader.Identity();
        info->found = found;
        info->hints.clear();
        if (const std::optional<Separator> other = SeparatorInOnlyName(loaded, format)) {
            info->hints.push_back({HintKind::Separator, *other});
        }
        // A set that is not known shows by its likeliest guess.
        std::string shown = charset.name;
        if (shown.empty() && charset.decoding == Decoding::Table) {
            shown = "CP" + std::to_string(charset.codePage);
        } else if (shown.empty() && charset.decoding == Decoding::System) {
            shown = charset.systemName;
        }
        info->namesCharset = charset.convert || shown.empty() ? std::string("UTF-8") : shown;
    }
    return nullptr;
}

} // namespace

bool LoadFieldsFromHeader(const std::string& path, FieldList& fields, const UserMessage& message,
                          TableInfo* info, const TextOptions& text, const TableFormat& format,
                          bool findFormat) {
    FieldList loaded;
    const char* refusal = nullptr;
    try {
        refusal = ReadHeader(path, text, format, findFormat, loaded, info);
    } catch (const std::bad_alloc&) {
        refusal = msg::kNoMemory;
    }
    if (refusal != nullptr) {
        if (message) {
            message(refusal);
        }
        return false;
    }
    fields = std::move(loaded);
    return true;
}

bool IsKnownEncoding(const std::string& name) {
    return CharsetByName(name).has_value();
}

std::string EncodingNamesList() {
    return ReadsSystemCharsets() ? std::string() : EmbeddedCharsetNames();
}

std::string NameForDisplay(const std::string& name, const TableInfo& table) {
    return DecodeToUtf8(name, CharsetByName(table.namesCharset).value_or(Charset{}));
}

} // namespace varnoke
