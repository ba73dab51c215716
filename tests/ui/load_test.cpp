// The window under load: a job of 1000 rows typed through the cell editors, given its attributes,
// saved, opened again, previewed, printed and cut in half, as a user would. Run under the
// sanitizers by the asan preset; the time each stage took is printed.
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "compat/qt.h"
#include "ui/grid/CellEditor.h"
#include "ui/preview/PreviewStrip.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

using namespace editor;

// Even, so ticking every other row later leaves exactly kRows / 2 rows; it also sets the expected
// printed size of 10 + 1000 × 59 = 59010 bytes.
constexpr int kRows = 1000;

// Four bytes a row: 1000 records of 59 bytes fit one job (10 + 59000 bytes).
QString RowText(int row) {
    // Zero-pads the row to three decimal digits after a W: row 7 gives "W007" and row 999 gives
    // "W999", so every row from 0 to 999 is four characters.
    return QStringLiteral("W%1").arg(row, 3, 10, QLatin1Char('0'));
}

std::string RecordText(const model::SegmentNode& n) {
    // Takes exactly text_length characters from the record's text buffer instead of reading it up
    // to a terminator.
    return std::string(n.text.data(), n.text_length);
}

class LoadTest : public QObject {
    Q_OBJECT

    QElapsedTimer stage_;
    // restart() returns the time since the previous stage and starts a new count, so each printed
    // figure covers only its own stage.
    void Stage(const char* name) {
        qInfo("%-40s %6lld ms", name, static_cast<long long>(stage_.restart()));
    }

  private slots:
    void aThousandRowJobFromTheKeyboardToThePrinter() {
        QTemporaryDir dir;
        const QString saved = dir.filePath("load.qvk");
        testing::Window w;
        SegmentGridView* grid = w.grid();
        // Started after the window is built, so the first stage does not include window setup.
        stage_.start();

        // Typed: text, Enter, and the editor opens on the next row (a new one at the end).
        w.ClickCell(0, COL_TEXT);
        for (int r = 0; r < kRows; ++r) {
            CellEditor* e = w.Editor();
            QVERIFY2(e != nullptr, qPrintable(QString("no editor on row %1").arg(r)));
            // Each Enter must have moved the editor down by exactly one row.
            QCOMPARE(e->row(), r);
            QTest::keyClicks(e, RowText(r));
            // No Enter after the last row, so no row 1000 is created and the count stays at kRows.
            if (r + 1 < kRows) {
                QTest::keyClick(e, Qt::Key_Return);
            }
        }
        // Scrolling back to the top commits the last row's editor.
        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(w.editor().grid().GetItemCount(), kRows);
        // Typing must not raise any message.
        QVERIFY(w.prompts.messages.empty());
        int r = 0;
        // Walks the record list from head through next, checking that its order matches the typed
        // order; r ends as the list length.
        for (const model::SegmentNode* n = w.editor().segments().head(); n != nullptr;
             n = n->next) {
            QCOMPARE(QString::fromStdString(RecordText(*n)), RowText(r++));
        }
        QCOMPARE(r, kRows);
        Stage("typed 1000 rows");

        // Attributes for every row: row 0 current, scope "当前段以下".
        w.ClickCell(0, COL_NUMBER);
        QCOMPARE(w.editor().current_row(), 0);
        // Index 3 gives font_size 3 and decoration index 1 gives 'F', as the loop below expects.
        testing::Pick(Box(w, Control::FontSize), 3);
        testing::Pick(Box(w, Control::Decoration), 1);
        auto edit = [&](Control id) {
            return static_cast<QLineEdit*>(w.window->control(static_cast<int>(id)));
        };
        // Selects the field first so the typed value replaces whatever it held.
        edit(Control::LengthEdit)->selectAll();
        QTest::keyClicks(edit(Control::LengthEdit), "25");
        QTest::mouseClick(
            static_cast<QPushButton*>(w.window->control(static_cast<int>(Control::SetLength))),
            Qt::LeftButton);
        edit(Control::RepeatEdit)->selectAll();
        QTest::keyClicks(edit(Control::RepeatEdit), "2");
        QTest::mouseClick(static_cast<QPushButton*>(w.window->control(IDC_SET_REPEAT)),
                          Qt::LeftButton);
        // Neither attribute command may raise a prompt.
        QCOMPARE(w.prompts.Texts(), std::vector<std::string>{});
        for (const model::SegmentNode* n = w.editor().segments().head(); n != nullptr;
             n = n->next) {
            QCOMPARE(int(n->font_size), 3);
            QCOMPARE(n->decoration, 'F');  // 边框
            // The 25 mm typed in is stored in dots.
            QCOMPARE(int(n->length_dots), 25 * model::dots_per_mm);
            QCOMPARE(int(n->repeat), 2);
        }
        Stage("attributes for every row");

        // Queues the file name that the save dialog answers with; encodeName gives the path in the
        // local 8-bit encoding.
        w.prompts.files.push_back(QFile::encodeName(saved).toStdString());
        w.window->command(ID_FILE_SAVE)->trigger();
        QVERIFY(QFile::exists(saved));
        // Queued answers are used in order: first the confirmation, then the file to open.
        w.prompts.answers.push_back(true);  // "是否删除当前内容？"
        w.prompts.files.push_back(QFile::encodeName(saved).toStdString());
        w.window->command(ID_FILE_OPEN)->trigger();
        QCOMPARE(w.editor().grid().GetItemCount(), kRows);
        // The reopened job still ends with the last typed text, "W999".
        QCOMPARE(w.Cell(kRows - 1, COL_TEXT), RowText(kRows - 1));
        QVERIFY(w.prompts.messages.empty());
        Stage("saved and opened again");

        w.window->command(ID_PREVIEW)->trigger();
        // Lets the preview window process its show events before its visibility is checked.
        QApplication::processEvents();
        QVERIFY(w.window->previewWindow()->isVisible());
        Stage("previewed");

        w.window->command(ID_PRINT)->trigger();
        QCOMPARE(w.printer.jobs().size(), std::size_t{1});
        QVERIFY(w.prompts.messages.empty());
        const printing::SimPrinter::Bytes& printed = w.printer.jobs()[0];
        // 10 + 1000 × 59 = 59010 bytes.
        QCOMPARE(printed.size(), std::size_t{10 + kRows * 59});
        QProcess cli;
        // Prints the saved file through the command-line tool to a simulated printer that writes
        // into the temporary folder; its first job must match the window's bytes exactly.
        cli.start(QStringLiteral(QVPRT_CLI),
                  {"print", saved, "--printer", "sim:" + dir.filePath("capture")});
        // Allows the tool up to 60 s.
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QFile job(dir.filePath("capture/job-1.bin"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        const QByteArray expected = job.readAll();
        QVERIFY(expected == QByteArray(reinterpret_cast<const char*>(printed.data()),
                                       static_cast<qt_size>(printed.size())));
        Stage("printed, as qvprt-cli prints the file");

        // Every other row ticked, from the first: those go.
        testing::ClickHeader(grid, COL_CHECK);
        QCOMPARE(grid->GetHeaderCheckState(COL_CHECK), kHeaderCheckClear);
        for (int row = 0; row < kRows; row += 2) {
            const QModelIndex check = grid->model()->index(row, COL_CHECK);
            // Scrolls each row into view first, because visualRect is only usable for a row inside
            // the viewport.
            grid->scrollTo(check);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->visualRect(check).center());
            QVERIFY(w.editor().grid().GetCheck(row));
        }
        w.prompts.answers.push_back(true);  // "将全部删除选定行，是否继续？"
        w.window->command(ID_DELETE_ROW)->trigger();
        // Rows 0, 2, …, 998 are removed, leaving 500.
        QCOMPARE(w.editor().grid().GetItemCount(), kRows / 2);
        r = 0;
        for (const model::SegmentNode* n = w.editor().segments().head(); n != nullptr;
             n = n->next) {
            // The r-th survivor was row 2r + 1: r = 0 is "W001" and r = 499 is "W999"; the number
            // column is renumbered from 1.
            QCOMPARE(QString::fromStdString(RecordText(*n)), RowText(2 * r + 1));
            QCOMPARE(w.Cell(r, COL_NUMBER), QString::number(r + 1));
            ++r;
        }
        QCOMPARE(r, kRows / 2);
        QVERIFY(w.prompts.messages.empty());
        // No prompt beyond the queued ones may have been asked.
        QVERIFY(!w.prompts.unexpected);
        Stage("deleted every other row");
    }

  private:
    // Looks up the control by its numeric id and treats it as a combo box.
    static QComboBox* Box(const testing::Window& w, Control id) {
        return static_cast<QComboBox*>(w.window->control(static_cast<int>(id)));
    }
};

}  // namespace
}  // namespace qvprt::ui

// Creates the application and runs every private slot of LoadTest as a test.
QTEST_MAIN(qvprt::ui::LoadTest)
#include "load_test.moc"
