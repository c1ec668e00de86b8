#include "Crs.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <proj.h>
#include <varnoke/files.h>

#include "EsriNames.h"
#include "ProgramFolder.h"

namespace varnoke::crs {
namespace {

// Where PROJ finds its database, as the build decides. A PROJ built with the
// program ships its proj.db beside the executable, and the program reads
// that one whatever PROJ_DATA or PROJ_LIB say: other GIS programs set them
// for the whole machine to their own PROJ's database. The system's PROJ
// finds its own.
constexpr bool kProjDataBesideProgram = VARNOKE_PROJ_DATA_BESIDE_PROGRAM;

// A CRS definition is a few kilobytes at most; a bigger @FILE is not one.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
// Arguments up to this length, on one line, are quoted in messages whole.
constexpr std::size_t kMaxQuotedBytes = 60;

constexpr std::string_view kSpace = " \t\r\n\f\v";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string Quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsCodeChar(char c) {
    return IsWordChar(c) || c == '.' || c == '-';
}

// The length of the run of word characters at the start of `text`.
std::size_t WordLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsWordChar(text[n])) {
        ++n;
    }
    return n;
}

// How the text writes the CRS. It decides what "+type=crs" is added to and
// how messages name the text; PROJ itself tells the forms apart again.
enum class Form {
    Code,       // AUTHORITY:CODE, or codes joined by '+' for a compound CRS
    Wkt,        // KEYWORD[...] or KEYWORD(...)
    Json,       // {...}
    ProjString, // +key=value ..., or key=value ...
    Urn,        // urn:ogc:def:crs:... or an OGC http address
    Name,       // anything else: PROJ looks it up as an object's name
};

// True for AUTHORITY:CODE, and for a compound CRS's codes joined by '+'
// ("EPSG:5186+5711", "EPSG:4326+EPSG:5773"); `single` tells which.
bool IsCode(std::string_view text, bool& single) {
    const std::size_t plus = text.find('+');
    single = plus == std::string_view::npos;
    const std::string_view first = text.substr(0, plus);
    const std::size_t authority = WordLength(first);
    if (authority == 0 || authority + 1 >= first.size() || first[authority] != ':') {
        return false;
    }
    std::string_view rest = text.substr(authority + 1);
    for (;;) {
        const std::size_t end = rest.find('+');
        std::string_view code = rest.substr(0, end);
        const std::size_t colon = code.find(':');
        if (colon != std::string_view::npos && !single) {
            if (colon == 0 || WordLength(code) != colon) {
                return false;
            }
            code.remove_prefix(colon + 1);
        }
        if (code.empty()) {
            return false;
        }
        for (const char c : code) {
            if (!IsCodeChar(c)) {
                return false;
            }
        }
        if (end == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(end + 1);
    }
}

Form FormOf(std::string_view text, bool& singleCode) {
    singleCode = false;
    if (text.front() == '{') {
        return Form::Json;
    }
    if (text.front() == '+') {
        return Form::ProjString;
    }
    const std::size_t word = WordLength(text);
    if (word > 0 && word < text.size()) {
        if (text[word] == '=') {
            return Form::ProjString;
        }
        const std::size_t next = text.find_first_not_of(kSpace, word);
        if (next != std::string_view::npos && (text[next] == '[' || text[next] == '(')) {
            return Form::Wkt;
        }
    }
    if (IsCode(text, singleCode)) {
        return Form::Code;
    }
    if (StartsWithIgnoringCase(text, "urn:") || StartsWithIgnoringCase(text, "http://") ||
        StartsWithIgnoringCase(text, "https://")) {
        return Form::Urn;
    }
    return Form::Name;
}

// The whitespace-separated words of a PROJ string, without their leading '+'.
std::vector<std::string_view> ProjWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(kSpace, at)) != std::string_view::npos) {
        std::size_t end = text.find_first_of(kSpace, at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view word = text.substr(at, end - at);
        while (!word.empty() && word.front() == '+') {
            word.remove_prefix(1);
        }
        if (!word.empty()) {
            words.push_back(word);
        }
        at = end;
    }
    return words;
}

// The PROJ string to build. Without "type=" PROJ takes "+proj=utm +zone=32"
// for the projection alone, an operation; "+type=crs" makes it the CRS. A
// pipeline is left as it is, so that it stays the operation it is written as.
std::string ProjDefinition(std::string_view text) {
    for (const std::string_view word : ProjWords(text)) {
        if (word.starts_with("type=") || word == "type" || word == "proj=pipeline") {
            return std::string(text);
        }
    }
    return std::string(text) + " +type=crs";
}

// How messages name the text: quoted when it is short and on one line.
std::string Describe(std::string_view text, Form form, const std::string* file) {
    std::string subject;
    if (text.size() <= kMaxQuotedBytes && text.find_first_of("\r\n") == std::string_view::npos) {
        subject = Quoted(text);
    } else {
        switch (form) {
        case Form::Wkt:
            subject = "the WKT text";
            break;
        case Form::Json:
            subject = "the PROJJSON text";
            break;
        case Form::ProjString:
            subject = "the PROJ string";
            break;
        case Form::Code:
        case Form::Urn:
        case Form::Name:
            subject = "the text";
            break;
        }
    }
    if (file != nullptr) {
        subject += " in " + Quoted(*file);
    }
    return subject;
}

// PROJ's messages while one argument is resolved. PROJ logs through the
// context's log function only, so nothing of it reaches the terminal.
struct ProjLog {
    std::vector<std::string> errors;
};

void CollectProjMessage(void* data, int level, const char* message) {
    if (level == PJ_LOG_ERROR && message != nullptr) {
        static_cast<ProjLog*>(data)->errors.emplace_back(message);
    }
}

// One PROJ message in plain words: without the name of the function that
// logged it ("proj_create: ") and the error number PROJ puts before its text.
std::string CleanMessage(std::string_view message) {
    message = Trim(message);
    for (;;) {
        const std::size_t colon = message.find(": ");
        if ((message.starts_with("proj_") || message.starts_with("pj_")) &&
            colon != std::string_view::npos && colon == WordLength(message)) {
            message.remove_prefix(colon + 2);
        } else if (message.starts_with("Error ") && colon != std::string_view::npos &&
                   message.find(')') + 1 == colon) {
            message.remove_prefix(colon + 2);
        } else {
            return std::string(message);
        }
    }
}

// What PROJ said, each message once, in order.
std::string ProjSaid(const ProjLog& log) {
    std::vector<std::string> said;
    for (const std::string& message : log.errors) {
        std::string clean = CleanMessage(message);
        bool seen = clean.empty();
        for (const std::string& earlier : said) {
            seen = seen || earlier == clean;
        }
        if (!seen) {
            said.push_back(std::move(clean));
        }
    }
    std::string text;
    for (const std::string& message : said) {
        text += (text.empty() ? "" : "; ") + message;
    }
    return text;
}

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
    void operator()(PJ* object) const { proj_destroy(object); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// What kind of object it is, with its article, for "... is a datum".
std::string KindOf(PJ_CONTEXT* context, const PJ* object) {
    switch (proj_get_type(object)) {
    case PJ_TYPE_ELLIPSOID:
        return "an ellipsoid";
    case PJ_TYPE_PRIME_MERIDIAN:
        return "a prime meridian";
    case PJ_TYPE_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_TEMPORAL_DATUM:
    case PJ_TYPE_ENGINEERING_DATUM:
    case PJ_TYPE_PARAMETRIC_DATUM:
        return "a datum";
    case PJ_TYPE_VERTICAL_REFERENCE_FRAME:
    case PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME:
        return "a vertical datum";
    case PJ_TYPE_DATUM_ENSEMBLE:
        return "a datum ensemble";
    case PJ_TYPE_CONVERSION:
        return "a conversion";
    case PJ_TYPE_TRANSFORMATION:
        return "a transformation";
    case PJ_TYPE_CONCATENATED_OPERATION:
    case PJ_TYPE_OTHER_COORDINATE_OPERATION:
        return "a coordinate operation";
    case PJ_TYPE_GEODETIC_CRS:
        return "a geodetic CRS";
    case PJ_TYPE_GEOCENTRIC_CRS:
        return "a geocentric CRS";
    case PJ_TYPE_GEOGRAPHIC_CRS:
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        return "a geographic CRS";
    case PJ_TYPE_VERTICAL_CRS:
        return "a vertical CRS";
    case PJ_TYPE_PROJECTED_CRS:
        return "a projected CRS";
    case PJ_TYPE_COMPOUND_CRS:
        return "a compound CRS";
    case PJ_TYPE_TEMPORAL_CRS:
        return "a temporal CRS";
    case PJ_TYPE_ENGINEERING_CRS:
        return "an engineering CRS";
    case PJ_TYPE_BOUND_CRS: {
        // A CRS with its shift to WGS 84 (+towgs84): the CRS it shifts counts.
        const Object source(proj_get_source_crs(context, object));
        return source ? KindOf(context, source.get()) : "a CRS";
    }
    default: // other CRSs, and kinds a later PROJ adds
        break;
    }
    return proj_is_crs(object) ? "a CRS" : "an object";
}

// ` ("NAME")` for an object that has a real name, else nothing.
std::string NameOf(const PJ* object) {
    const char* name = proj_get_name(object);
    if (name == nullptr) {
        return {};
    }
    const std::string_view text = name;
    if (text.empty() || text == "unknown" || text == "unnamed" ||
        text == "PROJ-based coordinate operation") {
        return {};
    }
    return " (" + Quoted(text) + ")";
}

// False for a CRS that places nothing on the ground: heights or times only.
bool HasHorizontalAxes(PJ_CONTEXT* context, const PJ* crs) {
    switch (proj_get_type(crs)) {
    case PJ_TYPE_VERTICAL_CRS:
    case PJ_TYPE_TEMPORAL_CRS:
        return false;
    case PJ_TYPE_COMPOUND_CRS: {
        const Object first(proj_crs_get_sub_crs(context, crs, 0));
        return first && HasHorizontalAxes(context, first.get());
    }
    case PJ_TYPE_BOUND_CRS: {
        const Object source(proj_get_source_crs(context, crs));
        return source && HasHorizontalAxes(context, source.get());
    }
    default:
        return true;
    }
}

// The authorities of PROJ's database: EPSG, ESRI, ...
std::vector<std::string> Authorities(PJ_CONTEXT* context) {
    std::vector<std::string> names;
    PROJ_STRING_LIST authorities = proj_get_authorities_from_database(context);
    if (authorities != nullptr) {
        for (PROJ_STRING_LIST name = authorities; *name != nullptr; ++name) {
            names.emplace_back(*name);
        }
        proj_string_list_destroy(authorities);
    }
    return names;
}

// For AUTHORITY:CODE that PROJ found no CRS for: why, from its database.
std::string WhyNoCrsForCode(PJ_CONTEXT* context, std::string_view code,
                            const std::string& subject) {
    const std::size_t colon = code.find(':');
    const std::string_view authority = code.substr(0, colon);
    const std::string number(code.substr(colon + 1));

    std::optional<std::string> known;
    std::string all;
    for (const std::string& name : Authorities(context)) {
        all += (all.empty() ? "" : ", ") + name;
        if (EqualsIgnoringCase(name, authority)) {
            known = name;
        }
    }
    if (!known) {
        if (all.empty()) {
            return subject + " names no CRS in PROJ's database";
        }
        return subject + " names an authority that PROJ does not know; it knows " + all;
    }

    // The code may name another kind of object: say which.
    constexpr PJ_CATEGORY kOtherKinds[] = {
        PJ_CATEGORY_DATUM,          PJ_CATEGORY_DATUM_ENSEMBLE,       PJ_CATEGORY_ELLIPSOID,
        PJ_CATEGORY_PRIME_MERIDIAN, PJ_CATEGORY_COORDINATE_OPERATION,
    };
    for (const PJ_CATEGORY category : kOtherKinds) {
        const Object other(proj_create_from_database(context, known->c_str(), number.c_str(),
                                                     category, 0, nullptr));
        if (other) {
            return subject + " is " + KindOf(context, other.get()) + NameOf(other.get()) +
                   " in PROJ's database, not a coordinate reference system";
        }
    }
    return subject + " names no CRS in PROJ's database";
}

// The authority `authority` as PROJ's database spells it, found whatever
// the letter case; empty when the database has no such authority.
std::string KnownAuthority(PJ_CONTEXT* context, std::string_view authority) {
    for (const std::string& name : Authorities(context)) {
        if (EqualsIgnoringCase(name, authority)) {
            return name;
        }
    }
    return {};
}

// True when each code of AUTHORITY:CODE, or of codes joined by '+' (a later
// one without an authority takes the first one's), names a CRS in PROJ's
// database.
bool CodesNameCrss(PJ_CONTEXT* context, std::string_view codes) {
    std::string authority;
    for (;;) {
        const std::size_t plus = codes.find('+');
        std::string_view code = codes.substr(0, plus);
        if (const std::size_t colon = code.find(':'); colon != std::string_view::npos) {
            authority = KnownAuthority(context, code.substr(0, colon));
            code.remove_prefix(colon + 1);
        }
        const std::string number(code);
        const Object crs(authority.empty()
                             ? nullptr
                             : proj_create_from_database(context, authority.c_str(), number.c_str(),
                                                         PJ_CATEGORY_CRS, 0, nullptr));
        if (!crs) {
            return false;
        }
        if (plus == std::string_view::npos) {
            return true;
        }
        codes.remove_prefix(plus + 1);
    }
}

CrsResolution Refused(std::string error) {
    return {false, {}, std::move(error)};
}

// PROJ itself cannot work: no argument would resolve.
CrsResolution Failed(std::string error) {
    return {false, {}, std::move(error), true};
}

// A context for one argument, its messages going into `log`, its database
// open; null with `error` set when it cannot be had.
Context OpenContext(ProjLog& log, std::string& error) {
    Context context(proj_context_create());
    if (!context) {
        error = "PROJ could not be started";
        return context;
    }
    proj_log_func(context.get(), &log, CollectProjMessage);
    proj_log_level(context.get(), PJ_LOG_ERROR);
    std::string folder;
    if (kProjDataBesideProgram) {
        folder = ProgramFolder();
        const char* const paths[] = {folder.c_str()};
        proj_context_set_search_paths(context.get(), 1, paths);
    }
    // PROJ opens its database when first asked for it, and tells where it is
    // only once it is open.
    if (proj_context_get_database_path(context.get()) == nullptr) {
        error = "cannot open proj.db, PROJ's database of coordinate systems" +
                (folder.empty() ? std::string() : ", in the program's folder " + Quoted(folder));
        context.reset();
    }
    log.errors.clear();
    return context;
}

// Resolves the CRS text itself (no "@FILE"). `file` is the file it came
// from, for the messages; null for the argument.
CrsResolution ResolveText(std::string_view text, const std::string* file) {
    bool singleCode = false;
    const Form form = FormOf(text, singleCode);
    if (text.find('\0') != std::string_view::npos) {
        return Refused((file != nullptr ? Quoted(*file) : std::string("the text")) +
                       " holds a NUL byte, which no CRS text has");
    }
    const std::string subject = Describe(text, form, file);

    ProjLog log;
    std::string error;
    const Context context = OpenContext(log, error);
    if (!context) {
        return Failed(std::move(error));
    }

    const std::string definition =
        form == Form::ProjString ? ProjDefinition(text) : std::string(text);
    const Object object(proj_create(context.get(), definition.c_str()));
    if (!object) {
        const std::string said = ProjSaid(log);
        // Whether the codes name CRSs is asked of the database itself: PROJ's
        // words for a code it does not find differ from one version to the
        // next.
        if (form == Form::Code && !CodesNameCrss(context.get(), text)) {
            return Refused(singleCode ? WhyNoCrsForCode(context.get(), text, subject)
                                      : subject + " names no CRS in PROJ's database");
        }
        if (said == "unrecognized format / unknown name") {
            return Refused(subject +
                           " is no CRS that PROJ knows; give an authority code such as "
                           "EPSG:5186, WKT, PROJJSON, a PROJ string or a CRS's exact name");
        }
        return Refused("PROJ cannot read " + subject + " as a CRS" +
                       (said.empty() ? "" : ": " + said));
    }
    PJ* crs = object.get();
    if (!proj_is_crs(crs)) {
        return Refused(subject + " is " + KindOf(context.get(), crs) + NameOf(crs) +
                       ", not a coordinate reference system");
    }
    if (form == Form::Name) {
        // PROJ looks names up loosely and takes the closest; a misspelt
        // name must not quietly become another CRS.
        const char* name = proj_get_name(crs);
        if (name == nullptr || !EqualsIgnoringCase(name, text)) {
            std::string closest = Quoted(name != nullptr ? name : "");
            const char* authority = proj_get_id_auth_name(crs, 0);
            const char* code = proj_get_id_code(crs, 0);
            if (authority != nullptr && code != nullptr) {
                closest += " (" + std::string(authority) + ":" + code + ")";
            }
            return Refused(subject + " is not the exact name of a CRS; the closest PROJ knows is " +
                           closest);
        }
    }
    if (!HasHorizontalAxes(context.get(), crs)) {
        return Refused(subject + " is " + KindOf(context.get(), crs) + NameOf(crs) +
                       ", which has no horizontal axes for X and Y");
    }

    // One line is PROJ's default for ESRI WKT; asked for all the same.
    log.errors.clear();
    const char* const options[] = {"MULTILINE=NO", nullptr};
    const char* esri = proj_as_wkt(context.get(), crs, PJ_WKT1_ESRI, options);
    if (esri == nullptr) {
        const std::string said = ProjSaid(log);
        return Refused(subject + " is " + KindOf(context.get(), crs) + NameOf(crs) +
                       " that has no ESRI WKT form, the form a .prj file holds" +
                       (said.empty() ? "" : " (PROJ: " + said + ")"));
    }
    return {true, WithOlderEsriNames(esri, proj_context_get_database_path(context.get())), {}};
}

// Reads the CRS file of "@FILE" into `content`; false with `error` set when
// it is missing, unreadable, not a regular file or too large for a CRS.
bool ReadCrsFile(const std::string& path, std::string& content, std::string& error) {
    SmallFile read = ReadSmallFile(path, kMaxFileBytes);
    switch (read.error) {
    case SmallFileError::None:
        content = std::move(read.content);
        return true;
    case SmallFileError::NotFound:
        error = Quoted(path) + " does not exist";
        break;
    case SmallFileError::Folder:
        error = Quoted(path) + " is a folder, not a file";
        break;
    case SmallFileError::NotRegular:
        error = Quoted(path) + " is not a regular file";
        break;
    case SmallFileError::TooLarge:
        error = Quoted(path) + " is larger than 1 MB, which no CRS definition is";
        break;
    case SmallFileError::Unreadable:
        error = "cannot read " + Quoted(path) + ": " + read.reason;
        break;
    }
    return false;
}

} // namespace

CrsResolution ResolveCrs(std::string_view argument) {
    const std::string_view text = Trim(argument);
    if (text.empty()) {
        return Refused("no CRS is given");
    }
    if (text.front() != '@') {
        return ResolveText(text, nullptr);
    }

    const std::string path(text.substr(1));
    if (path.empty()) {
        return Refused("\"@\" is not followed by a file name");
    }
    std::string content;
    std::string error;
    if (!ReadCrsFile(path, content, error)) {
        return Refused(std::move(error));
    }
    std::string_view body = content;
    if (body.starts_with("\xEF\xBB\xBF")) { // a UTF-8 byte-order mark
        body.remove_prefix(3);
    }
    body = Trim(body);
    if (body.empty()) {
        return Refused(Quoted(path) + " is empty");
    }
    return ResolveText(body, &path);
}

} // namespace varnoke::crs
