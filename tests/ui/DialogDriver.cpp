/*
 * Works the dialog with nobody at the screen. UserStandIn takes over the message, question and
 * file dialog seams of Prompts, writes what they are asked into `events` in order, and answers
 * from queues filled beforehand. DialogFixture writes input files, clicks buttons and reads
 * controls back, while Describe and Checks turn state into short text that a test can compare.
 */
#include "DialogDriver.h"

#include "DialogWindow.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "resource.h"

namespace varnoke::test {

UserStandIn::UserStandIn() {
    Prompts::SetMessageSeam([this](const CDialog* parent, const std::string& text) {
        events.push_back("message " + text);
        // The three lists grow together, so the same index in each belongs to the same message.
        messages.push_back(text);
        cursors.emplace_back(BusyCursorShows() ? "busy" : "normal");
        messageParents.push_back(parent);
    });
    Prompts::SetQuestionSeam([this](const CDialog*, const std::string& question) {
        std::string event = "question " + question;
        bool yes = false;
        // A question nobody prepared is answered with no and marked in `events`, so that it shows
        // up when a test compares them.
        if (yesNo_.empty()) {
            event += " (unanswered)";
        } else {
            yes = yesNo_.front();
            yesNo_.pop_front();
        }
        events.push_back(event);
        return yes;
    });
    Prompts::SetFileDialogSeam([this](const FileDialogRequest& request) {
        const bool save = request.chooser->kind == FileChooser::Kind::Save;
        std::string event = (save ? "save " : "open ") + request.Filter();
        requests.push_back(request);
        std::string answer;
        // With no answer left the dialog returns an empty name, and the event is marked in the
        // same way.
        if (answers_.empty()) {
            event += " (unanswered)";
        } else {
            answer = answers_.front();
            answers_.pop_front();
        }
        events.push_back(event);
        return answer;
    });
}

// The seams hold a pointer to this object, so they are cleared before it goes; a later prompt
// would otherwise call into a destroyed object.
UserStandIn::~UserStandIn() {
    Prompts::SetMessageSeam({});
    Prompts::SetQuestionSeam({});
    Prompts::SetFileDialogSeam({});
}

std::filesystem::path FileSystemPathOf(const std::string& shown) {
    const std::string bytes = FileSystemPath(shown);
    // A path made from a u8string is read as UTF-8 on every system, where Windows would take a
    // plain string to be in its own code page.
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string DialogFixture::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(FileSystemPathOf(path), std::ios::binary | std::ios::trunc);
    // The flush brings out a failure that buffering would hide until the file closes. The run is
    // aborted then, as the test would go on without its input.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

std::string DialogFixture::Text(int id) const {
    return dialog->Window().GetText(id);
}

std::string DialogFixture::Checks() const {
    const int ids[] = {IDC_CHK_EXPORT, IDC_CHK_X,       IDC_CHK_Y,
                       IDC_RAD_STRING, IDC_RAD_INTEGER, IDC_RAD_FLOAT};
    const char marks[] = "EXYSIF";
    std::string result;
    for (int i = 0; i < 6; ++i) {
        // The marks follow the order of `ids`, so both must change together. Export, X and Integer
        // checked give "EX--I-".
        result += dialog->Window().GetCheck(ids[i]) ? marks[i] : '-';
    }
    return result;
}

void DialogFixture::Load(const std::string& path) {
    // The name is set before the click, so that it is waiting when the file dialog asks for it.
    user.SetNextFileName(path);
    Click(IDC_BTN_TXT);
}

void DialogFixture::ChooseOutput(const std::string& path) {
    user.SetNextFileName(path);
    Click(IDC_BTN_SHP);
}

// An exported integer field used as X gives "EX- I".
std::string Describe(const FieldInfo& field) {
    std::string text;
    text += field.exported ? 'E' : '-';
    text += field.isX ? 'X' : '-';
    text += field.isY ? 'Y' : '-';
    switch (field.type) {
    case FieldKind::String:
        text += " S";
        break;
    case FieldKind::Integer:
        text += " I";
        break;
    case FieldKind::Float:
        text += " F";
        break;
    }
    return text;
}

std::vector<std::string> Describe(const FieldList& fields) {
    std::vector<std::string> result;
    for (const FieldInfo& field : fields) {
        result.push_back(Describe(field));
    }
    return result;
}

} // namespace varnoke::test
