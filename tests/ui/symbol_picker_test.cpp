// The symbol picker dialog: its template, collecting by double clicks, the buttons, the tooltip,
// and a screenshot at 96 dpi.
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "editor/fake_ports.h"
#include "ui/aids/SymbolPickerDialog.h"
#include "ui/build_dir.h"
#include "ui/editor/Application.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/QtPrompts.h"
#include "ui/symbol_font.h"

namespace qvprt::ui {
namespace {

// The centre of the picture's cell for table entry i.
QPoint CellCentre(const SymbolPickerDialog& dlg, int entry) {
    // The picture is cut into 16 columns and 5 rows by integer division. Entry i lies in row i/16
    // and column i%16; for example, entry 48 is row 3, column 0. Any pixels left over at the right
    // or bottom belong to no cell.
    const editor::PictureRect r = dlg.PictureRect();
    const int cw = r.width / 16, ch = r.height / 5;
    return {r.left + (entry % 16) * cw + cw / 2, r.top + (entry / 16) * ch + ch / 2};
}

void DoubleClick(SymbolPickerDialog& dlg, QPoint at) {
    // The event goes to the dialog itself, in the dialog's coordinates, so the dialog maps the
    // point to a cell.
    QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, at);
}

QString Shown(const SymbolPickerDialog& dlg) {
    // The read-only edit is where the collected symbols appear, one character per double click.
    return dlg.edit()->text();
}

class SymbolPickerTest : public QObject {
    Q_OBJECT
  private slots:
    void templateLayout() {
        SymbolPickerDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("选择电气符号(双击选择符号)"));
        QCOMPARE(dlg.size(), QSize(629, 269));
        QCOMPARE(dlg.picture()->geometry(), QRect(3, 3, 626, 212));
        QCOMPARE(dlg.edit()->geometry(), QRect(3, 221, 272, 26));
        QVERIFY(dlg.edit()->isReadOnly());
        QCOMPARE(dlg.edit()->font().pixelSize(), 20);
        // The symbol family must come first in the edit's font list so the private-use codes
        // render as symbols.
        QCOMPARE(dlg.edit()->font().families().value(0), kSymbolFamily);
        QVERIFY(dlg.okButton()->isDefault());
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("确定"));
        QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("取消"));
        QCOMPARE(dlg.reselectButton()->text(), QStringLiteral("重新选择"));
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(242, 243, 246));
    }

    void doubleClicksCollectAndReselectEmpties() {
        SymbolPickerDialog dlg;
        dlg.show();
        DoubleClick(dlg, CellCentre(dlg, 2));
        DoubleClick(dlg, CellCentre(dlg, 2));
        DoubleClick(dlg, CellCentre(dlg, 2));
        // Three double clicks on the same cell append three times, so repeats are kept. Entry 2
        // shows as 0xE002.
        QCOMPARE(Shown(dlg), QString(3, QChar(0xE002)));
        // The empty cells after Ω, the last pixels at the right and a point outside add nothing.
        DoubleClick(dlg, CellCentre(dlg, 78));
        // The picture's rightmost column is beyond the 16 whole cells, so a click there hits
        // nothing.
        DoubleClick(dlg, QPoint(dlg.picture()->geometry().right(), 20));
        DoubleClick(dlg, QPoint(300, 260));
        QCOMPARE(Shown(dlg), QString(3, QChar(0xE002)));
        // The picture's top-left border pixel is the earth sign's.
        DoubleClick(dlg, dlg.picture()->geometry().topLeft());
        // Entry 76 shows as 0xE04C, the last symbol code. Entry i appears as 0xE000 plus i.
        DoubleClick(dlg, CellCentre(dlg, 76));
        QCOMPARE(Shown(dlg), QString(3, QChar(0xE002)) + QChar(0xE000) + QChar(0xE04C));
        // Reselect throws away everything collected so far.
        QTest::mouseClick(dlg.reselectButton(), Qt::LeftButton);
        QCOMPARE(Shown(dlg), QString());
        DoubleClick(dlg, CellCentre(dlg, 48));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // symbols() returns bytes, not the shown text, and holds only entry 48 picked after the
        // reselect. Each entry gives two bytes.
        QCOMPARE(dlg.symbols(), std::string("\xAA\xD1"));
    }

    void cancelEnds() {
        SymbolPickerDialog dlg;
        dlg.show();
        // A symbol is collected before Cancel, but the dialog still ends Rejected.
        DoubleClick(dlg, CellCentre(dlg, 0));
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void tooltipNamesTheSymbol_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("earth") << 0 << QStringLiteral("接地");
        QTest::newRow("octagon A") << 2 << QStringLiteral("八角A");
        QTest::newRow("mm2") << 31 << QStringLiteral("平方毫米");
        QTest::newRow("kilohm") << 48 << QStringLiteral("千欧");
        QTest::newRow("roman four") << 68 << QStringLiteral("罗马数字Ⅳ");
    }
    void tooltipNamesTheSymbol() {
        QFETCH(int, entry);
        QFETCH(QString, name);
        SymbolPickerDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QPoint at = CellCentre(dlg, entry);
        // Sending a ToolTip help event straight to the dialog skips the hover delay. QTRY_COMPARE
        // then polls, because the tooltip may appear after a pass of the event loop.
        QHelpEvent help(QEvent::ToolTip, at, dlg.mapToGlobal(at));
        QApplication::sendEvent(&dlg, &help);
        QTRY_COMPARE(QToolTip::text(), name);
        // Hiding the tooltip stops one data row's tooltip from satisfying the next row's check.
        QToolTip::hideText();
    }

    // The window's prompts run a fresh picker each time and hand back what 确定 collected.
    void promptsRunThePicker() {
        QWidget owner;
        QtPrompts prompts(&owner);
        // ChooseSymbols runs the picker modally and blocks, so the clicks are scripted from a
        // timer that fires inside its loop.
        QTimer::singleShot(0, this, [] {
            auto* dlg = qobject_cast<SymbolPickerDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg != nullptr);
            QCOMPARE(dlg->edit()->text(), QString());
            DoubleClick(*dlg, CellCentre(*dlg, 64));
            DoubleClick(*dlg, CellCentre(*dlg, 1));
            dlg->okButton()->click();
        });
        // Entries 64 then 1 are returned in click order, two bytes each, for four bytes in all.
        QCOMPARE(prompts.ChooseSymbols(), std::optional<std::string>("\xAA\xE1\xAA\xA2"));
        QTimer::singleShot(0, this, [] {
            auto* dlg = qobject_cast<SymbolPickerDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg != nullptr);
            // The second call gets a new, empty picker, not the one filled before.
            QCOMPARE(dlg->edit()->text(), QString());
            DoubleClick(*dlg, CellCentre(*dlg, 64));
            dlg->cancelButton()->click();
        });
        // Cancel yields no value at all, which differs from an empty string.
        QCOMPARE(prompts.ChooseSymbols(), std::nullopt);
    }

    // The toolbar button in a window with its own prompts: the real picker, and its symbols in
    // the current row's text cell.
    void toolbarButtonRunsThePicker() {
        printing::SimPrinter printer;
        editor::testing::FakeClock clock;
        // No prompts are passed here, unlike testing::Window, so the window uses its own prompts
        // and opens the real picker.
        MainWindow window(printer, nullptr, &clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(0, this, [] {
            auto* dlg = qobject_cast<SymbolPickerDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg != nullptr);
            DoubleClick(*dlg, CellCentre(*dlg, 0));
            DoubleClick(*dlg, CellCentre(*dlg, 76));
            dlg->okButton()->click();
        });
        // trigger() does not return until the modal picker closes, so the grid can be read right
        // after.
        window.command(ID_SYMBOL)->trigger();
        // Row 0's text cell receives entries 0 and 76 in click order, two bytes each.
        QCOMPARE(window.editor().grid().GetItemText(0, editor::COL_TEXT),
                 std::string("\xAA\xA1\xAA\xED"));
    }

    void screenshot() {
        SymbolPickerDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // These entries are a spread across the table's rows, so the screenshot shows symbols from
        // several rows of the picture.
        for (int entry : {0, 2, 31, 48, 64, 76}) {
            DoubleClick(dlg, CellCentre(dlg, entry));
        }
        QApplication::processEvents();
        const QString path = testing::build_path(QStringLiteral("qvprt-symbol-picker.png"));
        QVERIFY(dlg.grab().toImage().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    qvprt::ui::SymbolPickerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "symbol_picker_test.moc"
