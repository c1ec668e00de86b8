// The program's main dialog: the input and output paths, the field list and
// the options of the selected field.
#pragma once

#include <string>

#include <varnoke/engine.h>

#include "Dialog.h"
#include "FileChoices.h"

namespace varnoke {

class CVarnokeDlg : public CDialog {
public:
    CVarnokeDlg();

    // The columns of the table loaded last, with their options.
    const FieldList& Fields() const { return fields; }

protected:
    std::span<const MessageMapEntry> GetMessageMap() const override;
    bool OnInitDialog() override;
    void DoDataExchange() override;

private:
    static const MessageMapEntry kMessageMap[];

    void OnBnClickedBrowseTxt();
    void OnEnConfirmTxt();
    void OnBnClickedBrowseShp();
    void OnLbnSelchangeFields();
    void OnBnClickedFieldOption();
    void OnBnClickedOk();

    // Loads the header of the table at `path` (as the user sees it) into
    // `fields` and the Fields list; false, after the user has seen why, when
    // it cannot be read.
    bool LoadTable(const std::string& path);
    // The conversion, with an existing set replaced or not, and the lines
    // that are not whole points stopping it or left out.
    RunResult Convert(bool overwrite, BadLines badLines = BadLines::Stop);
    // Tells how `result` ended, and ends the dialog after a completed run.
    // `offerSkip`: after a stop the user is asked whether to convert again,
    // the lines that are not whole points left out.
    void Conclude(const RunResult& result, bool offerSkip);

    // The user message, for the dialog and for the engine it calls.
    void ShowMessage(const std::string& text);
    UserMessage Message();
    // What the run has to say of the set it wrote, in one message box.
    void ShowNotes(const RunResult& result);

    CEdit m_editShp;
    CEdit m_editTxt;
    CListBox m_listFields;
    CButton m_chkExport;
    CButton m_chkX;
    CButton m_chkY;
    CButton m_radString;
    CButton m_radInteger;
    CButton m_radFloat;
    FieldList fields;
    // The TXT File box's text when `fields` were loaded; empty before.
    std::string loadedTxt;
    // The points the run under way has reported last.
    long pointsWritten = 0;
    // What the file dialogs were left with, for the next time they open
    // and for the run.
    TableChoices tableChoices;
    SetChoices setChoices;
};

} // namespace varnoke
