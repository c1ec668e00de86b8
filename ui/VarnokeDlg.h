// The program's main dialog: the input and output paths, the field list and
// the options of the selected field.
#pragma once

#include <QIcon>

#include <varnoke/engine.h>

#include "Dialog.h"

class QAbstractButton;
class QLineEdit;
class QListWidget;

namespace varnoke {

class CVarnokeDlg : public CDialog {
    Q_OBJECT

public:
    explicit CVarnokeDlg(QWidget* parent = nullptr);

    // The columns of the table loaded last, with their options.
    const FieldList& Fields() const { return fields; }

protected:
    std::span<const MessageMapEntry> GetMessageMap() const override;
    bool OnInitDialog() override;
    void DoDataExchange() override;

private slots:
    void OnBnClickedBrowseTxt();
    void OnBnClickedBrowseShp();
    void OnLbnSelchangeFields();
    void OnBnClickedFieldOption();
    void OnBnClickedOk();

private:
    static const MessageMapEntry kMessageMap[];

    // The user message, for the dialog and for the engine it calls.
    void ShowMessage(const QString& text);
    UserMessage Message();

    QIcon m_icon;
    QLineEdit* m_editShp = nullptr;
    QLineEdit* m_editTxt = nullptr;
    QListWidget* m_listFields = nullptr;
    QAbstractButton* m_chkExport = nullptr;
    QAbstractButton* m_chkX = nullptr;
    QAbstractButton* m_chkY = nullptr;
    QAbstractButton* m_radString = nullptr;
    QAbstractButton* m_radInteger = nullptr;
    QAbstractButton* m_radFloat = nullptr;
    FieldList fields;
};

} // namespace varnoke
