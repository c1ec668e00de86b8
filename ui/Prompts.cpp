#include "Prompts.h"

#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace varnoke {
namespace {

Prompts::MessageSeam& MessageSeamSlot() {
    static Prompts::MessageSeam seam;
    return seam;
}

Prompts::FileDialogSeam& FileDialogSeamSlot() {
    static Prompts::FileDialogSeam seam;
    return seam;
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

} // namespace

void Prompts::ShowMessage(QWidget* parent, const QString& text) {
    if (const auto& seam = MessageSeamSlot()) {
        seam(parent, text);
        return;
    }
    ArrowWhileModal arrow;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

QString Prompts::ChooseFile(const FileDialogRequest& request) {
    if (const auto& seam = FileDialogSeamSlot()) {
        return seam(request);
    }
    ArrowWhileModal arrow;
    // "*.*" matches every file name on Windows, also one without a dot; the
    // pattern that does so here is "*".
    QString filter = request.filter;
    filter.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    if (request.kind == FileDialogRequest::Kind::Save) {
        return QFileDialog::getSaveFileName(request.parent, QString(), QString(), filter);
    }
    return QFileDialog::getOpenFileName(request.parent, QString(), QString(), filter);
}

void Prompts::SetMessageSeam(MessageSeam seam) {
    MessageSeamSlot() = std::move(seam);
}

void Prompts::SetFileDialogSeam(FileDialogSeam seam) {
    FileDialogSeamSlot() = std::move(seam);
}

} // namespace varnoke
