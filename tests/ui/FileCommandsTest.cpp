// The two file choosers and the OK command: what reaches the boxes, the list
// and the engine, the messages in their order, and when the dialog ends.
#include <cstddef>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include "DialogDriver.h"
#include "ShapeSet.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::Describe;
using varnoke::test::DialogFixture;

namespace {

const QString kTxtFilter = QStringLiteral("TXT Files (*.txt);;All Files (*.*)");
const QString kShpFilter = QStringLiteral("SHP Files (*.shp);;All Files (*.*)");
const QByteArray kTable = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\n"
                          "Old Mill\t3.5\t51.25\t12.5\t3\n"
                          "Quarry\t2.75\t50.5\t40.25\t12\n";

// The set named after `base`, read back through the library.
test::ShapeSet ReadShapeSet(const QString& base) {
    return test::ReadShapeSet(QFile::encodeName(base).toStdString());
}

// Each column as "NAME:TYPEwidth.decimals", with the type as the table stores it.
QStringList Columns(const test::ShapeSet& set) {
    QStringList columns;
    for (const test::Column& column : set.columns) {
        columns << QStringLiteral("%1:%2%3.%4")
                       .arg(QString::fromStdString(column.name))
                       .arg(QChar::fromLatin1(column.nativeType))
                       .arg(column.width)
                       .arg(column.decimals);
    }
    return columns;
}

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        f = std::make_unique<DialogFixture>();
        QVERIFY(f->ok);
    }
    void cleanup() { f.reset(); }

    void txtChooserLoadsTheHeader() {
        const QString table = f->Write("wells.txt", kTable);
        f->Load(table);
        QCOMPARE(f->user.events, QStringList{"open " + kTxtFilter});
        QCOMPARE(f->user.requests.front().parent, f->dialog.get());
        QCOMPARE(f->Text(IDC_EDIT_TXT), table);
        QCOMPARE(f->Rows(), (QStringList{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
        QVERIFY(f->List()->selectedItems().isEmpty());
    }

    void shpChooserFillsItsBoxOnly() {
        const QString output = f->Path("out.shp");
        f->ChooseOutput(output);
        QCOMPARE(f->user.events, QStringList{"save " + kShpFilter});
        QCOMPARE(f->Text(IDC_EDIT_SHP), output);
        QCOMPARE(QDir(f->Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{});
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<int>("chooser");
        QTest::newRow("TXT File") << IDC_BTN_TXT;
        QTest::newRow("SHP File") << IDC_BTN_SHP;
    }
    void cancelChangesNothing() {
        QFETCH(int, chooser);
        const QString table = f->Write("wells.txt", kTable);
        f->Load(table);
        f->ChooseOutput(f->Path("out.shp"));
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        const FieldList before = f->dialog->Fields();
        f->user.SetNextFileName(QString());
        f->Click(chooser);
        QCOMPARE(f->Text(IDC_EDIT_TXT), table);
        QCOMPARE(f->Text(IDC_EDIT_SHP), f->Path("out.shp"));
        QCOMPARE(f->Rows(), (QStringList{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
        QVERIFY(f->dialog->Fields() == before);
        QCOMPARE(f->user.messages, QStringList{});
    }

    // The box shows the new path; the list and the fields stay as they were.
    void missingTableKeepsTheFields() {
        f->Load(f->Write("wells.txt", kTable));
        const QString missing = f->Path("missing.txt");
        f->Load(missing);
        QCOMPARE(f->user.events, (QStringList{"open " + kTxtFilter, "open " + kTxtFilter,
                                              "message TXT File is not found."}));
        QCOMPARE(f->user.messageParents, QList<QWidget*>{f->dialog.get()});
        QCOMPARE(f->Text(IDC_EDIT_TXT), missing);
        QCOMPARE(f->Rows(), (QStringList{"NAME", "EAST", "NORTH", "DEPTH", "COUNT"}));
        QCOMPARE(int(f->dialog->Fields().size()), 5);
    }

    // The list decodes the names as UTF-8; the fields keep their bytes.
    void namesShowAsUtf8() {
        f->Load(f->Write("names.txt", "\xec\x84\x9c\xec\x9a\xb8\t\xff\xfeX\tM\xc3\xbchle\n"));
        QCOMPARE(f->Rows(), (QStringList{QStringLiteral("서울"), QStringLiteral("\uFFFD\uFFFDX"),
                                         QStringLiteral("Mühle")}));
        const FieldList& fields = f->dialog->Fields();
        QCOMPARE(fields[1].name, std::string("\xff\xfeX"));
        QCOMPARE(fields[0].name, std::string("\xec\x84\x9c\xec\x9a\xb8"));
    }

    // A table in a legacy code page shows its names in that page's
    // characters; the fields keep the table's bytes.
    void namesShowDecodedFromTheTablesCodePage() {
        f->Load(f->Write("cp949.txt", "\xbc\xad\xbf\xef\tEAST\r\n"
                                      "\xbc\xad\xbf\xef\xbf\xaa\t126.9\r\n"
                                      "\xba\xce\xbb\xea\xbf\xaa\t129.0\r\n"
                                      "\xb4\xeb\xb1\xb8\xbf\xaa\t128.6\r\n"
                                      "\xb4\xeb\xc0\xfc\xbf\xaa\t127.4\r\n"
                                      "\xb1\xa4\xc1\xd6\xbf\xaa\t126.8\r\n"));
        QCOMPARE(f->Rows(), (QStringList{QStringLiteral("서울"), QStringLiteral("EAST")}));
        QCOMPARE(f->dialog->Fields()[0].name, std::string("\xbc\xad\xbf\xef"));
    }

    void ok_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("emptyTxtBox");
        QTest::addColumn<bool>("emptyShpBox");
        QTest::addColumn<bool>("outputExists");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("cursors");
        QTest::addColumn<bool>("ends");
        const QStringList busy{"busy"};
        const QStringList normal{"normal"};
        QTest::newRow("nothing loaded, both boxes empty")
            << false << kTable << true << true << false
            << QStringList{"At least one field have to be specified for exporting."} << busy
            << false;
        QTest::newRow("fields loaded, TXT box empty")
            << true << kTable << true << false << false << QStringList{"TXT file is not found."}
            << busy << false;
        QTest::newRow("output exists")
            << true << kTable << false << false << true << QStringList{"Shp file is already exist."}
            << busy << false;
        QTest::newRow("full run") << true << kTable << false << false << false
                                  << QStringList{"Complete"} << normal << true;
        QTest::newRow("line with a value missing")
            << true << QByteArray("A\tB\tC\n1\t2\t3\n4\t5\n6\t7\t8\n") << false << false << false
            << QStringList{"Conversion stopped at line 3. See the LOG file."} << normal << false;
        QTest::newRow("line with a value too many")
            << true << QByteArray("A\tB\n1\t2\n3\t4\n5\t6\t7\n") << false << false << false
            << QStringList{"Conversion stopped at line 4. See the LOG file."} << normal << false;
    }
    void ok() {
        QFETCH(bool, load);
        QFETCH(QByteArray, table);
        QFETCH(bool, emptyTxtBox);
        QFETCH(bool, emptyShpBox);
        QFETCH(bool, outputExists);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, cursors);
        QFETCH(bool, ends);
        const QString output = f->Path("out.shp");
        if (load) {
            f->Load(f->Write("table.txt", table));
        }
        if (!emptyShpBox) {
            f->ChooseOutput(output);
        }
        if (emptyTxtBox) {
            f->Type(IDC_EDIT_TXT, QString());
        }
        if (outputExists) {
            f->Write("out.shp", "");
        }
        const QString txtBox = f->Text(IDC_EDIT_TXT);
        const FieldList fields = f->dialog->Fields();
        f->user.messages.clear();
        f->Click(win::kIdOk);
        QCOMPARE(f->user.messages, messages);
        QCOMPARE(f->user.cursors, cursors);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(f->dialog->isVisible(), !ends);
        if (ends) {
            QCOMPARE(f->dialog->result(), win::kIdOk);
        } else {
            QCOMPARE(f->Text(IDC_EDIT_TXT), txtBox);
            QCOMPARE(f->Text(IDC_EDIT_SHP), emptyShpBox ? QString() : output);
            QVERIFY(f->dialog->Fields() == fields);
        }
    }

    // The run gets the options set in the dialog.
    void runUsesTheFieldOptions() {
        f->Load(f->Write("wells.txt", kTable));
        f->ChooseOutput(f->Path("wells.shp"));
        f->ClickRow(0);
        f->Click(IDC_CHK_EXPORT);
        f->ClickRow(1);
        f->Click(IDC_CHK_X);
        f->ClickRow(2);
        f->Click(IDC_CHK_Y);
        f->ClickRow(3);
        f->Click(IDC_RAD_FLOAT);
        f->ClickRow(4);
        f->Click(IDC_RAD_INTEGER);
        f->Click(win::kIdOk);
        QCOMPARE(f->user.messages, QStringList{"Complete"});
        const test::ShapeSet set = ReadShapeSet(f->Path("wells"));
        QVERIFY(set.opened);
        QCOMPARE(set.shapes, 2);
        QCOMPARE(set.points.size(), std::size_t(2));
        QCOMPARE(set.points[0].x, 3.5);
        QCOMPARE(set.points[0].y, 51.25);
        QCOMPARE(Columns(set), (QStringList{"DEPTH:N18.8", "COUNT:N18.0"}));
    }

    // After a refusal the user corrects the path and presses OK again.
    void okAgainAfterARefusal() {
        f->Load(f->Write("wells.txt", kTable));
        f->Write("taken.shp", "");
        f->ChooseOutput(f->Path("taken.shp"));
        f->Click(win::kIdOk);
        QCOMPARE(f->user.messages, QStringList{"Shp file is already exist."});
        QVERIFY(f->dialog->isVisible());
        f->Type(IDC_EDIT_SHP, f->Path("free.shp"));
        f->Press(Qt::Key_Return);
        QCOMPARE(f->user.messages, (QStringList{"Shp file is already exist.", "Complete"}));
        QCOMPARE(f->dialog->result(), win::kIdOk);
        QCOMPARE(ReadShapeSet(f->Path("free")).shapes, 2);
    }

    // Typed paths are used as typed, as the file system's bytes; the fields
    // are those of the table loaded last.
    void typedPathsAreUsedAsTyped() {
        f->Load(f->Write("first.txt", kTable));
        const QString other =
            f->Write("두번째.txt", "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\na\t1\t2\t3\t4\n");
        QVERIFY(QDir(f->Folder()).mkdir(QStringLiteral("측점 자료")));
        const QString output = f->Path(QStringLiteral("측점 자료/출력.shp"));
        f->Type(IDC_EDIT_TXT, other);
        f->Type(IDC_EDIT_SHP, output);
        QCOMPARE(f->Text(IDC_EDIT_SHP), output);
        f->Click(win::kIdOk);
        QCOMPARE(f->user.messages, QStringList{"Complete"});
        QVERIFY(QFileInfo::exists(f->Path(QStringLiteral("측점 자료/출력.dbf"))));
        QVERIFY(QFileInfo::exists(f->Path(QStringLiteral("측점 자료/출력.LOG"))));
        QCOMPARE(ReadShapeSet(f->Path(QStringLiteral("측점 자료/출력"))).shapes, 1);
    }

private:
    std::unique_ptr<DialogFixture> f;
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
