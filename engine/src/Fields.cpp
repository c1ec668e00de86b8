#include <varnoke/engine.h>

#include "LineReader.h"
#include "Tokens.h"

namespace varnoke {

bool LoadFieldsFromHeader(const std::string& path, FieldList& fields, const UserMessage& message,
                          TableInfo* info) {
    LineReader reader;
    if (!reader.Open(path, DefaultFileOps())) {
        if (message) {
            message(msg::kHeaderNotFound);
        }
        return false;
    }
    std::string_view header;
    reader.Next(header); // an empty file is an empty header
    FieldList loaded;
    ForEachToken(header, [&](std::string_view token) {
        loaded.push_back(FieldInfo{std::string(token), true, false, false, FieldKind::String});
        return true;
    });
    fields = std::move(loaded);
    if (info != nullptr) {
        info->identity = reader.Identity();
    }
    return true;
}

unsigned CountAttributeFields(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        if (field.exported && !field.isX && !field.isY) {
            ++count;
        }
    }
    return count;
}

} // namespace varnoke
