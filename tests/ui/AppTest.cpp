// The application's start: the dialog runs modally and the program ends
// when it closes.
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "VarnokeApp.h"
#include "VarnokeDlg.h"

using namespace varnoke;

// Starts the application for real and looks at it from inside. InitInstance blocks while the
// dialog is open, so a timer set beforehand notes the state in local variables and then presses
// Escape, which lets the call return and the checks run.
class AppTest : public QObject {
    Q_OBJECT

private slots:
    void initInstanceRunsTheDialogModallyAndEnds() {
        CVarnokeApp app;
        bool modal = false;
        bool mainWindow = false;
        QString caption;
        QTimer::singleShot(0, this, [&] {
            // The lambda only takes notes: a failed QVERIFY in it would leave the lambda alone and
            // not the test.
            QWidget* active = QApplication::activeModalWidget();
            modal = qobject_cast<CVarnokeDlg*>(active) != nullptr;
            mainWindow = active != nullptr && app.m_pMainWnd == active;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<CVarnokeDlg*>(window);
                    dialog && dialog->isVisible()) {
                    caption = dialog->windowTitle();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            }
        });
        QVERIFY(!app.InitInstance());
        QVERIFY(modal);
        QVERIFY(mainWindow);
        QCOMPARE(caption, QStringLiteral("Varnoke (Point Type)"));
        // The application must have let go of the dialog by now; the timer saw it as the main
        // window.
        QCOMPARE(app.m_pMainWnd, nullptr);
        QCOMPARE(QCoreApplication::organizationName(),
                 QStringLiteral("로컬 응용 프로그램 마법사에서 생성된 응용 프로그램"));
    }
};

QTEST_MAIN(AppTest)
#include "AppTest.moc"
