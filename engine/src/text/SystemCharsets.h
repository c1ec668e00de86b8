// The character sets the system's own converters know beyond the embedded
// tables: on Linux ICU's converters; on Windows none (every set there is an
// embedded one).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/UnicodeForm.h"

namespace varnoke::system_charsets {

// What the system's converters know of a name.
struct SystemCharset {
    std::string converter;    // what SystemTranscoder opens
    std::string standardName; // the MIME or IANA name, else the converter's own
    int windowsNumber = 0;    // the Windows number of the set, 0 without one
    // The embedded set that decodes as this converter does, or whose
    // Windows superset an exporter means by it (EUC-KR 949, GB2312 936);
    // 0 for none.
    int embeddedPage = 0;
    UnicodeForm form = UnicodeForm::None; // a Unicode form: UTF-8, UTF-16LE, ...
};

// nullopt for a name the system does not know, and always on Windows.
std::optional<SystemCharset> FindSystemCharset(const std::string& name);

// True where FindSystemCharset can know a name.
bool HasSystemCharsets();

// Converts bytes of a system set to UTF-8 as they stream past, dropping a
// byte-order mark at the start; as Utf8Transcoder does.
class SystemTranscoder {
public:
    SystemTranscoder();
    ~SystemTranscoder();
    SystemTranscoder(const SystemTranscoder&) = delete;
    SystemTranscoder& operator=(const SystemTranscoder&) = delete;

    // False when the converter does not open. `substitute`: invalid bytes
    // become U+FFFD; otherwise Convert stops at the first.
    bool Open(const std::string& converter, bool substitute);
    bool Convert(std::string_view in, std::string& out, bool last);
    // The offset in the input of the first invalid byte, once Convert failed.
    std::uint64_t InvalidOffset() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace varnoke::system_charsets
