#include <varnoke/engine.h>

#include <cstdint>
#include <new>

#include <varnoke/values.h>

#include "Cells.h"
#include "Charset.h"
#include "LineReader.h"
#include "TableText.h"
#include "Tokens.h"

namespace varnoke {

namespace {

// The header's names in `loaded`; otherwise the message that says why not.
const char* ReadHeader(const std::string& path, const TextOptions& text, const TableFormat& format,
                       FieldList& loaded, TableInfo* info) {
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
    reader.Rewind(TextLayout{decision.form.lineEnd, charset.convert ? &decoder : nullptr});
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
    if (info != nullptr) {
        info->identity = reader.Identity();
        info->namesCharset =
            charset.convert || charset.icuName.empty() ? std::string("UTF-8") : charset.icuName;
    }
    return nullptr;
}

} // namespace

bool LoadFieldsFromHeader(const std::string& path, FieldList& fields, const UserMessage& message,
                          TableInfo* info, const TextOptions& text, const TableFormat& format) {
    FieldList loaded;
    const char* refusal = nullptr;
    try {
        refusal = ReadHeader(path, text, format, loaded, info);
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

std::string NameForDisplay(const std::string& name, const TableInfo& table) {
    Charset charset;
    charset.icuName = table.namesCharset;
    return DecodeToUtf8(name, charset);
}

unsigned CountAttributeFields(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        count += IsAttribute(field) ? 1 : 0;
    }
    return count;
}

} // namespace varnoke
