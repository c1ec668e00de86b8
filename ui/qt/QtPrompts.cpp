// The message boxes and file choosers of the Qt back end.
#include <string>

#include <QApplication>
#include <QFileDialog>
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

std::string ShowFileChooser(const FileDialogRequest& request) {
    ArrowWhileModal arrow;
    const FileChooser& chooser = *request.chooser;
    const QString filter = QtFilter(chooser);
    QString path;
    if (chooser.kind == FileChooser::Kind::Save) {
        const QFileDialog::Options options =
            chooser.askBeforeOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        path = QFileDialog::getSaveFileName(ParentOf(request.parent), QString(), QString(), filter,
                                            nullptr, options);
    } else {
        path = QFileDialog::getOpenFileName(ParentOf(request.parent), QString(), QString(), filter);
    }
    return path.toUtf8().toStdString();
}

} // namespace varnoke::prompts
