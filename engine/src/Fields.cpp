#include <varnoke/engine.h>

#include <new>

#include "LineReader.h"
#include "Tokens.h"

namespace varnoke {

namespace {

// The header's names, or false when the file cannot be opened.
bool ReadHeader(const std::string& path, FieldList& loaded, TableInfo* info) {
    LineReader reader;
    if (!reader.Open(path, DefaultFileOps())) {
        return false;
    }
    std::string_view header;
    reader.Next(header); // an empty file is an empty header
    ForEachToken(header, [&](std::string_view token) {
        loaded.push_back(FieldInfo{std::string(token), true, false, false, FieldKind::String});
        return true;
    });
    if (info != nullptr) {
        info->identity = reader.Identity();
    }
    return true;
}

} // namespace

bool LoadFieldsFromHeader(const std::string& path, FieldList& fields, const UserMessage& message,
                          TableInfo* info) {
    FieldList loaded;
    const char* refusal = nullptr;
    try {
        if (!ReadHeader(path, loaded, info)) {
            refusal = msg::kHeaderNotFound;
        }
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
