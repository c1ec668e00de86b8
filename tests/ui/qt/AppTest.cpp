// The application's start: the dialog runs modally and the program ends
// when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "QtDialog.h"
#include "VarnokeApp.h"
#include "VarnokeDlg.h"

using namespace varnoke;

namespace {

// Starts the application and inspects it from inside its own modal loop. The zero-delay timer is
// queued before InitInstance and fires once that loop runs; its callback stores what it sees in
// locals, which are checked after the call returns.
TEST(AppTest, InitInstanceRunsTheDialogModallyAndEnds) {
    CVarnokeApp app;
    bool modal = false;
    bool mainWindow = false;
    QString caption;
    QTimer::singleShot(0, [&] {
        QWidget* active = QApplication::activeModalWidget();
        modal = qobject_cast<QtDialog*>(active) != nullptr;
        // Looked at here because the pointer is null again once InitInstance has returned.
        mainWindow = active != nullptr && app.m_pMainWnd != nullptr &&
                     &QtWindowOf(*app.m_pMainWnd) == active &&
                     dynamic_cast<CVarnokeDlg*>(app.m_pMainWnd) != nullptr;
        if (active != nullptr) {
            caption = active->windowTitle();
            // Ends the modal loop; without it InitInstance would not return.
            QTest::keyClick(active, Qt::Key_Escape);
        }
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainWindow);
    EXPECT_EQ(caption, QStringLiteral("Varnoke (Point Type)"));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(QCoreApplication::organizationName(),
              QStringLiteral("로컬 응용 프로그램 마법사에서 생성된 응용 프로그램"));
}

} // namespace
