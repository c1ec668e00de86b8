// Drives the main dialog the way a user does, by control identifier, and
// answers its modal windows in the user's place. The same calls drive the
// Qt back end (qt/DialogDriver.cpp) and the Windows one
// (win32/DialogDriver.cpp).
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files.h"
#include "Prompts.h"
#include "VarnokeDlg.h"

namespace varnoke::test {

// Stands in for the user at every message box, question and file chooser
// while it lives: records them in order and answers without a window.
class UserStandIn {
public:
    UserStandIn();
    ~UserStandIn();
    UserStandIn(const UserStandIn&) = delete;
    UserStandIn& operator=(const UserStandIn&) = delete;

    // A choice the user makes in a file chooser: the row's label and the
    // item picked (by its text) or the text typed.
    using Pick = std::pair<std::string, std::string>;

    // The next file chooser returns `fileName`, with `picks` made in it; an
    // empty name cancels it. A chooser with no answer prepared is cancelled
    // and noted in `events`. An answer the chooser's check refuses is noted
    // as "chooser message <text>", and the chooser, still open, takes the
    // next answer.
    void SetNextFileName(const std::string& fileName, std::vector<Pick> picks = {}) {
        answers_.push_back({fileName, std::move(picks)});
    }
    // The next question is answered Yes (true) or No. A question with no
    // answer prepared is answered No and noted in `events`.
    void SetNextAnswer(bool yes) { yesNo_.push_back(yes); }

    // "open <filter>", "save <filter>", "chooser message <text>", "message
    // <text>" and "question <text>", in order.
    std::vector<std::string> events;
    std::vector<std::string> messages;
    // For each message: "busy" when the busy cursor showed, else "normal".
    std::vector<std::string> cursors;
    std::vector<const CDialog*> messageParents;
    std::vector<FileDialogRequest> requests;

private:
    struct Answer {
        std::string path;
        std::vector<Pick> picks;
    };
    // Makes `pick` in `choices`; a row or an item the chooser lacks is
    // noted in `events`.
    void Make(const Pick& pick, std::vector<ChooserChoice>& choices);

    std::deque<Answer> answers_;
    std::deque<bool> yesNo_;
};

// The keys the tests press.
enum class Key { Return, KeypadEnter, Escape, Tab, ShiftTab, Down, F1 };

// A dialog open, with a user standing in and a fresh folder.
struct DialogFixture {
    DialogFixture();
    ~DialogFixture();

    bool ok = false; // open and ready for input
    UserStandIn user;
    TempFolder dir{"varnoke-ui"};
    std::unique_ptr<CVarnokeDlg> dialog;

    // The folder, and the path of `name` in it, as the user sees them.
    std::string Folder() const;
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const;

    std::string Text(int id) const; // of an edit box
    // The dialog is still open: nothing has ended it.
    bool Open() const;

    // A click on the control, as a user clicks it.
    void Click(int id) const;
    void ClickRow(int row) const;
    // Rows 1 and 2 marked X and Y, then OK, as a user clicks them.
    void ConvertWithXAndY() const;
    // The TXT File chooser, answered with `path`.
    void Load(const std::string& path);
    // The SHP File chooser, answered with `path`.
    void ChooseOutput(const std::string& path);
    // Either chooser, answered with `path` and the choices `picks`.
    void Load(const std::string& path, std::vector<UserStandIn::Pick> picks);
    void ChooseOutput(const std::string& path, std::vector<UserStandIn::Pick> picks);
    // Replaces the text of an edit box by typing.
    void Type(int id, const std::string& text) const;
    // The window's close box.
    void CloseBox() const;
    // A key press where the keyboard focus is.
    void Press(Key key) const;
    // Puts the keyboard focus on the control; the control that has it.
    void Focus(int id) const;
    int FocusId() const;

    // The six option controls, "EXYSIF" with '-' for each unchecked one.
    std::string Checks() const;
    // The list's row texts, its selected row (-1: none) and the row that
    // has its caret.
    std::vector<std::string> Rows() const;
    int SelectedRow() const;
    int CaretRow() const;
};

// The path the user sees (UTF-8) as the file system's, for the standard
// library's file functions on either platform.
std::filesystem::path FileSystemPathOf(const std::string& shown);

// A chooser's choice: a list of `items` with the one at `selected` chosen,
// or a text box that holds `text`.
ChooserChoice ListChoice(const char* label, std::vector<std::string> items, int selected);
ChooserChoice TextChoice(const char* label, const char* text);

// Whether the busy cursor shows now.
bool BusyCursorShows();

// A field as "EXY" with '-' for each clear flag, a space and the type's
// initial: "E-- S" is an exported String.
std::string Describe(const FieldInfo& field);
std::vector<std::string> Describe(const FieldList& fields);

} // namespace varnoke::test
