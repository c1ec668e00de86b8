/*
 * Answers the dialog's message boxes, questions and file choosers from queues that a test fills
 * beforehand, and builds the fixture's compound user actions out of single clicks. UserStandIn's
 * constructor puts callbacks into Prompts; whatever the dialog then asks runs through them, is
 * recorded in `events`, and takes its answer from the front of a queue. Answers therefore have to
 * be queued before the click that raises the prompt. The remaining functions turn dialog state and
 * fields into short strings that tests can compare.
 */
#include "DialogDriver.h"

#include "DialogWindow.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "resource.h"

namespace varnoke::test {

UserStandIn::UserStandIn() {
    // The callbacks capture `this`, so they are valid only while this object lives. Each message
    // adds one entry to `messages`, `cursors` and `messageParents`, so one index reads all three.
    Prompts::SetMessageSeam([this](const CDialog* parent, const std::string& text) {
        events.push_back("message " + text);
        messages.push_back(text);
        cursors.emplace_back(BusyCursorShows() ? "busy" : "normal");
        messageParents.push_back(parent);
    });
    Prompts::SetQuestionSeam([this](const CDialog*, const std::string& question) {
        std::string event = "question " + question;
        bool yes = false;
        // With nothing queued the answer stays No, and the suffix makes the missing answer visible
        // in a comparison of `events`.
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
        requests.push_back(request);
        // Kept as an index, not a reference, because later push_backs may reallocate `events`. A
        // chooser that runs out of answers after a refusal is thus marked on its own opening
        // event, ahead of the refusals.
        const std::size_t at = events.size();
        events.push_back((save ? "save " : "open ") + request.Filter());
        // The chooser stays open until an answer passes its check.
        FileDialogAnswer answer{{}, request.choices};
        for (;;) {
            if (answers_.empty()) {
                events[at] += " (unanswered)";
                return FileDialogAnswer{{}, request.choices};
            }
            const Answer next = answers_.front();
            answers_.pop_front();
            answer.path = next.path;
            // Picks are made in `answer.choices`, which outlives a refusal: a row picked in a
            // refused answer keeps its value in the next one unless picked again.
            for (const Pick& pick : next.picks) {
                Make(pick, answer.choices);
            }
            if (answer.path.empty()) {
                // Cancelling hands back the choices as the request had them, dropping the picks
                // made so far.
                return FileDialogAnswer{{}, request.choices};
            }
            const std::string refusal = request.check ? request.check(answer) : std::string();
            if (refusal.empty()) {
                return answer;
            }
            events.push_back("chooser message " + refusal);
        }
    });
}

void UserStandIn::Make(const Pick& pick, std::vector<ChooserChoice>& choices) {
    // The first row with the label settles the pick. An item that is not in its list leaves the
    // earlier selection and is noted.
    for (ChooserChoice& choice : choices) {
        if (choice.label != pick.first) {
            continue;
        }
        if (choice.kind == ChooserChoice::Kind::Text) {
            choice.text = pick.second;
            return;
        }
        for (std::size_t i = 0; i < choice.items.size(); ++i) {
            if (choice.items[i] == pick.second) {
                choice.selected = static_cast<int>(i);
                return;
            }
        }
        events.push_back("no item " + pick.second + " in " + pick.first);
        return;
    }
    events.push_back("no choice " + pick.first);
}

// The callbacks hold a pointer to this object, so they are replaced with empty ones before its
// members go.
UserStandIn::~UserStandIn() {
    Prompts::SetMessageSeam({});
    Prompts::SetQuestionSeam({});
    Prompts::SetFileDialogSeam({});
}

std::filesystem::path FileSystemPathOf(const std::string& shown) {
    const std::string bytes = FileSystemPath(shown);
    // A char8_t string is taken as UTF-8 on each platform, where a plain char string would be read
    // in the native narrow encoding.
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string DialogFixture::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(FileSystemPathOf(path), std::ios::binary | std::ios::trunc);
    // Flushing here brings out errors that buffering would otherwise hide until the stream closes.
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
    // The order matches `marks` letter for letter: Export and String checked alone give "E--S--".
    const int ids[] = {IDC_CHK_EXPORT, IDC_CHK_X,       IDC_CHK_Y,
                       IDC_RAD_STRING, IDC_RAD_INTEGER, IDC_RAD_FLOAT};
    const char marks[] = "EXYSIF";
    std::string result;
    for (int i = 0; i < 6; ++i) {
        result += dialog->Window().GetCheck(ids[i]) ? marks[i] : '-';
    }
    return result;
}

void DialogFixture::Load(const std::string& path) {
    // Queued first, since the click opens the chooser that consumes it.
    user.SetNextFileName(path);
    Click(IDC_BTN_TXT);
}

void DialogFixture::ChooseOutput(const std::string& path) {
    user.SetNextFileName(path);
    Click(IDC_BTN_SHP);
}

void DialogFixture::Load(const std::string& path, std::vector<UserStandIn::Pick> picks) {
    user.SetNextFileName(path, std::move(picks));
    Click(IDC_BTN_TXT);
}

void DialogFixture::ChooseOutput(const std::string& path, std::vector<UserStandIn::Pick> picks) {
    user.SetNextFileName(path, std::move(picks));
    Click(IDC_BTN_SHP);
}

void DialogFixture::ConvertWithXAndY() const {
    // The X and Y boxes act on the selected row, so each row is clicked before its box. Rows count
    // from 0: in a NAME, EAST, NORTH table these are EAST and NORTH.
    ClickRow(1);
    Click(IDC_CHK_X);
    ClickRow(2);
    Click(IDC_CHK_Y);
    Click(win::kIdOk);
}

ChooserChoice ListChoice(const char* label, std::vector<std::string> items, int selected) {
    ChooserChoice choice;
    choice.label = label;
    choice.items = std::move(items);
    choice.selected = selected;
    return choice;
}

ChooserChoice TextChoice(const char* label, const char* text) {
    ChooserChoice choice;
    choice.kind = ChooserChoice::Kind::Text;
    choice.label = label;
    choice.text = text;
    return choice;
}

std::string Describe(const FieldInfo& field) {
    // An exported Float column marked as X, for example, gives "EX- F".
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
