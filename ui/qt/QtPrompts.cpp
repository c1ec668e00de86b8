// The message boxes and file choosers of the Qt back end.
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include "PromptWindows.h"
#include "Prompts.h"
#include "QtDialog.h"

namespace varnoke::prompts {
namespace {

QWidget* ParentOf(const CDialog* dialog) {
    return dialog != nullptr ? &QtWindowOf(*dialog) : nullptr;
}

QString FromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// While a modal window is up, a busy cursor set for the work behind it would
// sit over its buttons: show the ordinary arrow until the window closes.
class ArrowWhileModal {
public:
    ArrowWhileModal() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~ArrowWhileModal() {
        if (active_) {
            QApplication::restoreOverrideCursor();
        }
    }
    ArrowWhileModal(const ArrowWhileModal&) = delete;
    ArrowWhileModal& operator=(const ArrowWhileModal&) = delete;

private:
    bool active_;
};

// The chooser's file types as Qt's filter: "Label (pattern);;Label (pattern)".
// "*.*" matches every file name on Windows, also one without a dot; the
// pattern that does so here is "*".
QString QtFilter(const FileChooser& chooser) {
    QStringList filters;
    for (const FileFilter& filter : chooser.filters) {
        QString label = QString::fromUtf8(filter.label);
        label.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        filters << label;
    }
    return filters.join(QStringLiteral(";;"));
}

// The file chooser with the request's choices as rows of its own under the
// file types. Qt takes such rows only in its own chooser, not in the
// desktop's. Each choice is read back, and the request's check asked, when
// the user accepts a name (after Qt's own checks, its question before
// replacing a file among them); a refusal is shown over the chooser, which
// stays open.
class ChoosingFileDialog : public QFileDialog {
public:
    ChoosingFileDialog(const FileDialogRequest& request, QWidget* parent)
        : QFileDialog(parent), request_(request) {
        const FileChooser& chooser = *request.chooser;
        setOption(QFileDialog::DontUseNativeDialog);
        if (chooser.kind == FileChooser::Kind::Save) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            setOption(QFileDialog::DontConfirmOverwrite, !chooser.askBeforeOverwrite);
        } else {
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::ExistingFile);
        }
        setNameFilter(QtFilter(chooser));
        answer_.choices = request.choices;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        for (const ChooserChoice& choice : request.choices) {
            QWidget* field = nullptr;
            if (choice.kind == ChooserChoice::Kind::List) {
                auto* list = new QComboBox(this);
                for (const std::string& item : choice.items) {
                    list->addItem(FromUtf8(item));
                }
                list->setCurrentIndex(choice.selected);
                field = list;
            } else {
                field = new QLineEdit(FromUtf8(choice.text), this);
            }
            field->setObjectName(FromUtf8(choice.label));
            auto* label = new QLabel(FromUtf8(choice.label + ":"), this);
            label->setBuddy(field);
            fields_.push_back(field);
            if (grid != nullptr) {
                const int row = grid->rowCount();
                grid->addWidget(label, row, 0);
                grid->addWidget(field, row, 1);
            }
        }
    }

    const FileDialogAnswer& Answer() const { return answer_; }

    void done(int result) override {
        if (result == QDialog::Accepted) {
            FileDialogAnswer answer = Read();
            if (request_.check) {
                const std::string refusal = request_.check(answer);
                if (!refusal.empty()) {
                    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                    FromUtf8(refusal), QMessageBox::Ok, this);
                    box.exec();
                    return; // the chooser stays open
                }
            }
            answer_ = std::move(answer);
        }
        QFileDialog::done(result);
    }

private:
    FileDialogAnswer Read() const {
        FileDialogAnswer answer{{}, request_.choices};
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            answer.path = files.front().toUtf8().toStdString();
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (const auto* list = qobject_cast<const QComboBox*>(fields_[i])) {
                answer.choices[i].selected = list->currentIndex();
            } else if (const auto* edit = qobject_cast<const QLineEdit*>(fields_[i])) {
                answer.choices[i].text = edit->text().toUtf8().toStdString();
            }
        }
        return answer;
    }

    const FileDialogRequest& request_;
    std::vector<QWidget*> fields_;
    FileDialogAnswer answer_;
};

} // namespace

void ShowMessageBox(const CDialog* parent, const std::string& text) {
    ArrowWhileModal arrow;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), FromUtf8(text),
                    QMessageBox::Ok, ParentOf(parent));
    box.exec();
}

bool AskYesNo(const CDialog* parent, const std::string& question) {
    ArrowWhileModal arrow;
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    FromUtf8(question), QMessageBox::Yes | QMessageBox::No, ParentOf(parent));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

FileDialogAnswer ShowFileChooser(const FileDialogRequest& request) {
    ArrowWhileModal arrow;
    ChoosingFileDialog dialog(request, ParentOf(request.parent));
    if (dialog.exec() != QDialog::Accepted) {
        return {{}, request.choices};
    }
    return dialog.Answer();
}

} // namespace varnoke::prompts
