// A print in parts as the user drives it through the status window: 继续打印, 取消打印 and
// 自动继续, each state's window saved as a picture for a person to look at.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

#include "build_dir.h"
#include "editor/editor_access.h"
#include "text/gbk.h"
#include "ui/editor/ProofMenu.h"
#include "ui/preview/StatusWindow.h"
#include "ui/preview/TrueSizeWindow.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

// Each slot builds its own testing::Window, whose simulated printer and fake clock let the tests
// run print timing without real waits.
class PrintPartsTest : public QObject {
    Q_OBJECT

    // 1000 rows "W0001xx..." of 50 bytes: two parts.
    static void FillRows(testing::Window& w) {
        editor::Editor& e = w.editor();
        // Row 0 already exists, so 999 AddRow calls give 1000 rows.
        for (int i = 1; i < 1000; ++i) {
            e.AddRow();
        }
        for (int i = 0; i < 1000; ++i) {
            // Taking substr(1) of 10001 + i gives four zero-padded digits: i = 0 gives "10001",
            // hence "W0001", and i = 999 gives "W1000".
            std::string t = "W" + std::to_string(10001 + i).substr(1);
            // Pads each text with 'x' to exactly 50 bytes.
            t.resize(50, 'x');
            editor::testing::Grid(e).SetCellText(i, editor::COL_TEXT, t);
            editor::testing::Records(e).at(i)->auto_length = 1;  // long enough for its text
        }
        // The printer reads the fake clock, so feeding progresses only when the test advances it.
        w.printer.clock = &w.clock;
        // At this rate a part finishes within one Tick, so the next look finds the printer ready.
        w.printer.behaviour.feed_dots_per_second = 100000;
    }
    static void Save(StatusWindow* s, const char* name) {
        QVERIFY(s->grab().save(testing::build_path(QString::fromLatin1(name))));
    }
    // The print timer's tick, as the window's timer would run it.
    static void Tick(testing::Window& w) {
        // Advances the fake clock and then calls the timer handler directly, so no real time
        // passes.
        w.clock.Advance(10000);
        w.editor().OnPrintTimer();
    }

  private slots:
    void continueCancelAndAutoContinue() {
        testing::Window w;
        FillRows(w);
        StatusWindow* s = w.window->statusWindow();
        // Unchecked, the window stops between parts and waits for 继续打印.
        s->autoContinueBox()->setChecked(false);

        // 1000 rows of 50 bytes are printed in parts: the first part ends at row 585.
        w.window->command(ID_PRINT)->trigger();
        QVERIFY(w.editor().printing_in_parts());
        QVERIFY(s->isVisible());
        QCOMPARE(s->statusText(),
                 QStringLiteral("当前打印到585段！等本次打印完成后，再继续打印！"));
        QCOMPARE(s->partLabel()->text(), QStringLiteral("第1/2部分：第1-585段"));
        QVERIFY(s->partLabel()->isVisible());
        // The bar counts the rows sent so far, 585 of the 1000.
        QCOMPARE(s->progressBar()->value(), 585);
        QCOMPARE(s->progressBar()->maximum(), 1000);
        QVERIFY(s->autoContinueBox()->isVisible());
        // The buttons appear only once a timer tick has looked at the printer.
        QVERIFY(!s->continueButton()->isVisible());
        Save(s, "qvprt-print-part1.png");

        // The first look shows the buttons; 继续打印 sends the second part.
        Tick(w);
        QVERIFY(s->continueButton()->isVisible());
        QVERIFY(s->cancelButton()->isVisible());
        Save(s, "qvprt-print-continue.png");
        QTest::mouseClick(s->continueButton(), Qt::LeftButton);
        // This tick sends the second part, making two jobs in total.
        Tick(w);
        QCOMPARE(w.printer.jobs().size(), std::size_t{2});
        QVERIFY(!w.editor().printing_in_parts());
        QVERIFY(!s->isVisible());

        // 取消打印 ends the run at once and says where it stopped.
        w.window->command(ID_PRINT)->trigger();
        // One tick brings up the buttons before 取消打印 is clicked.
        Tick(w);
        QTest::mouseClick(s->cancelButton(), Qt::LeftButton);
        QVERIFY(!w.editor().printing_in_parts());
        QVERIFY(!s->isVisible());
        QCOMPARE(w.prompts.Texts().back(),
                 std::string("已取消打印。打印机已收到至第585段，下次打印可从第586段继续。"));

        // 自动继续: only 取消打印 is offered, and the next part goes when the printer is ready.
        s->autoContinueBox()->setChecked(true);
        // Answering No to the resume question below starts the run from row 1 again instead of row
        // 586.
        w.prompts.three_way = {editor::Answer::No};
        // At one dot per second the first part is still feeding at the next look, so the second
        // part cannot go yet.
        w.printer.behaviour.feed_dots_per_second = 1;  // still busy at the first look
        w.window->command(ID_PRINT)->trigger();
        QCOMPARE(w.prompts.questions.back().text,
                 std::string("上次打印到第585段，是否从第586段继续？"));
        // A small advance only: the printer stays busy.
        w.clock.Advance(100);
        w.editor().OnPrintTimer();
        // The last run's 取消打印 is not taken for this one's.
        QVERIFY(w.editor().printing_in_parts());
        QVERIFY(s->cancelButton()->isVisible());
        QVERIFY(!s->continueButton()->isVisible());
        Save(s, "qvprt-print-auto.png");
        // A very large advance lets the first part finish; the next timer call sends part 2
        // without any click.
        w.clock.Advance(1000000000);
        w.editor().OnPrintTimer();
        // Two jobs from the first run, one from the cancelled run and two from this one make five.
        QCOMPARE(w.printer.jobs().size(), std::size_t{5});
        QVERIFY(!w.editor().printing_in_parts());
        s->autoContinueBox()->setChecked(false);
    }

    // The arrow on 打印预览 writes the PDFs of the rows as they stand, through the file chooser
    // and the messages the editor uses.
    void previewMenuWritesThePdfs() {
        testing::Window w;
        // qobject_cast gives null if the toolbar widget is not a QToolButton; the next check
        // catches that and a missing menu.
        auto* button = qobject_cast<QToolButton*>(
            w.window->toolbar()->widgetForAction(w.window->command(ID_PREVIEW)));
        QVERIFY(button != nullptr && button->menu() != nullptr);
        const QList<QAction*> actions = button->menu()->actions();
        // The menu holds four actions; index 2 writes the PDFs.
        QCOMPARE(actions.size(), 4);
        const QString dir = testing::build_path(QStringLiteral("proof-menu"));
        // Removing the folder first keeps a list.pdf from an earlier run from passing the
        // existence checks.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        // The path is encoded with the local file-name encoding, because the scripted chooser
        // takes a std::string.
        const std::string list = QFile::encodeName(dir + QStringLiteral("/list.pdf")).toStdString();

        // Nothing to print: told, nothing written.
        w.prompts.files.push_back(list);
        // The grid is still empty, so the action reports that nothing was written.
        actions[2]->trigger();
        QCOMPARE(w.prompts.messages.size(), std::size_t{1});
        QCOMPARE(w.prompts.messages[0].text,
                 std::string("没有选择（或录入）打印内容！未写入PDF。"));
        QVERIFY(!QFile::exists(QFile::decodeName(list.c_str())));

        editor::testing::Grid(w.editor()).SetCellText(0, editor::COL_TEXT, "A1");
        // std::nullopt scripts a cancelled chooser, which brings no file and no new message.
        w.prompts.files.push_back(std::nullopt);  // the chooser cancelled
        actions[2]->trigger();
        QVERIFY(!QFile::exists(QFile::decodeName(list.c_str())));
        w.prompts.files.push_back(list);
        actions[2]->trigger();
        QFile pdf(QFile::decodeName(list.c_str()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));
        // A successful write adds no message, so the count stays at the one from the empty case.
        QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    }

    // 打印核对清单 without its dialog: the answer the dialog would give is scripted, "print to
    // file" as PDF, read back with pdftotext.
    void checkListGoesToThePrinterTheDialogChose() {
        testing::Window w;
        editor::Editor& e = w.editor();
        e.AddRow();
        // Together with the first row, the two AddRow calls give three rows.
        e.AddRow();
        editor::testing::Grid(e).SetCellText(0, editor::COL_TEXT, "A1");
        editor::testing::Grid(e).SetCellText(1, editor::COL_TEXT, text::gbk("电机M1"));
        editor::testing::Grid(e).SetCellText(2, editor::COL_TEXT, "X9");
        // Row 2 is unticked, so X9 must not appear in the printed list.
        e.SetRowCheck(2, false);
        // The job is compiled once and shared by all three cases.
        const layout::CompiledJob job = e.Compile(layout::Form::Edit);
        const QString dir = testing::build_path(QStringLiteral("print-list"));
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));

        struct Case {
            const char* name;
            QString file;
            bool accept;
            bool written;
            std::string message;  // empty for none
        };
        // The three cases are a cancelled dialog, an accepted dialog with a writable path, and an
        // accepted dialog whose folder does not exist, so the printer takes no job.
        const Case cases[] = {
            {"cancelled", dir + QStringLiteral("/a.pdf"), false, false, ""},
            {"printed", dir + QStringLiteral("/b.pdf"), true, true, ""},
            {"printer refuses", dir + QStringLiteral("/missing/c.pdf"), true, false,
             "无法打印核对清单：打印机没有接受此任务。"},
        };
        for (const Case& c : cases) {
            w.prompts.messages.clear();
            // A fresh printer for each case keeps the output file set in one case out of the next.
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            int asked = 0;
            // The lambda stands in for the print dialog: it points the printer at a PDF file and
            // returns whether the dialog was accepted.
            PrintCheckList(
                printer,
                [&](QPrinter& p) {
                    ++asked;
                    p.setOutputFormat(QPrinter::PdfFormat);
                    p.setOutputFileName(c.file);
                    return c.accept;
                },
                w.prompts, job);
            // The dialog is asked exactly once per case, whatever its answer.
            QCOMPARE(asked, 1);
            QVERIFY2(QFile::exists(c.file) == c.written, c.name);
            QCOMPARE(w.prompts.messages.size(), std::size_t{c.message.empty() ? 0u : 1u});
            if (!c.message.empty()) {
                QCOMPARE(w.prompts.messages[0].text, c.message);
            }
            if (!c.written) {
                continue;
            }
            const QString out = dir + QStringLiteral("/text.txt");
            // Needs pdftotext on the PATH; the file names are put in single quotes for the shell,
            // and the exit status must be 0.
            const QByteArray cmd = "pdftotext -enc UTF-8 -layout '" + QFile::encodeName(c.file) +
                                   "' '" + QFile::encodeName(out) + "'";
            QCOMPARE(std::system(cmd.constData()), 0);
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const auto a1 = text.indexOf(QStringLiteral("A1"));
            const auto m1 = text.indexOf(QStringLiteral("电机M1"));
            // A1 must come before 电机M1, so the list keeps row order.
            QVERIFY2(a1 >= 0 && m1 > a1, qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("核对清单")));
            QVERIFY(!text.contains(QStringLiteral("X9")));  // unticked: not printed, not listed
        }

        // Nothing to print: told so, and no dialog comes up.
        e.SetRowCheck(0, false);
        e.SetRowCheck(1, false);
        w.prompts.messages.clear();
        QPrinter printer(QPrinter::HighResolution);
        bool asked = false;
        // The lambda would set asked to true and accept, but with no row ticked it must never be
        // called.
        PrintCheckList(
            printer, [&](QPrinter&) { return asked = true; }, w.prompts,
            e.Compile(layout::Form::Edit));
        QVERIFY(!asked);
        QCOMPARE(w.prompts.messages.size(), std::size_t{1});
        QCOMPARE(w.prompts.messages[0].text, std::string("没有选择（或录入）打印内容！"));
    }

    // 100 % shows a millimetre as a millimetre (corrected by the calibration); the zoom steps,
    // follows Ctrl + wheel and is there again in the next window.
    void trueSizeViewZoomsAndKeepsItsZoom() {
        // Enabled before any window is built, so the stored zoom lives in the test's own settings.
        QStandardPaths::setTestModeEnabled(true);
        testing::Window w;
        editor::testing::Grid(w.editor()).SetCellText(0, editor::COL_TEXT, "A1");
        w.editor().AddRow();
        editor::testing::Grid(w.editor()).SetCellText(1, editor::COL_TEXT, text::gbk("电机M1"));
        const layout::CompiledJob job = w.editor().Compile(layout::Form::Edit);
        // Calibration 1.0 first, so mm below is the uncorrected pixels per millimetre.
        TrueSizeWindow::SetCalibration(1.0);
        {
            TrueSizeWindow view(job);
            view.show();
            view.SetZoom(100);
            const double mm = view.PixelsPerMm();
            QVERIFY(mm > 1.0);
            // The job's two 20 mm segments.
            QCOMPARE(view.strip()->length_dots(), std::int64_t{480});
            QVERIFY(std::abs(view.strip()->scale() * 240 - 20 * mm) < 1e-9);
            TrueSizeWindow::SetCalibration(1.25);
            // SetZoom is called again so that the view picks up the new calibration before it is
            // measured.
            view.SetZoom(100);
            QVERIFY(std::abs(view.PixelsPerMm() - 1.25 * mm) < 1e-9);
            TrueSizeWindow::SetCalibration(1.0);
            for (const int z : {50, 100, 400}) {
                view.SetZoom(z);
                QVERIFY(view.grab().save(
                    testing::build_path(QStringLiteral("qvprt-true-size-%1.png").arg(z))));
            }
            view.SetZoom(100);
            // From 100, ZoomIn gives 150; two ZoomOut steps then give 100 and 75.
            view.ZoomIn();
            QCOMPARE(view.zoom(), 150);
            view.ZoomOut();
            view.ZoomOut();
            QCOMPARE(view.zoom(), 75);
            QWidget* viewport = view.strip()->parentWidget();
            // An upward wheel of 120 with Ctrl held is one zoom step up, from 75 to 100.
            QWheelEvent wheel(QPointF(10, 10), QPointF(viewport->mapToGlobal(QPoint(10, 10))),
                              QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            // The wheel goes to the viewport, the strip's parent, which is where the scroll area
            // gets wheel events.
            QApplication::sendEvent(viewport, &wheel);
            QCOMPARE(view.zoom(), 100);
            QApplication::setActiveWindow(&view);
            // The key press reaches the view only once it is the active window.
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(view.zoom(), 75);
        }
        TrueSizeWindow again(job);
        // The new window starts at the last zoom used, 75.
        QCOMPARE(again.zoom(), 75);
        // Leaves the stored zoom at 100 for later runs.
        again.SetZoom(100);
    }

    // The arrow on 打印 chooses the rows.
    void printMenuOffersTheRanges() {
        testing::Window w;
        auto* button = qobject_cast<QToolButton*>(
            w.window->toolbar()->widgetForAction(w.window->command(ID_PRINT)));
        QVERIFY(button != nullptr);
        QVERIFY(button->menu() != nullptr);
        QStringList texts;
        for (QAction* a : button->menu()->actions()) {
            texts << a->text();
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("打印勾选的行"), QStringLiteral("打印全部行"),
                                     QStringLiteral("打印第…段至第…段...")}));
        editor::testing::Grid(w.editor()).SetCellText(0, editor::COL_TEXT, "A1");
        // Row 0 is unticked, yet 打印全部行 still prints it: one job.
        w.editor().SetRowCheck(0, false);
        button->menu()->actions()[1]->trigger();
        QCOMPARE(w.printer.jobs().size(), std::size_t{1});

        // The range dialog: rows 2-3 of three, row 2 unticked.
        w.editor().AddRow();
        w.editor().AddRow();
        w.editor().SetRowCheck(0, true);
        w.editor().SetRowCheck(1, false);
        editor::testing::Grid(w.editor()).SetCellText(1, editor::COL_TEXT, "B2");
        editor::testing::Grid(w.editor()).SetCellText(2, editor::COL_TEXT, "C3");
        bool shown = false;
        // A zero-delay single shot runs inside the modal dialog's event loop; it acts only if the
        // active modal widget is the dialog named printRange.
        QTimer::singleShot(0, [&shown] {
            QWidget* d = QApplication::activeModalWidget();
            if (d == nullptr || d->objectName() != QLatin1String("printRange")) {
                return;
            }
            shown = true;
            // Sets the range to start at row 2; the last-row box already shows 3, the row count.
            d->findChild<QSpinBox*>(QStringLiteral("first"))->setValue(2);
            QCOMPARE(d->findChild<QSpinBox*>(QStringLiteral("last"))->value(), 3);
            d->grab().save(testing::build_path(QStringLiteral("qvprt-print-range.png")));
            // Accepting the dialog prints the chosen range as the second job.
            static_cast<QDialog*>(d)->accept();
        });
        button->menu()->actions()[2]->trigger();
        QVERIFY(shown);
        QCOMPARE(w.printer.jobs().size(), std::size_t{2});
        QCOMPARE(w.printer.jobs().back().size(), std::size_t{10 + 55 + 2});
    }
};

}  // namespace
}  // namespace qvprt::ui

QTEST_MAIN(qvprt::ui::PrintPartsTest)
#include "print_parts_test.moc"
