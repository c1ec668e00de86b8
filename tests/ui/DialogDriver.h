// Drives the main dialog the way a user does, and answers its modal windows
// in the user's place.
#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "Files.h"
#include "Prompts.h"
#include "VarnokeDlg.h"

class QListWidget;

namespace varnoke::test {

// Stands in for the user at every message box and file chooser while it
// lives: records them in order and answers without a window.
class UserStandIn {
public:
    UserStandIn();
    ~UserStandIn();
    UserStandIn(const UserStandIn&) = delete;
    UserStandIn& operator=(const UserStandIn&) = delete;

    // The next file chooser returns `fileName`; an empty name cancels it.
    // A chooser with no answer prepared is cancelled and noted in `events`.
    void SetNextFileName(const QString& fileName) { answers_.append(fileName); }

    // "open <filter>", "save <filter>" and "message <text>", in order.
    QStringList events;
    QStringList messages;
    // For each message: "busy" when the busy cursor showed, else "normal".
    QStringList cursors;
    QList<QWidget*> messageParents;
    QList<FileDialogRequest> requests;

private:
    QStringList answers_;
};

// A mouse click on row `row` of `list`, scrolled into view first, where a
// user would click it.
void ClickRow(QListWidget* list, int row);

// A dialog shown and active, with a user standing in and a fresh folder.
struct DialogFixture {
    DialogFixture();

    bool ok = false; // shown and active
    UserStandIn user;
    TempFolder dir{"varnoke-ui"};
    std::unique_ptr<CVarnokeDlg> dialog;

    // The folder, and the path of `name` in it.
    QString Folder() const;
    QString Path(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
    QString Write(const QString& name, const QByteArray& bytes) const;

    QWidget* Item(int id) const { return dialog->GetDlgItem(id); }
    QListWidget* List() const;
    QString Text(int id) const; // of an edit box

    // A mouse click on the control, where a user would click it.
    void Click(int id) const;
    void ClickRow(int row) const;
    // The TXT File chooser, answered with `path`.
    void Load(const QString& path);
    // The SHP File chooser, answered with `path`.
    void ChooseOutput(const QString& path);
    // Replaces the text of an edit box by typing.
    void Type(int id, const QString& text) const;
    // A key press where the keyboard focus is.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

    // The six option controls, "EXYSIF" with '-' for each unchecked one.
    QString Checks() const;
    // The list's row texts.
    QStringList Rows() const;
};

// A field as "EXY" with '-' for each clear flag, a space and the type's
// initial: "E-- S" is an exported String.
QString Describe(const FieldInfo& field);
QStringList Describe(const FieldList& fields);

} // namespace varnoke::test
