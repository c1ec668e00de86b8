// Qt's file chooser with the request's choices: each shown on a row of its
// own as given, each read back when the user accepts a name, and the
// request's check asked then, its refusal shown over the chooser, which
// stays open. And the question box, whose default is No.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "DialogDriver.h"
#include "DialogWindow.h"
#include "Files.h"
#include "PromptWindows.h"
#include "Prompts.h"
#include "ShapeSet.h"
#include "resource.h"

namespace varnoke {
namespace {

using Texts = std::vector<std::string>;

// Once a modal window of type `Window` is up (a new one, not `after`),
// `act` is called with it; polled, so that it runs inside the modal loop.
template <class Window>
void WhenUp(std::function<void(Window&)> act, const QWidget* after = nullptr) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, after] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr || window == after || !window->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*window);
    });
    timer->start();
}

// The user's click on Open or Save (QFileDialog's accept slot).
void Accept(QFileDialog& chooser) {
    QMetaObject::invokeMethod(&chooser, "accept", Qt::DirectConnection);
}

class QtFileChooserTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Valid());
        request.chooser = &kShpChooser;
        request.choices = {test::ListChoice("Cells", {"Found", "Comma", "Pipe"}, 1),
                           test::TextChoice("Coordinate system", "EPSG:4326")};
    }

    static void Fill(QFileDialog& chooser, int cells, const char* crs, const std::string& path) {
        chooser.findChild<QComboBox*>(QStringLiteral("Cells"))->setCurrentIndex(cells);
        chooser.findChild<QLineEdit*>(QStringLiteral("Coordinate system"))
            ->setText(QString::fromUtf8(crs));
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(path));
    }

    test::TempFolder dir{"varnoke-chooser"};
    FileDialogRequest request;
};

TEST_F(QtFileChooserTest, ShowsTheChoicesAndReadsThemBack) {
    const std::string path = dir.Path("out.shp");
    Texts shown;
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        for (const QLabel* label : chooser.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Cells:") ||
                label->text() == QStringLiteral("Coordinate system:")) {
                shown.push_back(label->text().toStdString());
            }
        }
        const auto* cells = chooser.findChild<QComboBox*>(QStringLiteral("Cells"));
        ASSERT_NE(cells, nullptr);
        EXPECT_EQ(cells->count(), 3);
        EXPECT_EQ(cells->currentText(), QStringLiteral("Comma"));
        EXPECT_EQ(chooser.findChild<QLineEdit*>(QStringLiteral("Coordinate system"))->text(),
                  QStringLiteral("EPSG:4326"));
        EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
        Fill(chooser, 2, "EPSG:5186", path);
        Accept(chooser);
    });
    const FileDialogAnswer answer = prompts::ShowFileChooser(request);
    EXPECT_EQ(shown, (Texts{"Cells:", "Coordinate system:"}));
    EXPECT_EQ(answer.path, path);
    ASSERT_EQ(answer.choices.size(), 2u);
    EXPECT_EQ(answer.choices[0].selected, 2);
    EXPECT_EQ(answer.choices[1].text, "EPSG:5186");
}

TEST_F(QtFileChooserTest, CancelGivesTheChoicesBackAsTheyWere) {
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        Fill(chooser, 0, "", dir.Path("out.shp"));
        chooser.reject();
    });
    const FileDialogAnswer answer = prompts::ShowFileChooser(request);
    EXPECT_EQ(answer.path, "");
    EXPECT_EQ(answer.choices, request.choices);
}

TEST_F(QtFileChooserTest, RefusalIsShownAndTheChooserStaysOpen) {
    const std::string path = dir.Path("out.shp");
    Texts asked;
    request.check = [&asked](const FileDialogAnswer& answer) {
        asked.push_back(answer.choices[1].text);
        return answer.choices[1].text == "EPSG:99999" ? std::string("Coordinate system: wrong.")
                                                      : std::string();
    };
    QString said;
    bool stayedOpen = false;
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        Fill(chooser, 1, "EPSG:99999", path);
        WhenUp<QMessageBox>(
            [&](QMessageBox& box) {
                said = box.text();
                WhenUp<QFileDialog>(
                    [&](QFileDialog& still) {
                        stayedOpen = &still == &chooser;
                        Fill(still, 1, "EPSG:5186", path);
                        Accept(still);
                    },
                    &box);
                box.accept();
            },
            &chooser);
        Accept(chooser);
    });
    const FileDialogAnswer answer = prompts::ShowFileChooser(request);
    EXPECT_EQ(said, QStringLiteral("Coordinate system: wrong."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(asked, (Texts{"EPSG:99999", "EPSG:5186"}));
    EXPECT_EQ(answer.path, path);
    EXPECT_EQ(answer.choices[1].text, "EPSG:5186");
}

// The program's own choosers, as a user fills them: a semicolon table read
// with "Cells: Semicolon", a coordinate system refused in the Save dialog,
// mended there, and written as the set's .prj.
TEST(QtChoosersInTheDialog, ConvertASemicolonTableWithACoordinateSystem) {
    test::DialogFixture f;
    ASSERT_TRUE(f.ok);
    Prompts::SetFileDialogSeam({}); // the real choosers; the message boxes stay answered
    const std::string table =
        f.Write("semicolon.txt", "NAME;EAST;NORTH\nOld Mill;3,5;51,25\nQuarry;2,75;50,5\n");
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        chooser.findChild<QComboBox*>(QStringLiteral("Cells"))
            ->setCurrentText(QStringLiteral("Semicolon"));
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(table));
        Accept(chooser);
    });
    f.Click(IDC_BTN_TXT);
    EXPECT_EQ(f.Rows(), (Texts{"NAME", "EAST", "NORTH"}));
    f.ClickRow(1);
    f.Click(IDC_CHK_X);
    f.ClickRow(2);
    f.Click(IDC_CHK_Y);

    const std::string output = f.Path("semicolon.shp");
    QString refusal;
    const auto fill = [&output](QFileDialog& chooser, const char* crs) {
        chooser.findChild<QLineEdit*>(QStringLiteral("Coordinate system"))
            ->setText(QString::fromUtf8(crs));
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(output));
    };
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        fill(chooser, "EPSG:99999");
        WhenUp<QMessageBox>(
            [&](QMessageBox& box) {
                refusal = box.text();
                WhenUp<QFileDialog>(
                    [&](QFileDialog& still) {
                        fill(still, "EPSG:5186");
                        Accept(still);
                    },
                    &box);
                box.accept();
            },
            &chooser);
        Accept(chooser);
    });
    f.Click(IDC_BTN_SHP);
    EXPECT_EQ(refusal.toStdString(),
              "Coordinate system: \"EPSG:99999\" names no CRS in PROJ's database.");
    EXPECT_EQ(f.Text(IDC_EDIT_SHP), output);

    f.Click(win::kIdOk);
    EXPECT_EQ(f.user.messages, Texts{"Complete"});
    const test::ShapeSet set = test::ReadShapeSet(f.Path("semicolon"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0].x, 3.5);
    EXPECT_EQ(set.points[0].y, 51.25);
    const std::string text = test::ReadFile(f.Path("semicolon.prj"));
    EXPECT_EQ(text.rfind("PROJCS[\"Korea_2000_Korea_Central_Belt_2010\",", 0), 0u) << text;
}

// The question box (whether to replace a set, to convert again leaving
// lines out, to convert without X or Y) has Yes and No, No the default:
// Enter answers No.
TEST(QtQuestionBox, EnterAnswersNo) {
    QString text;
    bool noIsTheDefault = false;
    WhenUp<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        noIsTheDefault =
            box.defaultButton() != nullptr && box.defaultButton() == box.button(QMessageBox::No);
        // Should Enter not close it, Yes does, and the test fails.
        QTimer::singleShot(5000, &box, [&box] { box.button(QMessageBox::Yes)->click(); });
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_FALSE(prompts::AskYesNo(nullptr, "Replace the existing set?\n/data/out.shp"));
    EXPECT_EQ(text.toStdString(), "Replace the existing set?\n/data/out.shp");
    EXPECT_TRUE(noIsTheDefault);
}

// Every choice of both, made in Qt's choosers: a short French table in
// Windows-1252, its cells between semicolons, each EAST a lone "1,250",
// converted into a set with a coordinate system and fitted text columns.
TEST(QtChoosersInTheDialog, ConvertWithEveryChoiceMade) {
    test::DialogFixture f;
    ASSERT_TRUE(f.ok);
    Prompts::SetFileDialogSeam({}); // the real choosers; the message boxes stay answered
    const std::string table = f.Write("fr.txt", "R\xe9gion;EAST;NORTH\r\n"
                                                "\xe9t\xe9;1,250;2\r\n"
                                                "\xe0 c\xf4t\xe9;2,500;3\r\n");
    const auto pick = [](QFileDialog& chooser, const char* label, const char* item) {
        auto* list = chooser.findChild<QComboBox*>(QString::fromUtf8(label));
        ASSERT_NE(list, nullptr) << label;
        const int at = list->findText(QString::fromUtf8(item));
        ASSERT_GE(at, 0) << item;
        list->setCurrentIndex(at);
    };
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        pick(chooser, "Cells", "Semicolon");
        pick(chooser, "Character set", "Windows-1252 (Western European)");
        pick(chooser, "Decimal mark", "Point");
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(table));
        Accept(chooser);
    });
    f.Click(IDC_BTN_TXT);
    EXPECT_EQ(f.Rows(), (Texts{"Région", "EAST", "NORTH"}));

    const std::string output = f.Path("fr.shp");
    WhenUp<QFileDialog>([&](QFileDialog& chooser) {
        chooser.findChild<QLineEdit*>(QStringLiteral("Coordinate system"))
            ->setText(QStringLiteral("EPSG:5186"));
        pick(chooser, "Text columns", "As wide as their longest value");
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(output));
        Accept(chooser);
    });
    f.Click(IDC_BTN_SHP);
    EXPECT_EQ(f.Text(IDC_EDIT_SHP), output);

    f.ConvertWithXAndY();
    EXPECT_EQ(f.user.messages, Texts{"Complete"});
    const test::ShapeSet set = test::ReadShapeSet(f.Path("fr"));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[0], (test::Point{1250, 2}));
    EXPECT_EQ(set.points[1], (test::Point{2500, 3}));
    ASSERT_FALSE(set.columns.empty());
    EXPECT_EQ(set.columns[0].width, 6); // "à côté", fitted
    EXPECT_EQ(set.values.at(1).at(0), std::string("\xe0 c\xf4t\xe9"));
    EXPECT_EQ(test::ReadFile(f.Path("fr.cpg")), "1252");
    const std::string prj = test::ReadFile(f.Path("fr.prj"));
    EXPECT_EQ(prj.rfind("PROJCS[\"Korea_2000_Korea_Central_Belt_2010\",", 0), 0u) << prj;
}

} // namespace
} // namespace varnoke
