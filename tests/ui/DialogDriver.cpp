#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "resource.h"

namespace varnoke::test {

void ClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

UserStandIn::UserStandIn() {
    Prompts::SetMessageSeam([this](QWidget* parent, const QString& text) {
        events << QStringLiteral("message ") + text;
        messages << text;
        const QCursor* cursor = QApplication::overrideCursor();
        cursors << ((cursor != nullptr && cursor->shape() == Qt::WaitCursor)
                        ? QStringLiteral("busy")
                        : QStringLiteral("normal"));
        messageParents << parent;
    });
    Prompts::SetFileDialogSeam([this](const FileDialogRequest& request) {
        const bool save = request.kind == FileDialogRequest::Kind::Save;
        QString event = (save ? QStringLiteral("save ") : QStringLiteral("open ")) + request.filter;
        requests << request;
        QString answer;
        if (answers_.isEmpty()) {
            event += QStringLiteral(" (unanswered)");
        } else {
            answer = answers_.takeFirst();
        }
        events << event;
        return answer;
    });
}

UserStandIn::~UserStandIn() {
    Prompts::SetMessageSeam({});
    Prompts::SetFileDialogSeam({});
}

DialogFixture::DialogFixture() : dialog(std::make_unique<CVarnokeDlg>()) {
    dialog->show();
    dialog->activateWindow();
    ok = dir.Valid() && QTest::qWaitForWindowActive(dialog.get());
}

QString DialogFixture::Folder() const {
    return QFile::decodeName(QByteArray::fromStdString(dir.Dir()));
}

QString DialogFixture::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

QListWidget* DialogFixture::List() const {
    return qobject_cast<QListWidget*>(Item(IDC_LIST_FIELDS));
}

QString DialogFixture::Text(int id) const {
    return qobject_cast<QLineEdit*>(Item(id))->text();
}

void DialogFixture::Click(int id) const {
    QWidget* control = Item(id);
    QPoint where = control->rect().center();
    // A check box or radio button: on its mark.
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        where.setX(qMin(6, where.x()));
    }
    QTest::mouseClick(control, Qt::LeftButton, {}, where);
}

void DialogFixture::ClickRow(int row) const {
    test::ClickRow(List(), row);
}

void DialogFixture::Load(const QString& path) {
    user.SetNextFileName(path);
    Click(IDC_BTN_TXT);
}

void DialogFixture::ChooseOutput(const QString& path) {
    user.SetNextFileName(path);
    Click(IDC_BTN_SHP);
}

void DialogFixture::Type(int id, const QString& text) const {
    auto* edit = qobject_cast<QLineEdit*>(Item(id));
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // One key per character, with its text, also where Latin-1 ends.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void DialogFixture::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : dialog.get(), key, modifiers);
}

QString DialogFixture::Checks() const {
    const int ids[] = {IDC_CHK_EXPORT, IDC_CHK_X,       IDC_CHK_Y,
                       IDC_RAD_STRING, IDC_RAD_INTEGER, IDC_RAD_FLOAT};
    const QString marks = QStringLiteral("EXYSIF");
    QString result;
    for (int i = 0; i < 6; ++i) {
        const bool checked = qobject_cast<QAbstractButton*>(Item(ids[i]))->isChecked();
        result += checked ? marks[i] : QLatin1Char('-');
    }
    return result;
}

QStringList DialogFixture::Rows() const {
    QStringList rows;
    for (int i = 0; i < List()->count(); ++i) {
        rows << List()->item(i)->text();
    }
    return rows;
}

QString Describe(const FieldInfo& field) {
    QString text;
    text += field.exported ? QLatin1Char('E') : QLatin1Char('-');
    text += field.isX ? QLatin1Char('X') : QLatin1Char('-');
    text += field.isY ? QLatin1Char('Y') : QLatin1Char('-');
    switch (field.type) {
    case FieldKind::String:
        text += QStringLiteral(" S");
        break;
    case FieldKind::Integer:
        text += QStringLiteral(" I");
        break;
    case FieldKind::Float:
        text += QStringLiteral(" F");
        break;
    }
    return text;
}

QStringList Describe(const FieldList& fields) {
    QStringList result;
    for (const FieldInfo& field : fields) {
        result << Describe(field);
    }
    return result;
}

} // namespace varnoke::test
