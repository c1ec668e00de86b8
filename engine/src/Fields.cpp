#include <varnoke/engine.h>

#include <new>

#include <varnoke/values.h>

#include "Charset.h"
#include "LineReader.h"
#include "TableText.h"
#include "Tokens.h"

namespace varnoke {

namespace {

// The header's names in `loaded`; otherwise the message that says why not.
const char* ReadHeader(const std::string& path, const TextOptions& text, FieldList& loaded,
                       TableInfo* info) {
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
    std::string_view header;
    reader.Next(header); // an empty file is an empty header
    ForEachToken(header, [&](std::string_view token) {
        loaded.push_back(FieldInfo{std::string(token), true, false, false, FieldKind::String});
        return true;
    });
    if (info != nullptr) {
        info->identity = reader.Identity();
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
                          TableInfo* info, const TextOptions& text) {
    FieldList loaded;
    const char* refusal = nullptr;
    try {
        refusal = ReadHeader(path, text, loaded, info);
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

unsigned CountAttributeFields(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        count += IsAttribute(field) ? 1 : 0;
    }
    return count;
}

} // namespace varnoke
