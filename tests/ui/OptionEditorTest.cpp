// The option controls and the selected field: what selecting shows and what
// each click stores.
#include <memory>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "DialogDriver.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::Describe;
using varnoke::test::DialogFixture;

class OptionEditorTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        f = std::make_unique<DialogFixture>();
        QVERIFY(f->ok);
        f->Load(f->Write("wells.txt", "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t3\n"));
        QCOMPARE(f->Rows(), (QStringList{"NAME", "EAST", "NORTH", "DEPTH"}));
    }
    void cleanup() { f.reset(); }

    void loadSelectsNothingAndChecksNothing() {
        QCOMPARE(Describe(f->dialog->Fields()), (QStringList{"E-- S", "E-- S", "E-- S", "E-- S"}));
        QVERIFY(f->List()->selectedItems().isEmpty());
        QCOMPARE(f->Checks(), QStringLiteral("------"));
        QCOMPARE(f->user.messages, QStringList{});
    }

    void clicksOnTheSelectedField_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("checks");
        QTest::newRow("X Coord makes it Float") << QList<int>{IDC_CHK_X} << "EX- F"
                                                << "EX---F";
        QTest::newRow("Y Coord makes it Float") << QList<int>{IDC_CHK_Y} << "E-Y F"
                                                << "E-Y--F";
        QTest::newRow("clearing X Coord leaves Float")
            << QList<int>{IDC_CHK_X, IDC_CHK_X} << "E-- F"
            << "E----F";
        QTest::newRow("String after X Coord cleared")
            << QList<int>{IDC_CHK_X, IDC_CHK_X, IDC_RAD_STRING} << "E-- S"
            << "E--S--";
        QTest::newRow("String is refused for X") << QList<int>{IDC_CHK_X, IDC_RAD_STRING} << "EX- F"
                                                 << "EX---F";
        QTest::newRow("Integer is refused for Y")
            << QList<int>{IDC_CHK_Y, IDC_RAD_INTEGER} << "E-Y F"
            << "E-Y--F";
        QTest::newRow("Integer") << QList<int>{IDC_RAD_INTEGER} << "E-- I"
                                 << "E---I-";
        QTest::newRow("Float") << QList<int>{IDC_RAD_FLOAT} << "E-- F"
                               << "E----F";
        QTest::newRow("both X and Y") << QList<int>{IDC_CHK_X, IDC_CHK_Y} << "EXY F"
                                      << "EXY--F";
        QTest::newRow("Export cleared on X keeps X")
            << QList<int>{IDC_CHK_X, IDC_CHK_EXPORT} << "-X- F"
            << "-X---F";
        QTest::newRow("Export cleared") << QList<int>{IDC_CHK_EXPORT} << "--- S"
                                        << "---S--";
    }
    void clicksOnTheSelectedField() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, field);
        QFETCH(QString, checks);
        f->ClickRow(1);
        QCOMPARE(f->Checks(), QStringLiteral("E--S--"));
        for (int id : clicks) {
            f->Click(id);
        }
        QCOMPARE(f->Checks(), checks);
        QCOMPARE(Describe(f->dialog->Fields()), (QStringList{"E-- S", field, "E-- S", "E-- S"}));
        // Selecting another field and coming back shows what was stored.
        f->ClickRow(0);
        f->ClickRow(1);
        QCOMPARE(f->Checks(), checks);
    }

    // Every selection sets all six controls, each to checked or unchecked.
    void selectionSetsAllSixControls() {
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        f->Click(IDC_CHK_Y);
        f->ClickRow(3);
        f->Click(IDC_RAD_INTEGER);
        f->ClickRow(2);
        f->Click(IDC_CHK_EXPORT);
        QCOMPARE(Describe(f->dialog->Fields()), (QStringList{"E-- S", "EXY F", "--- S", "E-- I"}));
        const QList<std::pair<int, QString>> expected{
            {1, "EXY--F"}, {0, "E--S--"}, {3, "E---I-"}, {1, "EXY--F"}, {2, "---S--"}};
        for (const auto& [row, checks] : expected) {
            f->ClickRow(row);
            QCOMPARE(f->Checks(), checks);
        }
    }

    void keyboardSelectionShowsTheField() {
        f->ClickRow(2);
        f->Click(IDC_RAD_INTEGER);
        f->ClickRow(0);
        f->List()->setFocus(Qt::TabFocusReason);
        f->Press(Qt::Key_Down);
        f->Press(Qt::Key_Down);
        QCOMPARE(f->List()->selectedItems(), QList<QListWidgetItem*>{f->List()->item(2)});
        QCOMPARE(f->Checks(), QStringLiteral("E---I-"));
    }

    // The list takes the keyboard focus and makes its first row current,
    // yet nothing is selected: a click on an option edits no field.
    void withoutSelectionNoFieldChanges_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("Export") << IDC_CHK_EXPORT;
        QTest::newRow("X Coord") << IDC_CHK_X;
        QTest::newRow("Y Coord") << IDC_CHK_Y;
        QTest::newRow("String") << IDC_RAD_STRING;
        QTest::newRow("Integer") << IDC_RAD_INTEGER;
        QTest::newRow("Float") << IDC_RAD_FLOAT;
    }
    void withoutSelectionNoFieldChanges() {
        QFETCH(int, id);
        f->Item(IDC_EDIT_TXT)->setFocus(Qt::TabFocusReason);
        f->Press(Qt::Key_Tab);
        f->Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->List());
        QCOMPARE(f->List()->currentRow(), 0);
        QVERIFY(f->List()->selectedItems().isEmpty());
        f->Click(id);
        f->Click(IDC_CHK_X);
        QCOMPARE(Describe(f->dialog->Fields()), (QStringList{"E-- S", "E-- S", "E-- S", "E-- S"}));
    }

    // A new table replaces the fields and empties the list; the controls
    // keep showing the old field until a field is selected.
    void newTableKeepsTheOldLookUntilSelected() {
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        f->Load(f->Write("second.txt", "A\tB\n"));
        QCOMPARE(f->Rows(), (QStringList{"A", "B"}));
        QVERIFY(f->List()->selectedItems().isEmpty());
        QCOMPARE(f->Checks(), QStringLiteral("EX---F"));
        f->Click(IDC_CHK_Y);
        QCOMPARE(Describe(f->dialog->Fields()), (QStringList{"E-- S", "E-- S"}));
        f->ClickRow(1);
        QCOMPARE(f->Checks(), QStringLiteral("E--S--"));
    }

private:
    std::unique_ptr<DialogFixture> f;
};

QTEST_MAIN(OptionEditorTest)
#include "OptionEditorTest.moc"
