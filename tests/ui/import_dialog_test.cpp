// The import settings dialog, driven in the main window as a user does: Excel导入, a file, the
// dialog's boxes, Enter; then the grid. Lists with a header row, a workbook whose list is on the
// sheet that does not open first, a ';' wiring list marked at both ends, a web system's ".xls".
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <functional>

#include "../files/sheet_fixtures.h"
#include "import/import_session.h"
#include "ui/aids/ImportDialog.h"
#include "ui/build_dir.h"
#include "ui/editor/QtPrompts.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

using editor::COL_REPEAT;
using editor::COL_TEXT;
using editor::COL_TEXT2;
using importing::ImportMode;
using testing::Pick;
using testing::Type;

// The editor's prompts with the real import dialog: `script` plays the user's part on it.
class DialogPrompts : public editor::testing::FakePrompts {
  public:
    bool ConfigureImport(importing::ImportSession& session) override {
        ImportDialog dlg(session, nullptr, importing::PresetStore(store_path));
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        ++dialogs;
        if (script) {
            script(dlg);
        }
        if (!shot_name.isEmpty()) {
            // For a person to look at.
            dlg.grab().save(testing::build_path(shot_name));
        }
        return dlg.result() == QDialog::Accepted;
    }

    std::function<void(ImportDialog&)> script;
    std::string store_path;  // the saved presets, never the user's own
    QString shot_name;       // saved for a person to look at
    int dialogs = 0;
};

struct ImportWindow {
    DialogPrompts prompts;
    printing::SimPrinter printer;
    editor::testing::FakeClock clock;
    std::unique_ptr<MainWindow> dlg;

    ImportWindow() {
        dlg = std::make_unique<MainWindow>(printer, &prompts, &clock);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        (void)QTest::qWaitForWindowActive(dlg.get());
    }
    editor::Editor& editor() const { return dlg->editor(); }
    QString Cell(int row, int column) const {
        return QString::fromStdString(text::gbk_to_utf8(editor().grid().GetItemText(row, column)));
    }
    // Rows as "line1/line2/repeat".
    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < editor().grid().GetItemCount(); ++r) {
            rows << Cell(r, COL_TEXT) + "/" + Cell(r, COL_TEXT2) + "/" + Cell(r, COL_REPEAT);
        }
        return rows;
    }
    void Import(const QString& path) {
        prompts.files.push_back(path.toStdString());
        for (QAction* a : dlg->toolbar()->actions()) {
            if (a->text() == QStringLiteral("Excel导入")) {
                QTest::mouseClick(dlg->toolbar()->widgetForAction(a), Qt::LeftButton);
                return;
            }
        }
        QFAIL("no Excel导入 button");
    }
    void TypeRows(const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                editor().AddRow();
            }
            editor().CommitCell(i, COL_TEXT, text::gbk(texts[i].toStdString()), false);
        }
    }
};

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

void SetTemplate(ImportDialog& dlg, int end, int line, const QString& text) {
    QLineEdit* edit = dlg.templateBox(end, line)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
    QCOMPARE(dlg.templateBox(end, line)->currentText(), text);
}

void SetFirstRow(ImportDialog& dlg, int row) {
    QSpinBox* box = dlg.firstRowBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(row));
    QCOMPARE(box->value(), row);
}

class ImportDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        w = std::make_unique<ImportWindow>();
        QVERIFY(dir.isValid());
        w->prompts.store_path = dir.filePath(QStringLiteral("import.ini")).toStdString();
    }
    void cleanup() { w.reset(); }

    // Enter with nothing changed imports as the import always did: A, B, C from row 1.
    void enterAloneKeepsTheClassicImport() {
        const QString path = Write(dir, "plain.csv", "W1,X1:1,2\r\nW2,,\r\n");
        w->prompts.script = [](ImportDialog& dlg) {
            QVERIFY(dlg.stopAtBlank() != nullptr);
            QVERIFY(dlg.modeButton(ImportMode::Replace)->isChecked());
            QVERIFY(dlg.skipBlank()->isChecked());
            QTest::keyClick(dlg.firstRowBox(), Qt::Key_Return);
        };
        w->Import(path);
        QCOMPARE(w->prompts.dialogs, 1);
        QCOMPARE(w->Rows(), QStringList({"W1/X1:1/2", "W2//1"}));
    }

    // A list under a title and a header row: the first row read is 3, and the header's words
    // never become markers.
    void headerRowListFromRowThree() {
        const QString path = Write(dir, "wires.csv",
                                   "控制柜1 接线表,,\r\n线号,起点,终点\r\nW001,-X1:1,-K1:A1\r\n"
                                   "W002,-X1:2,-K1:A2\r\n");
        w->prompts.shot_name = QStringLiteral("import-dialog-header.png");
        w->prompts.script = [](ImportDialog& dlg) {
            QCOMPARE(dlg.sheetView()->model()->rowCount(), 4);
            QCOMPARE(dlg.sheetView()->model()->headerData(1, Qt::Horizontal).toString(),
                     QStringLiteral("B"));
            QCOMPARE(dlg.totalsLabel()->text(), QStringLiteral("导入4段"));
            SetFirstRow(dlg, 3);
            SetTemplate(dlg, 0, 2, QStringLiteral("1"));
            QCOMPARE(dlg.totalsLabel()->text(), QStringLiteral("导入2段"));
            QTest::keyClick(dlg.firstRowBox(), Qt::Key_Return);
        };
        w->Import(path);
        QCOMPARE(w->Rows(), QStringList({"W001/-X1:1/1", "W002/-X1:2/1"}));
        QCOMPARE(QString::fromStdString(text::gbk_to_utf8(w->editor().UndoName())),
                 QStringLiteral("Excel导入"));
    }

    // Markers that would print clipped are imported but shown in red as 超出段长, and counted.
    void markersWiderThanTheirSegmentAreRed() {
        const QString path = Write(dir, "clipped.csv",
                                   "L1-101,,\r\n0002,-K16:13,\r\nABCDEFGHIJKLM,,\r\n"
                                   "N-PE,,2\r\n\xe0\xb8\x81,,\r\n");
        w->prompts.shot_name = QStringLiteral("import-dialog-clipped.png");
        QStringList results;
        QList<bool> red;
        w->prompts.script = [&](ImportDialog& dlg) {
            QAbstractItemModel* m = dlg.resultView()->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                results << m->index(r, m->columnCount() - 1).data().toString();
                const QVariant brush = m->index(r, 0).data(Qt::ForegroundRole);
                red << (brush.isValid() && brush.value<QBrush>().color().red() > 150 &&
                        brush.value<QBrush>().color().green() < 80);
            }
            QCOMPARE(dlg.totalsLabel()->text(),
                     QStringLiteral("导入4段（其中超出段长2段），含无法打印的字符1段"));
            QTest::keyClick(dlg.firstRowBox(), Qt::Key_Return);
        };
        w->Import(path);
        QCOMPARE(results,
                 QStringList({"导入", "超出段长", "超出段长", "导入", "含无法打印的字符"}));
        QCOMPARE(red, QList<bool>({false, true, true, false, true}));
        QCOMPARE(w->Rows(),
                 QStringList({"L1-101//1", "0002/-K16:13/1", "ABCDEFGHIJKLM//1", "N-PE//2"}));
    }

    // The list is on the first of two sheets while the second opens first; written over the
    // grid's first rows, the rows below stay, as the dialog says.
    void twoSheetWorkbookOverTheFirstRows() {
        using files::testing::xlsx_file;
        const std::string ns = "http://schemas.openxmlformats.org/";
        auto sheet = [&](const std::string& rows) {
            return "<worksheet xmlns=\"" + ns + "spreadsheetml/2006/main\"><sheetData>" + rows +
                   "</sheetData></worksheet>";
        };
        auto row = [](int r, const char* a, const char* b) {
            const std::string n = std::to_string(r);
            return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + a +
                   "</t></is></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + b +
                   "</t></is></c></row>";
        };
        const std::vector<std::uint8_t> book = xlsx_file(
            "",
            {{"xl/workbook.xml",
              "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                  "officeDocument/2006/relationships\"><bookViews><workbookView activeTab=\"1\"/>"
                  "</bookViews><sheets><sheet name=\"1号柜 stats by transaction\" sheetId=\"1\" "
                  "r:id=\"rId1\"/>"
                  "<sheet name=\"2号柜\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"" + ns +
                  "package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" +
                  ns +
                  "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" +
                  ns +
                  "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                  "</Relationships>"},
             {"xl/worksheets/sheet1.xml", sheet(row(1, "A101", "1") + row(2, "A102", "2"))},
             {"xl/worksheets/sheet2.xml", sheet(row(1, "B201", "x"))}});
        const QString path = Write(
            dir, "cabinets.xlsx",
            QByteArray(reinterpret_cast<const char*>(book.data()), static_cast<int>(book.size())));
        w->TypeRows({"old1", "old2", "old3", "old4"});
        w->prompts.script = [](ImportDialog& dlg) {
            QCOMPARE(dlg.sheetBox()->count(), 2);
            QCOMPARE(dlg.sheetBox()->currentText(), QStringLiteral("2号柜"));
            // The box is as wide as its longest name.
            const QString longest = QStringLiteral("1号柜 stats by transaction");
            QCOMPARE(dlg.sheetBox()->itemText(0), longest);
            QVERIFY(dlg.sheetBox()->width() >
                    dlg.sheetBox()->fontMetrics().horizontalAdvance(longest) + 20);
            QVERIFY(dlg.modeButton(ImportMode::Overwrite)->isChecked());
            Pick(dlg.sheetBox(), 0);
            SetTemplate(dlg, 0, 1, QString());
            SetTemplate(dlg, 0, 2, QStringLiteral("{B}"));
            QCOMPARE(dlg.summaryLabel()->text(), QStringLiteral("覆盖第1-2行，保留其后2行"));
            QTest::keyClick(dlg.sheetBox(), Qt::Key_Return);
        };
        w->Import(path);
        QCOMPARE(w->Rows(), QStringList({"A101//1", "A102//2", "old3//1", "old4//1"}));
    }

    // A ';' export with a header: every wire marked at both ends, each end's marker with its own
    // terminal first and the far end under it.
    void semicolonWiringListAtBothEnds() {
        const QString path =
            Write(dir, "wiring.csv",
                  "Page;Composant 1;Borne 1;Composant 2;Borne 2\n1;-K1;A1;-X1;3\n1;-K2;13;-X1;4\n");
        w->prompts.shot_name = QStringLiteral("import-dialog-both-ends.png");
        w->prompts.script = [](ImportDialog& dlg) {
            QVERIFY(dlg.delimiterBox()->isVisible());
            QCOMPARE(dlg.delimiterBox()->itemText(0), QStringLiteral("自动（分号）"));
            SetFirstRow(dlg, 2);
            SetTemplate(dlg, 0, 0, QStringLiteral("{B}:{C}"));
            SetTemplate(dlg, 0, 1, QStringLiteral("{D}:{E}"));
            SetTemplate(dlg, 0, 2, QStringLiteral("1"));
            dlg.bothEndsBox()->setFocus();
            QTest::keyClick(dlg.bothEndsBox(), Qt::Key_Space);
            QVERIFY(dlg.templateBox(1, 0)->isEnabled());
            SetTemplate(dlg, 1, 0, QStringLiteral("{D}:{E}"));
            SetTemplate(dlg, 1, 1, QStringLiteral("{B}:{C}"));
            QCOMPARE(dlg.resultView()->model()->rowCount(), 4);
            QCOMPARE(dlg.totalsLabel()->text(), QStringLiteral("导入4段"));
            QTest::keyClick(dlg.templateBox(1, 1)->lineEdit(), Qt::Key_Return);
        };
        w->Import(path);
        QCOMPARE(w->Rows(), QStringList({"-K1:A1/-X1:3/1", "-X1:3/-K1:A1/1", "-K2:13/-X1:4/1",
                                         "-X1:4/-K2:13/1"}));
    }

    // What a web system saves as ".xls" is a page with a table: its header row is skipped and
    // "007" keeps its zeros.
    void webSystemHtmlXls() {
        const QByteArray page = QByteArray(
                                    "<html><head><meta http-equiv=\"Content-Type\" "
                                    "content=\"text/html; charset=gb2312\"></head><body>"
                                    "<table border=1><tr><th>") +
                                text::gbk("线号").c_str() + "</th><th>" +
                                text::gbk("规格").c_str() +
                                "</th></tr><tr><td>007</td><td>BV&nbsp;1.5</td></tr>"
                                "<tr><td>008</td><td>BVR 2.5</td></tr></table></body></html>";
        const QString path = Write(dir, "export.xls", page);
        w->prompts.script = [](ImportDialog& dlg) {
            QVERIFY(!dlg.delimiterBox()->isVisible());
            QCOMPARE(dlg.sheetBox()->currentText(), QStringLiteral("表1"));
            SetFirstRow(dlg, 2);
            SetTemplate(dlg, 0, 1, QString());
            QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        };
        w->Import(path);
        QCOMPARE(w->Rows(), QStringList({"007//1", "008//1"}));
    }

    // 取消 leaves the job and the undo history as they were; a template that is not well formed
    // says where and cannot be taken.
    void cancelAndMalformedTemplate() {
        w->TypeRows({"keep"});
        const QString path = Write(dir, "list.csv", "W1,X1\r\n");
        w->prompts.script = [](ImportDialog& dlg) {
            SetTemplate(dlg, 0, 0, QStringLiteral("{B:{C}"));
            QVERIFY(dlg.errorLabel()->isVisible());
            QVERIFY(!dlg.errorLabel()->text().isEmpty());
            QVERIFY(!dlg.okButton()->isEnabled());
            QTest::mouseClick(dlg.buttons()->buttons().last(), Qt::LeftButton);
        };
        const std::string undo_before = w->editor().UndoName();
        w->Import(path);
        QCOMPARE(w->Rows(), QStringList({"keep//1"}));
        QCOMPARE(w->editor().UndoName(), undo_before);
    }

    // A QElectroTech project opens on its wire ends with the project's defaults; the count preset
    // merges the numbers; a preset saved in one dialog is there in the next.
    void qelectrotechProjectAndPresets() {
        const char* root = std::getenv("QVPRT_SAMPLES");
        const QString path =
            QString::fromUtf8(root != nullptr && *root != '\0' ? root : "../shared/samples") +
            QStringLiteral("/ecad/qet-qelectrotech-habitat-unifilaire-v080.qet");
        if (!QFile::exists(path)) {
            QSKIP("the QElectroTech samples are not on this machine");
        }
        w->prompts.shot_name = QStringLiteral("import-dialog-qet.png");
        w->prompts.script = [](ImportDialog& dlg) {
            QCOMPARE(dlg.sheetBox()->count(), 2);
            QCOMPARE(dlg.sheetBox()->currentText(), QStringLiteral("线端"));
            QCOMPARE(dlg.firstRowBox()->value(), 2);
            QCOMPARE(dlg.templateBox(0, 0)->currentText(), QStringLiteral("{A}"));
            QCOMPARE(dlg.templateBox(0, 1)->currentText(), QStringLiteral("{C}"));
            QCOMPARE(dlg.templateBox(0, 0)->itemText(1), QStringLiteral("{A} 线号"));
            // Many two-line ends do not fit a new row's 20 mm: the totals say how many print
            // clipped, which the import's own tests check.
            QVERIFY(dlg.totalsLabel()->text().startsWith(QStringLiteral("导入64段（其中超出段长")));
            // Picking a column by its title writes its name alone.
            dlg.templateBox(0, 1)->setCurrentIndex(2);
            emit dlg.templateBox(0, 1)->activated(2);
            QCOMPARE(dlg.templateBox(0, 1)->currentText(), QStringLiteral("{B}"));
            const int counted = dlg.presetBox()->findText(QStringLiteral("QElectroTech 线号计数"));
            QVERIFY(counted >= 0);
            dlg.presetBox()->setCurrentIndex(counted);
            emit dlg.presetBox()->activated(counted);
            QVERIFY(dlg.mergeBox()->isChecked());
            QVERIFY(dlg.sortBox()->isChecked());
            QCOMPARE(dlg.totalsLabel()->text(), QStringLiteral("导入5段"));
            QVERIFY(dlg.SavePreset(QStringLiteral("每个线号一段")));
            QVERIFY(!dlg.SavePreset(QStringLiteral("A列线号")));
            dlg.RestoreDefaults();
            QVERIFY(!dlg.mergeBox()->isChecked());
            QCOMPARE(dlg.templateBox(0, 1)->currentText(), QStringLiteral("{C}"));
            const int saved = dlg.presetBox()->findText(QStringLiteral("每个线号一段"));
            QVERIFY(saved >= 0);
            dlg.presetBox()->setCurrentIndex(saved);
            emit dlg.presetBox()->activated(saved);
            QVERIFY(dlg.mergeBox()->isChecked());
            QTest::keyClick(dlg.firstRowBox(), Qt::Key_Return);
        };
        w->Import(path);
        // 1,5mm² ×14 first; the ² prints as the 上标 mark and 2.
        QCOMPARE(w->Rows().size(), 5);
        QCOMPARE(w->Rows().first(), QString::fromUtf16(u"1,5mm\uE0512//14"));
        // The next dialog, as after a restart, lists the saved preset.
        w->prompts.script = [](ImportDialog& dlg) {
            QVERIFY(dlg.presetBox()->findText(QStringLiteral("每个线号一段")) >= 0);
            QTest::mouseClick(dlg.buttons()->buttons().last(), Qt::LeftButton);
        };
        w->Import(path);
    }

    // The window's own prompts keep the settings last used for each kind of file in the user's
    // configuration: a text list after a restart starts from them, a workbook does not.
    void lastUsedSettingsComeBackForTheirKind() {
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::string csv = Write(dir, "a.csv", "h\r\nw1\r\n").toStdString();
        const std::string xlsx =
            Write(dir, "a.xlsx",
                  [] {
                      const auto b = files::testing::xlsx_file(
                          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W1</t></is></c>"
                          "</row>");
                      return QByteArray(reinterpret_cast<const char*>(b.data()),
                                        static_cast<int>(b.size()));
                  }())
                .toStdString();
        auto session = [](const std::string& path) {
            QFile f(QString::fromStdString(path));
            (void)f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            importing::GridShape grid;
            grid.max_rows = 1000;
            return std::make_unique<importing::ImportSession>(
                path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                importing::ImportOptions{}, grid);
        };
        auto answer = [](int first_row) {
            QTimer::singleShot(0, [first_row] {
                auto* dlg = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
                QVERIFY(dlg != nullptr);
                if (first_row > 0) {
                    dlg->firstRowBox()->setValue(first_row);
                }
                dlg->accept();
            });
        };
        {
            QtPrompts first_run(w->dlg.get());
            auto s = session(csv);
            answer(2);
            QVERIFY(first_run.ConfigureImport(*s));
        }
        QtPrompts second_run(w->dlg.get());
        auto text = session(csv);
        answer(0);
        QVERIFY(second_run.ConfigureImport(*text));
        QCOMPARE(text->options().first_row, 2);
        auto book = session(xlsx);
        answer(0);
        QVERIFY(second_run.ConfigureImport(*book));
        QCOMPARE(book->options().first_row, 1);
        qputenv("XDG_CONFIG_HOME", config);
    }

  private:
    std::unique_ptr<ImportWindow> w;
    QTemporaryDir dir;
};

}  // namespace
}  // namespace qvprt::ui

QTEST_MAIN(qvprt::ui::ImportDialogTest)
#include "import_dialog_test.moc"
