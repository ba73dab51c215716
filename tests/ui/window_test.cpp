// The main window driven as a user would: clicks, keys and typed text, with scripted prompts.
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "files/job_file.h"
#include "text/gbk.h"
#include "ui/editor/AboutDialog.h"
#include "ui/editor/Application.h"
#include "ui/grid/CellEditor.h"
#include "ui/preview/PreviewPicture.h"
#include "ui/preview/PreviewStrip.h"
#include "ui/preview/StatusWindow.h"
#include "ui/style.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

using namespace editor;
using testing::Type;

class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::Window> w;

    QComboBox* Box(Control id) const {
        return static_cast<QComboBox*>(w->window->control(static_cast<int>(id)));
    }
    QStringList Entries(Control id) const {
        QStringList v;
        for (int i = 0; i < Box(id)->count(); ++i) {
            v << Box(id)->itemText(i);
        }
        return v;
    }
    void Pick(Control id, int position) const { testing::Pick(Box(id), position); }
    void AddRows(int n) const {
        for (int i = 0; i < n; ++i) {
            w->window->command(ID_ADD_ROW)->trigger();
        }
    }
    void ClickHeader(int section) const { testing::ClickHeader(w->grid(), section); }
    QStringList Column(int column) const {
        QStringList v;
        for (int r = 0; r < w->editor().grid().GetItemCount(); ++r) {
            v << w->Cell(r, column);
        }
        return v;
    }

  private slots:
    void init() {
        w = std::make_unique<testing::Window>();
        new QAbstractItemModelTester(w->grid()->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     w->window.get());
    }
    void cleanup() { w.reset(); }

    void startsWithOneCheckedStarredRowAndTheBoxesSet() {
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        QCOMPARE(w->grid()->model()->index(0, COL_CHECK).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(w->Cell(0, COL_CURRENT), QStringLiteral("★"));
        QCOMPARE(w->Cell(0, COL_NUMBER), QStringLiteral("1"));
        QCOMPARE(w->grid()->GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
        QCOMPARE(w->grid()->columnWidth(COL_TEXT), 264);
        QCOMPARE(w->grid()->columnWidth(COL_CHECK), 20);

        struct BoxCase {
            Control id;
            int count;
            QString shown;
        };
        const BoxCase boxes[] = {
            {Control::Material, 3, "套管"},      {Control::MaterialParam, 4, "4.0"},
            {Control::Cut, 3, "半切"},           {Control::Spacing, 21, "0"},
            {Control::Arrangement, 2, "居中"},   {Control::Density, 15, "9"},
            {Control::FontSize, 7, "自动字号"},  {Control::Decoration, 3, "无修饰"},
            {Control::Direction, 2, "横向打印"}, {Control::Scale, 2, "100%"},
        };
        for (const BoxCase& b : boxes) {
            QCOMPARE(Box(b.id)->count(), b.count);
            QCOMPARE(Box(b.id)->currentText(), b.shown);
        }
        QCOMPARE(Entries(Control::Decoration), QStringList({"无修饰", "边  框", "下划线"}));

        auto radio = [this](Control id) {
            return static_cast<QRadioButton*>(w->window->control(static_cast<int>(id)));
        };
        QVERIFY(radio(Control::LocalFont)->isChecked());
        QVERIFY(!radio(Control::ExternalFont)->isChecked());
        QVERIFY(radio(Control::ExternalFont)->isEnabled());
        QVERIFY(radio(Control::CurrentAndBelow)->isChecked());
        QVERIFY(!radio(Control::CurrentOnly)->isChecked());
        QVERIFY(radio(Control::FixedLength)->isChecked());
        QVERIFY(radio(Control::FixedLength)->isHidden());
        auto edit = [this](Control id) {
            return static_cast<QLineEdit*>(w->window->control(static_cast<int>(id)))->text();
        };
        QCOMPARE(edit(Control::LengthEdit), QStringLiteral("20"));
        QCOMPARE(edit(Control::RepeatEdit), QStringLiteral("1"));
        QCOMPARE(edit(Control::CopiesEdit), QStringLiteral("1"));
        QVERIFY(w->window->control(IDC_SERIAL)->isEnabled());
        QVERIFY(w->window->control(IDC_FONT_LIBRARY)->isHidden());
    }

    void toolbarHasTwelveButtonsInOrder() {
        QStringList shown;
        QStringList disabled;
        for (QAction* a : w->window->toolbar()->actions()) {
            if (a->isSeparator()) {
                shown << "|";
                continue;
            }
            shown << a->text();
            if (!a->isEnabled()) {
                disabled << a->text();
            }
            QWidget* b = w->window->toolbar()->widgetForAction(a);
            QCOMPARE(b->size(), QSize(72, 72));
            QCOMPARE(static_cast<QToolButton*>(b)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(shown, QStringList({"打开文件", "保存文件", "|", "存U盘", "Excel导入", "|",
                                     "增加一行", "删除一行", "|", "上标", "下标", "|", "打印预览",
                                     "打印", "|", "电气符号", "|", "退出"}));
        QCOMPARE(disabled, QStringList());
        QCOMPARE(w->window->toolbar()->iconSize(), QSize(32, 32));
    }

    void clickOnATextCellOpensTheEditorOverIt() {
        AddRows(2);
        w->ClickCell(1, COL_TEXT);
        CellEditor* e = w->Editor();
        QVERIFY(e != nullptr);
        QCOMPARE(e->row(), 1);
        QCOMPARE(e->column(), COL_TEXT);
        QVERIFY(!e->digitsOnly());
        const QRect cell = w->CellRect(1, COL_TEXT);
        QCOMPARE(e->geometry().left(), cell.left() + 4);
        QCOMPARE(e->geometry().top(), cell.top());
        QCOMPARE(e->geometry().height(), w->grid()->rowHeight(1));
        QCOMPARE(w->editor().current_row(), 1);
        QVERIFY(e->hasFocus());
    }

    void editorOnAColumnScrolledOutOfViewScrollsItBackFirst() {
        w->window->setWindowState(Qt::WindowNoState);
        w->window->resize(w->window->minimumSize());
        w->grid()->setColumnWidth(COL_TEXT, 900);  // wider than the grid
        QApplication::processEvents();
        QScrollBar* bar = w->grid()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QVERIFY(w->grid()->columnViewportPosition(COL_TEXT) < 0);
        CellEditor* e = w->grid()->OpenCellEditor(0, COL_TEXT);
        QVERIFY(e != nullptr);
        QCOMPARE(w->grid()->columnViewportPosition(COL_TEXT), 0);
        QCOMPARE(e->geometry().left(), 4);
        QCOMPARE(w->grid()->CellFromPoint(QPoint(2, e->geometry().center().y())), 0);
        int column = -1;
        w->grid()->CellFromPoint(QPoint(w->grid()->columnWidth(COL_TEXT), 3), &column);
        QCOMPARE(column, COL_TEXT);  // a boundary belongs to the column on its left
        QTest::keyClick(e, Qt::Key_Escape);
    }

    void clickOnOtherColumnsOpensNothing_data() {
        QTest::addColumn<int>("column");
        for (int c : {COL_CHECK, COL_CURRENT, COL_NUMBER, COL_FONTSIZE, COL_DECORATION,
                      COL_DIRECTION, COL_SCALE}) {
            QTest::addRow("column %d", c) << c;
        }
    }
    void clickOnOtherColumnsOpensNothing() {
        QFETCH(int, column);
        AddRows(1);
        w->ClickCell(0, column);
        QVERIFY(w->Editor() == nullptr);
        QCOMPARE(w->editor().current_row(), 0);
        QCOMPARE(w->grid()->GetCurrentColumn(), column);
        QCOMPARE(w->grid()->selectionModel()->selectedRows().value(0).row(), 0);
    }

    // A click that hits no cell: below the last row, or right of the last column (the grid is
    // wider than its columns once the window is maximised).
    void clickOutsideTheCellsSendsNothing_data() {
        QTest::addColumn<bool>("rightOfColumns");
        QTest::addRow("below the last row") << false;
        QTest::addRow("right of the last column") << true;
    }
    void clickOutsideTheCellsSendsNothing() {
        QFETCH(bool, rightOfColumns);
        w->window->setWindowState(Qt::WindowNoState);
        w->window->resize(1280, 800);
        AddRows(1);
        const QRect last = w->CellRect(0, kGridColumns - 1);
        QVERIFY(last.right() + 20 < w->grid()->viewport()->width());
        const QPoint at = rightOfColumns ? QPoint(last.right() + 20, last.center().y())
                                         : QPoint(w->CellRect(0, COL_TEXT).center().x(),
                                                  w->grid()->viewport()->height() - 3);
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(w->Editor() == nullptr);
        QCOMPARE(w->editor().grid().GetCurrentRowOfGrid(), -1);
        QCOMPARE(w->grid()->GetCurrentColumn(), 0);
        QCOMPARE(w->editor().current_row(), 1);
    }

    void typingAndEnterCommitsAndOpensTheNextRow() {
        AddRows(2);
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("电源A1"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("电源A1"));
        const model::SegmentNode* n = w->editor().segments().head();
        QCOMPARE(text::gbk_to_utf8(std::string(n->text.data(), n->text_length)),
                 std::string("电源A1"));
        QVERIFY(w->Editor() != nullptr);
        QCOMPARE(w->Editor()->row(), 1);
        QCOMPARE(w->Editor()->column(), COL_TEXT);
        QCOMPARE(w->editor().current_row(), 1);
        QCOMPARE(w->window->isVisible(), true);  // Enter never reaches the dialog
    }

    void enterOnTheLastRowAddsARow() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A"));
        QTest::keyClick(w->Editor(), Qt::Key_Enter);
        QCOMPARE(w->editor().grid().GetItemCount(), 2);
        QVERIFY(w->Editor() != nullptr);
        QCOMPARE(w->Editor()->row(), 1);
        QCOMPARE(Column(COL_NUMBER), QStringList({"1", "2"}));
        QCOMPARE(Column(COL_CURRENT), QStringList({"", "★"}));
    }

    void escapeLeavesTheCellUnchanged() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("X1"));
        w->grid()->setFocus();
        QTRY_VERIFY(w->Editor() == nullptr);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("X1"));
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("变了"));
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
        QVERIFY(w->Editor() == nullptr);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("X1"));
        QVERIFY(w->window->isVisible());
        QVERIFY(w->prompts.messages.empty());
    }

    // A typed job survives Escape in the window, and the close box asks before it goes.
    void escapeAndTheCloseBoxKeepAnUnsavedJob() {
        QVERIFY(!w->window->isWindowModified());
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A1"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        QTest::keyClick(w->Editor(), Qt::Key_Escape);  // leaves the cell editor
        QVERIFY(w->Editor() == nullptr);
        QTest::keyClick(w->grid(), Qt::Key_Escape);  // the window stays
        QTest::keyClick(w->window.get(), Qt::Key_Escape);
        QVERIFY(w->window->isVisible());
        QVERIFY(w->window->isWindowModified());
        QCOMPARE(w->window->windowHandle()->title(), QStringLiteral("QvprtTest*"));
        QVERIFY(w->prompts.questions.empty());

        w->prompts.three_way = {Answer::Cancel};
        QVERIFY(!w->window->close());
        QVERIFY(w->window->isVisible());
        QCOMPARE(w->prompts.questions.size(), std::size_t{1});
        QCOMPARE(w->prompts.questions[0].text, std::string("当前内容尚未保存，是否保存？"));
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("A1"));

        w->prompts.three_way = {Answer::No};
        QVERIFY(w->window->close());
        QVERIFY(!w->window->isVisible());
        QCOMPARE(w->window->result(), int(QDialog::Rejected));
        QVERIFY(!w->prompts.unexpected);
    }

    // Ctrl+Z reaches the job once the open cell editor has nothing of its own to undo; the grid's
    // menu and the check boxes take part as well.
    void undoKeysAndTheGridsMenu() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A1"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);  // a second row comes with the commit
        QVERIFY(w->Editor() != nullptr);
        Type(w->Editor(), QStringLiteral("B"));
        QTest::keyClick(w->Editor(), Qt::Key_Z, Qt::ControlModifier);  // the editor's own undo
        QVERIFY(w->Editor() != nullptr);
        QCOMPARE(w->Editor()->text(), QString());
        QTest::keyClick(w->Editor(), Qt::Key_Z, Qt::ControlModifier);  // the job's
        QVERIFY(w->Editor() == nullptr);
        QCOMPARE(w->editor().grid().GetItemCount(), 1);
        QCOMPARE(w->Cell(0, COL_TEXT), QString());
        QVERIFY(!w->window->isWindowModified());
        QTest::keyClick(w->grid(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("A1"));
        QCOMPARE(w->editor().grid().GetItemCount(), 2);
        QVERIFY(w->window->isWindowModified());
        QTest::keyClick(w->grid(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w->grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("A1"));

        // A check box cleared by the user, then 撤销 from the grid's menu.
        QAbstractItemModel* m = w->grid()->model();
        QVERIFY(m->setData(m->index(1, COL_CHECK), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!w->editor().grid().GetCheck(1));
        // The menu's entries, then the first enabled one taken (or the menu closed).
        auto menu_items = [this](bool take_first) {
            QStringList items;
            QTimer::singleShot(0, this, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu != nullptr);
                for (QAction* a : menu->actions()) {
                    items << a->text();
                }
                if (take_first) {
                    QTest::keyClick(menu, Qt::Key_Down);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    menu->close();
                }
            });
            const QPoint at = w->CellRect(0, COL_NUMBER).center();
            QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at,
                                         w->grid()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(w->grid()->viewport(), &menu_event);
            return items;
        };
        // The entries name the command they would take back or do again.
        QCOMPARE(menu_items(true), QStringList({"撤销 勾选", "重做", "", "粘贴(&P)"}));
        QVERIFY(w->editor().grid().GetCheck(1));
        QCOMPARE(menu_items(false), QStringList({"撤销 输入", "重做 勾选", "", "粘贴(&P)"}));
        QVERIFY(w->editor().grid().GetCheck(1));
    }

    void clickingAnotherCellCommitsTheFirst() {
        AddRows(1);
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("K1"));
        w->ClickCell(1, COL_TEXT2);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("K1"));
        QVERIFY(w->Editor() != nullptr);
        QCOMPARE(w->Editor()->row(), 1);
        QCOMPARE(w->Editor()->column(), COL_TEXT2);
    }

    void repeatCellTakesDigitsOnly() {
        w->ClickCell(0, COL_REPEAT);
        QVERIFY(w->Editor() != nullptr);
        QVERIFY(w->Editor()->digitsOnly());
        Type(w->Editor(), QStringLiteral("1a2-中.x"));
        QCOMPARE(w->Editor()->text(), QStringLiteral("12."));
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
    }

    void editorBoundIsFiftyGbkBytesAndDropsUncodedCharacters() {
        w->ClickCell(0, COL_TEXT);
        CellEditor* e = w->Editor();
        // Thai has no GBK code: dropped like a filtered character.
        Type(e, QStringLiteral("ก") + QString(26, QChar(0x4E2D)));
        QCOMPARE(e->text(), QString(25, QChar(0x4E2D)));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text().size(), 24);
        Type(e, QStringLiteral("ab"));
        QCOMPARE(e->text(), QString(24, QChar(0x4E2D)) + "ab");
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QString(23, QChar(0x4E2D)) + "ab");
        QTest::keyClick(e, Qt::Key_Escape);
    }

    // Typing past the limit shows it: the count in the editor's corner stops at 50/50, in red.
    // Enter on a text too wide for the segment says why and leaves the text in the editor, to be
    // shortened rather than typed again.
    void fullEditorShowsItAndARefusedTextStaysInIt() {
        w->ClickCell(0, COL_TEXT);
        // An editor that is not there ends the test program: the compiler then knows it is.
        auto open = [this]() -> CellEditor& {
            CellEditor* p = w->Editor();
            if (p == nullptr) {
                qFatal("no cell editor is open");
            }
            return *p;
        };
        CellEditor* e = &open();
        QVERIFY(e->showsCount());
        QCOMPARE(e->countText(), QStringLiteral("0/50"));
        QVERIFY(!e->full());
        Type(e, QString(62, QLatin1Char('a')));
        QCOMPARE(e->text(), QString(50, QLatin1Char('a')));
        QCOMPARE(e->countText(), QStringLiteral("50/50"));
        QVERIFY(e->full());
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(w->prompts.Texts(),
                 std::vector<std::string>(
                     {"输入内容超长！1号字时20毫米的段长也放不下，请缩短内容或加大段长。"}));
        QCOMPARE(w->Cell(0, COL_TEXT), QString());
        e = &open();
        QCOMPARE(e->row(), 0);
        QCOMPARE(e->column(), int(COL_TEXT));
        QCOMPARE(e->text(), QString(50, QLatin1Char('a')));
        QCOMPARE(e->cursorPosition(), 50);
        QVERIFY(e->hasFocus());
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(e, Qt::Key_Backspace);
        }
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(w->Cell(0, COL_TEXT), QString(10, QLatin1Char('a')));
        QCOMPARE(w->prompts.Texts().size(), std::size_t{1});
        // The second line counts the first, and the break once it holds anything.
        w->ClickCell(0, COL_TEXT2);
        QCOMPARE(open().countText(), QStringLiteral("10/50"));
        Type(&open(), QStringLiteral("b"));
        QCOMPARE(open().countText(), QStringLiteral("12/50"));
        QTest::keyClick(&open(), Qt::Key_Escape);
    }

    void pastedTextWithoutGbkCodeIsRefusedAtCommit() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A1"));
        w->grid()->CommitEditor();
        w->ClickCell(0, COL_TEXT);
        w->Editor()->selectAll();
        w->Editor()->insert(QStringLiteral("ก1"));  // as a paste puts it there
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        QCOMPARE(w->prompts.Texts(), std::vector<std::string>({"输入内容含有无法打印的字符！"}));
        QCOMPARE(w->prompts.messages[0].caption, std::string("提示"));
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("A1"));
        QVERIFY(w->Editor() == nullptr);
    }

    void editorWidensToTheGridsEdgeAndNeverNarrows() {
        w->ClickCell(0, COL_TEXT2);
        CellEditor* e = w->Editor();
        const int left = e->geometry().left();
        int last = e->width();
        for (int i = 0; i < 24; ++i) {
            Type(e, QStringLiteral("宽"));
            QVERIFY(e->width() >= last);
            last = e->width();
        }
        QCOMPARE(e->geometry().left(), left);
        QVERIFY(e->geometry().right() < w->grid()->viewport()->width());
        QVERIFY(e->width() > w->grid()->columnWidth(COL_TEXT2));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->width(), last);
        QTest::keyClick(e, Qt::Key_Escape);
    }

    void scrollingCommitsTheOpenEditor() {
        AddRows(40);
        w->ClickCell(0, COL_TEXT);  // scrolls row 0 into view
        QVERIFY(w->Editor() != nullptr);
        Type(w->Editor(), QStringLiteral("S1"));
        w->grid()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(w->Editor() == nullptr);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("S1"));
    }

    void upAndDownKeysMoveTheCurrentRowWithinTheGrid() {
        AddRows(2);
        w->ClickCell(0, COL_NUMBER);
        struct Step {
            Qt::Key key;
            int row;
        };
        const Step steps[] = {{Qt::Key_Up, 0},
                              {Qt::Key_Down, 1},
                              {Qt::Key_Down, 2},
                              {Qt::Key_Down, 2},
                              {Qt::Key_Up, 1}};
        for (const Step& s : steps) {
            QTest::keyClick(w->grid(), s.key);
            QCOMPARE(w->editor().current_row(), s.row);
            QCOMPARE(w->Cell(s.row, COL_CURRENT), QStringLiteral("★"));
        }
    }

    // Home and End go to the first and last row, Page Up and Page Down a page; all four move the
    // list's selection and leave the current row, its star and its boxes where they were.
    void homeEndAndPageKeysMoveOnlyTheSelection() {
        AddRows(59);
        w->ClickCell(30, COL_NUMBER);
        struct Step {
            Qt::Key key;
            int selected;  // -1: moved up from the previous step, -2: moved down
        };
        const Step steps[] = {{Qt::Key_Home, 0},      {Qt::Key_End, 59}, {Qt::Key_PageUp, -1},
                              {Qt::Key_PageDown, -2}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, -2}};
        int previous = 30;
        for (const Step& s : steps) {
            QTest::keyClick(w->grid(), s.key);
            const int selected = w->grid()->selectionModel()->selectedRows().value(0).row();
            if (s.selected >= 0) {
                QCOMPARE(selected, s.selected);
            } else {
                QVERIFY(s.selected == -1 ? selected < previous : selected > previous);
            }
            QCOMPARE(w->grid()->currentIndex().row(), selected);
            QCOMPARE(w->editor().current_row(), 30);
            QCOMPARE(w->editor().grid().GetCurrentRowOfGrid(), 30);
            QCOMPARE(w->Cell(30, COL_CURRENT), QStringLiteral("★"));
            previous = selected;
        }
        // Down goes on from the current row, not from the selection.
        QTest::keyClick(w->grid(), Qt::Key_Down);
        QCOMPARE(w->editor().current_row(), 31);
    }

    // The grid is one tab stop, the last in the screen's order: Tab leaves it for the first box
    // along the top, Shift+Tab for the radio before it; the selection shows whether the grid has
    // the focus.
    void gridIsOneTabStopAndShowsItsFocus() {
        AddRows(2);
        w->ClickCell(1, COL_NUMBER);
        QVERIFY(w->grid()->hasFocus());
        const QPoint in_row = w->CellRect(1, COL_TEXT).center();
        const QColor focused = w->grid()->viewport()->grab().toImage().pixelColor(in_row);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int focus;  // control id
        };
        // Ctrl+Tab leaves the grid; Tab comes back into it from the control before it.
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
        const Step steps[] = {{Qt::Key_Tab, ctrl, int(Control::Material)},
                              {Qt::Key_Backtab, Qt::ShiftModifier, IDC_GRID},
                              {Qt::Key_Backtab, ctrl_shift, int(Control::ExternalFont)},
                              {Qt::Key_Tab, Qt::NoModifier, IDC_GRID},
                              {Qt::Key_Tab, ctrl, int(Control::Material)}};
        for (const Step& s : steps) {
            QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
            QCOMPARE(QApplication::focusWidget(), w->window->control(s.focus));
        }
        const QColor elsewhere = w->grid()->viewport()->grab().toImage().pixelColor(in_row);
        QVERIFY(focused != elsewhere);
        QVERIFY(focused != QColor(kWindowColor) && elsewhere != QColor(kWindowColor));
        QCOMPARE(w->editor().current_row(), 1);

        // From the first box, Tab visits every control that takes the focus once and comes back.
        w->window->control(int(Control::Material))->setFocus();
        QSet<QWidget*> seen;
        for (int i = 0; i < 40 && !seen.contains(QApplication::focusWidget()); ++i) {
            seen.insert(QApplication::focusWidget());
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at, Qt::Key_Tab, at == w->grid() ? ctrl : Qt::NoModifier);
        }
        QCOMPARE(QApplication::focusWidget(), w->window->control(int(Control::Material)));
        QVERIFY(seen.contains(w->grid()));
        QCOMPARE(seen.size(), 21);
    }

    // At start-up the keys go to the grid, on row 1's 字段内容; Tab and Shift+Tab move between
    // the typed cells with or without an editor, after Escape and after a refused commit too; the
    // current cell is outlined in 2 px on the selected row's colour as on the others.
    void startsInTheGridAndTabMovesBetweenCells() {
        testing::Window fresh;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fresh.grid()));
        const editor::SegmentGrid& g = fresh.editor().grid();
        QCOMPARE(g.GetCurrentColumn(), int(COL_TEXT));
        QTest::keyClick(fresh.grid(), Qt::Key_W);
        QVERIFY(fresh.Editor() != nullptr);
        QCOMPARE(fresh.Editor()->row(), 0);
        QCOMPARE(fresh.Editor()->column(), int(COL_TEXT));
        QTest::keyClick(fresh.Editor(), Qt::Key_Escape);

        fresh.window->command(ID_ADD_ROW)->trigger();
        fresh.ClickCell(0, COL_TEXT);
        QTest::keyClick(fresh.Editor(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fresh.grid()));
        const std::pair<int, int> walk[] = {{0, COL_TEXT2}, {0, COL_REPEAT}, {1, COL_TEXT},
                                            {1, COL_TEXT2}, {1, COL_REPEAT}, {1, COL_REPEAT}};
        for (const auto& [row, column] : walk) {
            QTest::keyClick(fresh.grid(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fresh.grid()));
            QCOMPARE(g.GetCurrentRowOfGrid(), row);
            QCOMPARE(g.GetCurrentColumn(), column);
            QCOMPARE(fresh.editor().current_row(), row);
        }
        QTest::keyClick(fresh.grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(g.GetCurrentColumn(), int(COL_TEXT2));
        QVERIFY(fresh.Editor() == nullptr);

        // The outline: the current cell's edge is dark, the next cell's edge is the row's colour.
        const QImage img = fresh.grid()->viewport()->grab().toImage();
        const QRect cell = fresh.CellRect(1, COL_TEXT2);
        const QRect other = fresh.CellRect(1, COL_TEXT);
        QCOMPARE(fresh.grid()->CurrentCellRect(), cell);
        for (const int inset : {0, 1}) {
            QVERIFY(qGray(img.pixel(cell.left() + inset, cell.center().y())) < 60);
            QVERIFY(qGray(img.pixel(cell.center().x(), cell.top() + inset)) < 60);
        }
        QVERIFY(qGray(img.pixel(other.left() + 1, other.center().y())) > 60);

        // A refused commit keeps its editor; Escape ends it and Tab still stays in the grid.
        QTest::keyClick(fresh.grid(), Qt::Key_W);
        QVERIFY(fresh.Editor() != nullptr);
        Type(fresh.Editor(), QString(19, QLatin1Char('W')));
        QTest::keyClick(fresh.Editor(), Qt::Key_Return);
        QCOMPARE(fresh.prompts.Texts().size(), std::size_t{1});
        QVERIFY(fresh.Editor() != nullptr);
        QTest::keyClick(fresh.Editor(), Qt::Key_Escape);
        QTest::keyClick(fresh.grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fresh.grid()));
        QCOMPARE(g.GetCurrentColumn(), int(COL_REPEAT));
    }

    // Length and repeat take digits only; the copies edit answers a non-number itself.
    void lengthAndRepeatEditsTakeDigitsOnly_data() {
        QTest::addColumn<int>("edit");
        QTest::addRow("length") << int(Control::LengthEdit);
        QTest::addRow("repeat") << int(Control::RepeatEdit);
    }
    void lengthAndRepeatEditsTakeDigitsOnly() {
        QFETCH(int, edit);
        auto* e = static_cast<QLineEdit*>(w->window->control(edit));
        e->setFocus();
        e->selectAll();
        Type(e, QStringLiteral("1a-2.+3 中x"));
        QCOMPARE(e->text(), QStringLiteral("123"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("12"));
        QVERIFY(w->prompts.messages.empty());
    }

    // Keys a one-line edit has no use for stay in the cell editor: the grid's row does not move
    // under it.
    void keysTheEditorDoesNotUseStayInIt_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Down") << int(Qt::Key_Down);
        QTest::addRow("Up") << int(Qt::Key_Up);
        QTest::addRow("PageDown") << int(Qt::Key_PageDown);
    }
    void keysTheEditorDoesNotUseStayInIt() {
        QFETCH(int, key);
        AddRows(2);
        w->ClickCell(1, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A"));
        QTest::keyClick(w->Editor(), Qt::Key(key));
        QVERIFY(w->Editor() != nullptr);
        QCOMPARE(w->Editor()->row(), 1);
        QCOMPARE(w->grid()->currentIndex().row(), 1);
        QCOMPARE(w->editor().current_row(), 1);
        QCOMPARE(w->Cell(1, COL_CURRENT), QStringLiteral("★"));
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
    }

    // The editor's own menu (copy, paste) takes no keyboard focus from it: the editor stays open.
    void contextMenuKeepsTheEditorOpen() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("AB"));
        QPointer<CellEditor> e = w->Editor();
        QContextMenuEvent menu_event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                     e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e.data(), &menu_event);
        QApplication::processEvents();
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu != nullptr);
        QVERIFY(w->Editor() != nullptr);
        menu->close();
        QApplication::processEvents();
        QVERIFY(!e.isNull());
        QCOMPARE(w->Editor(), e.data());
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(w->Cell(0, COL_TEXT), QStringLiteral("AB"));
    }

    void headerClickClearsThenTicksEveryRow() {
        AddRows(2);
        editor::testing::Grid(w->editor()).SetCheck(1, false);
        ClickHeader(COL_CHECK);
        QCOMPARE(w->grid()->GetHeaderCheckState(COL_CHECK), kHeaderCheckClear);
        for (int r = 0; r < 3; ++r) {
            QVERIFY(!w->editor().grid().GetCheck(r));
        }
        ClickHeader(COL_CHECK);
        QCOMPARE(w->grid()->GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
        for (int r = 0; r < 3; ++r) {
            QVERIFY(w->editor().grid().GetCheck(r));
        }
        ClickHeader(COL_TEXT);
        QCOMPARE(w->grid()->GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
        // A double click is two clicks: the state comes back.
        QHeaderView* h = w->grid()->horizontalHeader();
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(h->sectionViewportPosition(COL_CHECK) + 8, h->height() / 2));
        QCOMPARE(w->grid()->GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
        QCOMPARE(w->grid()->columnWidth(COL_CHECK), 20);
    }

    void materialBoxRefillsTheParameterBox() {
        Pick(Control::Material, 1);
        QCOMPARE(Entries(Control::MaterialParam), QStringList({"6 mm", "9 mm", "12mm"}));
        QCOMPARE(Box(Control::MaterialParam)->currentIndex(), 1);
        QCOMPARE(w->editor().settings().material_index, 1);
        Pick(Control::Material, 0);
        QCOMPARE(Entries(Control::MaterialParam), QStringList({"3.0", "4.0", "5.0", "6.0"}));
    }

    // The radios are not exclusive by themselves: the editor's handler checks the clicked one and
    // clears its partner, and the window shows both, also after a click on a checked radio.
    void radioClicksShowThePairAsTheEditorSetsIt() {
        const std::pair<Control, Control> pairs[] = {
            {Control::CurrentOnly, Control::CurrentAndBelow},
            {Control::ExternalFont, Control::LocalFont},
        };
        auto radio = [this](Control id) {
            return static_cast<QRadioButton*>(w->window->control(static_cast<int>(id)));
        };
        for (const auto& [a, b] : pairs) {
            for (Control clicked : {a, a, b, b}) {
                QTest::mouseClick(radio(clicked), Qt::LeftButton);
                const Control other = clicked == a ? b : a;
                QVERIFY(radio(clicked)->isChecked());
                QVERIFY(!radio(other)->isChecked());
            }
        }
    }

    void fontSizeBoxChangesTheRowsOfItsScope() {
        AddRows(2);
        w->ClickCell(1, COL_NUMBER);
        Pick(Control::FontSize, 2);  // scope: this row and those below
        QCOMPARE(Column(COL_FONTSIZE), QStringList({"自动", "2", "2"}));
        // A typed row with the automatic size shows the size it was given.
        w->editor().OnRowClicked(0, COL_TEXT);
        w->editor().CommitCell(0, COL_TEXT, "ABC", false);
        QCOMPARE(Column(COL_FONTSIZE), QStringList({"6", "2", "2"}));
        QTest::mouseClick(w->window->control(static_cast<int>(Control::CurrentOnly)),
                          Qt::LeftButton);
        QVERIFY(w->editor().controls().current_only);
        w->ClickCell(0, COL_NUMBER);
        Pick(Control::FontSize, 1);
        QCOMPARE(Column(COL_FONTSIZE), QStringList({"1", "2", "2"}));
        // Clicking a row shows its font size in the box, without running the box's handler.
        w->ClickCell(2, COL_NUMBER);
        QCOMPARE(Box(Control::FontSize)->currentIndex(), 2);
        QCOMPARE(Column(COL_FONTSIZE), QStringList({"1", "2", "2"}));
    }

    void exitWithAnEmptyLengthBoxStaysOpen() {
        auto* length =
            static_cast<QLineEdit*>(w->window->control(static_cast<int>(Control::LengthEdit)));
        length->setFocus();
        length->selectAll();
        QTest::keyClick(length, Qt::Key_Backspace);
        QTest::keyClick(length, Qt::Key_Return);  // Enter in a box does not close the window
        QVERIFY(w->window->isVisible());
        w->window->command(ID_EXIT)->trigger();
        QCOMPARE(w->prompts.Texts(), std::vector<std::string>({"请键入一个整数。"}));
        QVERIFY(w->window->isVisible());
        QVERIFY(length->hasFocus());
        length->selectAll();
        QTest::keyClicks(length, "30");
        w->window->command(ID_EXIT)->trigger();
        QVERIFY(!w->window->isVisible());
        QCOMPARE(w->window->result(), int(QDialog::Accepted));
        QCOMPARE(w->editor().length_edit_value(), 30);
        QVERIFY(!w->window->StatusExists());
    }

    void resizingStretchesTheGridAndTheBottomStrip() {
        w->window->setWindowState(Qt::WindowNoState);
        w->window->resize(900, 760);
        QWidget* grid = w->grid();
        QWidget* strip = w->window->control(IDC_BOTTOM_STRIP);
        const QRect g = grid->geometry();
        const QRect s = strip->geometry();
        w->window->resize(1100, 800);
        QCOMPARE(grid->geometry().topLeft(), g.topLeft());
        QCOMPARE(grid->height(), g.height());
        QCOMPARE(grid->geometry().right() + 1, 1100 - 5);
        QCOMPARE(strip->geometry().topLeft(), s.topLeft());
        QCOMPARE(strip->geometry().right() + 1, 1100 - 5);
        QCOMPARE(strip->geometry().bottom() + 1, 800 - 5 - MainWindow::kSummaryLine);
        QCOMPARE(w->window->toolbar()->width(), 1100);
        // The summary line fills the room between the strip and the margin.
        const QRect line = w->window->summaryLine()->geometry();
        QCOMPARE(line.top(), strip->geometry().bottom() + 1);
        QCOMPARE(line.left(), strip->geometry().left());
        QCOMPARE(line.right(), strip->geometry().right());
        QCOMPARE(line.bottom() + 1, 800 - 5);
    }

    // Without a window manager a window keeps whatever size it asked for.
    void windowNotMaximisedTakesTheScreensFreeArea() {
        w->window->setWindowState(Qt::WindowNoState);
        w->window->setGeometry(30, 40, 500, 400);
        w->window->FillScreenUnlessMaximised();
        const QRect area = w->window->screen()->availableGeometry();
        QCOMPARE(w->window->frameGeometry(), area);
        QWidget* strip = w->window->control(IDC_BOTTOM_STRIP);
        QCOMPARE(strip->geometry().right() + 1, w->window->width() - 5);
        // Once it covers the area nothing moves.
        w->window->FillScreenUnlessMaximised();
        QCOMPARE(w->window->frameGeometry(), area);
    }

    // Every radio and label of a group box shows its whole text inside the box's frame.
    void textsStayInsideTheirGroupBoxes() {
        const auto groups = w->window->findChildren<QGroupBox*>();
        QList<QWidget*> texts;
        for (QRadioButton* r : w->window->findChildren<QRadioButton*>()) {
            texts << r;
        }
        for (QLabel* l : w->window->findChildren<QLabel*>()) {
            texts << l;
        }
        int checked = 0;
        for (QWidget* t : texts) {
            if (t->isHidden() || t->parentWidget() != w->window.get()) {
                continue;
            }
            const QGroupBox* inner = nullptr;
            for (const QGroupBox* g : groups) {
                if (g->geometry().contains(t->geometry().topLeft()) &&
                    (inner == nullptr || inner->geometry().contains(g->geometry()))) {
                    inner = g;
                }
            }
            if (inner == nullptr) {
                continue;
            }
            ++checked;
            QVERIFY2(t->width() >= t->sizeHint().width(), qPrintable(t->objectName()));
            QVERIFY2(t->x() + t->sizeHint().width() + 3 <= inner->geometry().right(),
                     qPrintable(t->objectName()));
        }
        QVERIFY(checked >= 10);
    }

    // Scrolled to its end, the grid keeps its top row whole under the header, and its last row.
    void scrolledGridKeepsItsTopRowWhole() {
        AddRows(60);
        w->window->setWindowState(Qt::WindowNoState);
        QScrollBar* bar = w->grid()->verticalScrollBar();
        // Window heights that leave room for part of a row at the grid's bottom.
        for (int extra = 0; extra < 3; ++extra) {
            w->window->resize(1000, 760 + 5 * extra);
            QApplication::processEvents();
            for (auto action :
                 {QAbstractSlider::SliderToMaximum, QAbstractSlider::SliderSingleStepSub,
                  QAbstractSlider::SliderSingleStepAdd}) {
                bar->triggerAction(action);
                QApplication::processEvents();
                const int top = w->grid()->rowAt(0);
                QCOMPARE(w->grid()->rowViewportPosition(top), 0);
                QCOMPARE(top, bar->value());
            }
            const int last = w->grid()->model()->rowCount() - 1;
            QVERIFY(w->grid()->rowViewportPosition(last) + w->grid()->rowHeight(last) <=
                    w->grid()->viewport()->height());
        }
    }

    // The window goes no smaller than keeps the grid, the strip under the preview and every
    // control and toolbar button in view.
    void smallestWindowKeepsEveryControlUsable() {
        const QSize area = w->window->screen()->availableGeometry().size();
        if (area.width() < 1000 || area.height() < 740) {
            QSKIP("the screen is smaller than the window's least size");
        }
        w->window->setWindowState(Qt::WindowNoState);
        w->window->resize(400, 300);
        QApplication::processEvents();
        QCOMPARE(w->window->size(), w->window->minimumSize());
        const QRect inside = w->window->rect();
        const int ids[] = {int(Control::Material),
                           int(Control::Density),
                           int(Control::CopiesEdit),
                           int(Control::CurrentAndBelow),
                           IDC_PICTURE,
                           IDC_GRID,
                           IDC_BOTTOM_STRIP};
        for (int id : ids) {
            QVERIFY2(inside.contains(w->window->control(id)->geometry()),
                     qPrintable(QString::number(id)));
        }
        QVERIFY(w->grid()->viewport()->height() > 5 * w->grid()->rowHeight(0));
        QVERIFY(w->grid()->verticalScrollBar()->isVisibleTo(w->window.get()) ||
                w->grid()->verticalScrollBar()->maximum() == 0);
        const QWidget* preview = w->window->previewWindow();
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->geometry(), w->window->control(IDC_BOTTOM_STRIP)->geometry());
        QVERIFY(preview->height() >= 60);
        for (QAction* a : w->window->toolbar()->actions()) {
            if (!a->isSeparator()) {
                QVERIFY2(w->window->toolbar()->widgetForAction(a)->isVisible(),
                         qPrintable(a->text()));
            }
        }
    }

    // After 打印预览 the strip and its summary line follow every change of the job, once the
    // command has returned.
    void previewStripFollowsTheJob() {
        auto shown = [this] {
            QStringList v;
            for (const layout::PreviewSegment& s :
                 w->window->previewWindow()->picture()->previewLayout().segments()) {
                v << QString::fromStdString(text::gbk_to_utf8(s.text));
            }
            return v;
        };
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("A1"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        QVERIFY(shown().isEmpty());  // nothing before the command
        w->window->command(ID_PREVIEW)->trigger();
        QCOMPARE(shown(), QStringList({"A1"}));
        w->ClickCell(1, COL_TEXT);
        Type(w->Editor(), QStringLiteral("B2"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        QTRY_COMPARE(shown(), QStringList({"A1", "B2"}));
        QVERIFY(w->window->summaryLine()->text().startsWith(QStringLiteral("共2段")));
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
        QTest::keyClick(w->grid(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(shown(), QStringList({"A1"}));
        QVERIFY(w->window->summaryLine()->text().startsWith(QStringLiteral("共1段")));
    }

    // The title names the job's file with "*" while it differs; Ctrl+S writes that file again
    // without a chooser, even from an open cell editor; Ctrl+Shift+S asks where.
    void titleNamesTheJobsFileAndCtrlSWritesIt() {
        QTemporaryDir dir;
        QCOMPARE(w->window->windowTitle(), QStringLiteral("QvprtTest[*]"));
        const QString path = dir.filePath(QStringLiteral("配电柜B.qvk"));
        w->prompts.files.push_back(path.toStdString());
        QTest::keyClick(w->grid(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w->prompts.choosers.size(), std::size_t{1});
        QCOMPARE(w->window->windowTitle(), QStringLiteral("配电柜B.qvk[*] - QvprtTest"));
        QVERIFY(!w->window->isWindowModified());

        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("W1"));
        QTest::keyClick(w->Editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w->prompts.choosers.size(), std::size_t{1});
        QVERIFY(!w->window->isWindowModified());
        QCOMPARE(QFileInfo(path).size(), qint64(19 + 66 + 2));

        w->prompts.files.push_back(std::nullopt);
        QTest::keyClick(w->grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->prompts.choosers.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(w->prompts.choosers[1].initial_name), path);
        QVERIFY(!w->prompts.unexpected);
    }

    // The other keys of the grid and the window: Shift+Tab goes back a cell, Ctrl+P prints,
    // Ctrl+O opens the chooser, Ctrl+N starts a new job, and after 上标 the editor is open again
    // behind the mark with nothing selected, so the next character typed follows it.
    void moreKeysOfTheWindow() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("W1"));
        QTest::keyClick(w->Editor(), Qt::Key_Tab);
        // Each editor checked before use: GCC 10 at -O3 warns of the null pointer otherwise.
        CellEditor* e = w->Editor();
        QVERIFY(e != nullptr);
        QCOMPARE(e->column(), COL_TEXT2);
        QTest::keyClick(e, Qt::Key_Backtab);
        e = w->Editor();
        QVERIFY(e != nullptr);
        QCOMPARE(e->column(), COL_TEXT);
        QCOMPARE(e->text(), QStringLiteral("W1"));

        // 上标 from the toolbar: the mark is committed, and the editor opens on the cell again.
        w->window->command(ID_SUPERSCRIPT)->trigger();
        QTRY_VERIFY(w->Editor() != nullptr);
        e = w->Editor();
        QVERIFY(e != nullptr);
        QCOMPARE(e->column(), COL_TEXT);
        QVERIFY(!e->hasSelectedText());
        QCOMPARE(e->cursorPosition(), e->text().size());
        Type(w->Editor(), QStringLiteral("2"));
        QTest::keyClick(w->Editor(), Qt::Key_Escape);

        QTest::keyClick(w->grid(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(w->printer.jobs().size(), std::size_t{1});
        // The status window has come and gone; the main window is the active one again, as the
        // window manager makes it.
        QApplication::setActiveWindow(w->window.get());

        w->prompts.files.push_back(std::nullopt);  // the chooser cancelled
        QTest::keyClick(w->grid(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w->prompts.choosers.size(), std::size_t{1});
        QVERIFY(!w->prompts.unexpected);

        w->prompts.three_way = {Answer::No};  // the job differs: 否 drops it
        QTest::keyClick(w->grid(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->editor().grid().GetItemCount(), 1);
        QCOMPARE(w->Cell(0, COL_TEXT), QString());
        QVERIFY(!w->window->isWindowModified());
        QVERIFY(!w->prompts.unexpected);
    }

    // Tab goes through the window as it reads, top to bottom and left to right.
    void tabFollowsTheScreen() {
        const int order[] = {1004, 1005, 1016, 1007, 1024, 1026, 1032, 1039, 1040, 1019, 1030,
                             1020, 1031, 1010, 1011, 1006, 1025, 1033, 1022, 1021, 1017};
        w->window->control(order[0])->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i < std::size(order); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->window->control(order[i]));
        }
    }

    // The red marker follows a click on another row at once, without 打印预览 again.
    void previewMarkerFollowsAClick() {
        for (const char* text : {"A1", "B2", "C3"}) {
            if (w->Editor() == nullptr) {
                w->ClickCell(w->editor().grid().GetItemCount() - 1, COL_TEXT);
            }
            Type(w->Editor(), QString::fromUtf8(text));
            QTest::keyClick(w->Editor(), Qt::Key_Return);
        }
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
        w->ClickCell(0, COL_NUMBER);
        w->window->command(ID_PREVIEW)->trigger();
        const layout::PreviewLayout& l = w->window->previewWindow()->picture()->previewLayout();
        QCOMPARE(l.markers().size(), std::size_t{1});
        const std::int64_t first = l.markers()[0];
        w->ClickCell(2, COL_NUMBER);
        QCOMPARE(l.markers().size(), std::size_t{1});
        QVERIFY(l.markers()[0] > first);
        QCOMPARE(l.markers()[0], l.segments()[2].left);

        // A click on a segment in the strip makes its row current; one beyond the last, nothing.
        PreviewPicture* picture = w->window->previewWindow()->picture();
        const int y = picture->height() / 2;
        for (const int row : {1, 0, 2}) {
            const layout::PreviewSegment& s = l.segments()[static_cast<std::size_t>(row)];
            const int x = int((s.left + s.right()) / 2 - picture->origin());
            QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            QCOMPARE(w->editor().current_row(), row);
            QCOMPARE(l.markers()[0], s.left);
            QCOMPARE(w->grid()->currentIndex().row(), row);
        }
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(l.segments()[2].right() - picture->origin()) + 30, y));
        QCOMPARE(w->editor().current_row(), 2);
    }

    void printSendsTheJobAndReportsInTheStatusWindow() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("L1"));
        w->window->command(ID_PRINT)->trigger();  // commits the open editor first
        QCOMPARE(w->printer.jobs().size(), std::size_t{1});
        QCOMPARE(w->window->statusWindow()->statusText(),
                 QStringLiteral("全部打印内容传输完成，请等待打印结束！"));
        QVERIFY(!w->window->statusWindow()->isVisible());
        QCOMPARE(w->clock.sleeps, std::vector<int>({2000}));
        QVERIFY(w->prompts.messages.empty());
    }

    // The picker's symbols go to the cell being edited, after the editor has committed what was
    // typed; the grid shows them at once.
    void symbolButtonAppendsToTheCellBeingEdited() {
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("PE"));
        w->prompts.symbols.push_back(std::string("\xAA\xA1\xAA\xED"));
        w->window->command(ID_SYMBOL)->trigger();
        QCOMPARE(w->prompts.symbol_runs, 1);
        QVERIFY(w->Editor() == nullptr);
        const QString shown = QStringLiteral("PE") + QChar(0xE000) + QChar(0xE04C);
        QCOMPARE(w->Cell(0, COL_TEXT), shown);
        QCOMPARE(w->grid()->model()->index(0, COL_TEXT).data().toString(), shown);
        QVERIFY(w->prompts.messages.empty());
    }

    // A five-row, two-line wire list typed without the mouse: a character typed on the grid opens
    // the editor, Tab walks 字段内容 -> 下行内容 -> 重复 -> the next row, Ctrl+S commits and saves
    // under the name as typed; then Delete, Ctrl+Z, Ctrl+C and F2 on the grid.
    void wireListTypedWithoutAMouse() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("配电柜B"));
        w->grid()->setFocus(Qt::OtherFocusReason);
        const QStringList line1 = {"W001", "W002", "W003", "W004", "W005"};
        const QStringList line2 = {"X1:1", "X1:2", "X1:3", "X2:1", "X2:2"};
        for (int i = 0; i < 5; ++i) {
            if (i == 0) {
                QTest::keyClicks(w->grid(), line1[i].left(1));  // opens the editor on 字段内容
                QVERIFY(w->Editor() != nullptr);
                QTest::keyClicks(w->Editor(), line1[i].mid(1));
            } else {
                QVERIFY(w->Editor() != nullptr);
                QCOMPARE(w->Editor()->row(), i);
                QCOMPARE(w->Editor()->column(), COL_TEXT);
                QTest::keyClicks(w->Editor(), line1[i]);
            }
            QTest::keyClick(w->Editor(), Qt::Key_Tab);
            QCOMPARE(w->Editor()->column(), COL_TEXT2);
            QTest::keyClicks(w->Editor(), line2[i]);
            QTest::keyClick(w->Editor(), Qt::Key_Tab);
            QCOMPARE(w->Editor()->column(), COL_REPEAT);
            QTest::keyClicks(w->Editor(), QString::number(i + 1));
            if (i < 4) {
                QTest::keyClick(w->Editor(), Qt::Key_Tab);
            }
        }
        // The material box never took a typed character.
        QCOMPARE(Box(Control::Material)->currentIndex(), 0);
        w->prompts.files.push_back(QFile::encodeName(name).toStdString());
        QTest::keyClick(w->Editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w->Editor() == nullptr);
        QVERIFY(!w->prompts.unexpected);
        const QString saved = name + QStringLiteral(".qvk");
        QVERIFY(QFile::exists(saved));
        const files::ReadResult r =
            files::read_job_file(QFile::encodeName(saved).toStdString(), model::JobSettings{});
        QVERIFY(r.ok());
        QCOMPARE(r.records.size(), 5);
        int i = 0;
        for (const model::SegmentNode* n = r.records.head(); n != nullptr; n = n->next, ++i) {
            QCOMPARE(std::string(model::record_text(*n)),
                     model::join_lines(line1[i].toStdString(), line2[i].toStdString()));
            QCOMPARE(int{n->repeat}, i + 1);
        }
        QVERIFY(!w->window->isWindowModified());

        // Delete empties the current row's text cell as one step; Ctrl+Z brings it back.
        w->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
        QCOMPARE(w->Cell(4, COL_TEXT), QString());
        QTest::keyClick(w->grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Cell(4, COL_TEXT), QStringLiteral("W005"));
        // Ctrl+C: every row is ticked, so all five go, tab-separated.
        QTest::keyClick(w->grid(), Qt::Key_C, Qt::ControlModifier);
        const QStringList copied =
            QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 5);
        QCOMPARE(copied[1], QStringLiteral("W002\tX1:2\t2"));
        // F2 opens the editor on the current cell; Escape leaves it as it was.
        QTest::keyClick(w->grid(), Qt::Key_F2);
        QVERIFY(w->Editor() != nullptr);
        QTest::keyClick(w->Editor(), Qt::Key_Escape);
        QVERIFY(w->Editor() == nullptr);
        // Insert adds a row.
        QTest::keyClick(w->grid(), Qt::Key_Insert);
        QCOMPARE(w->editor().grid().GetItemCount(), 6);
    }

    void savedProjectOpensAgainIntoTheGrid() {
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.filePath("job.qvk")).toStdString();
        w->ClickCell(0, COL_TEXT);
        Type(w->Editor(), QStringLiteral("电源"));
        QTest::keyClick(w->Editor(), Qt::Key_Return);
        Type(w->Editor(), QStringLiteral("K2"));
        w->prompts.files.push_back(path);
        w->window->command(ID_FILE_SAVE)->trigger();
        QVERIFY(QFile::exists(QString::fromStdString(path)));

        testing::Window fresh;
        fresh.prompts.files.push_back(path);
        fresh.prompts.answers.push_back(true);  // replace what the grid holds
        fresh.window->command(ID_FILE_OPEN)->trigger();
        QVERIFY(!fresh.prompts.unexpected);
        QCOMPARE(fresh.grid()->model()->rowCount(), 2);
        QCOMPARE(fresh.Cell(0, COL_TEXT), QStringLiteral("电源"));
        QCOMPARE(fresh.Cell(1, COL_TEXT), QStringLiteral("K2"));
        QCOMPARE(fresh.grid()->model()->index(1, COL_TEXT).data().toString(), QStringLiteral("K2"));
    }

    void excelImportButtonFillsTheGridFromAWorkbook() {
        const QString samples =
            qEnvironmentVariable("QVPRT_SAMPLES", QStringLiteral("../shared/samples"));
        if (!QFile::exists(samples + QStringLiteral("/spreadsheets/MANIFEST.tsv"))) {
            QSKIP("the shared samples are not on this machine");
        }
        w->prompts.files.push_back(
            QFile::encodeName(samples +
                              QStringLiteral("/spreadsheets/xlsx-excel-cn-blanks-decimals.xlsx"))
                .toStdString());
        w->window->command(ID_EXCEL_IMPORT)->trigger();
        QVERIFY(!w->prompts.unexpected);
        QVERIFY(w->prompts.messages.empty());
        QCOMPARE(w->grid()->model()->rowCount(), 18);
        QCOMPARE(w->grid()->model()->index(0, COL_TEXT).data().toString(), QStringLiteral("1"));
        QCOMPARE(w->grid()->model()->index(0, COL_TEXT2).data().toString(),
                 QStringLiteral("测试1"));
        // Column C holds 1234.567: no whole number, so no count.
        QCOMPARE(w->grid()->model()->index(0, COL_REPEAT).data().toString(), QStringLiteral("1"));
        QCOMPARE(w->grid()->model()->index(0, COL_FONTSIZE).data().toString(), QStringLiteral("3"));
        QCOMPARE(w->grid()->model()->index(17, COL_NUMBER).data().toString(), QStringLiteral("18"));
        QCOMPARE(w->editor().current_row(), 0);
    }

    void ctrlVPastesACopiedRangeButStaysPlainInTheCellEditor() {
        QGuiApplication::clipboard()->setText(
            QStringLiteral("W1\t电源\t2\r\nW2\t\t3\r\nW3\t\t\r\n"));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->grid()->model()->rowCount(), 3);
        QCOMPARE(w->Cell(0, COL_TEXT2), QStringLiteral("电源"));
        QCOMPARE(w->Cell(1, COL_REPEAT), QStringLiteral("3"));
        QCOMPARE(w->grid()->model()->index(2, COL_TEXT).data().toString(), QStringLiteral("W3"));

        // A single value goes into the current row's text cell.
        w->ClickCell(2, COL_NUMBER);
        QGuiApplication::clipboard()->setText(QStringLiteral("K7\r\n"));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->Cell(2, COL_TEXT), QStringLiteral("K7"));

        // With the cell editor open, paste is the editor's own.
        w->ClickCell(1, COL_TEXT);
        QVERIFY(w->Editor() != nullptr);
        QGuiApplication::clipboard()->setText(QStringLiteral("X\tY"));
        QTest::keyClick(w->Editor(), Qt::Key_End);
        QTest::keyClick(w->Editor(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w->Editor()->text().startsWith(QStringLiteral("W2X")));
        QCOMPARE(w->grid()->model()->rowCount(), 3);
        QCOMPARE(w->Cell(2, COL_TEXT), QStringLiteral("K7"));
    }

    void startUpWithoutAPrinterWarnsOnceAndOpens() {
        w = std::make_unique<testing::Window>(false);
        QCOMPARE(w->prompts.Texts(),
                 std::vector<std::string>({"端口打开错误, 请确认打印机已经正确联机！"}));
        QCOMPARE(w->editor().usb_ready(), 0);
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        QCOMPARE(w->Cell(0, COL_CURRENT), QStringLiteral("★"));
    }

    void f1OpensTheAboutBox() {
        QString title;
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<AboutDialog*>(box) != nullptr);
            title = box->windowTitle();
            for (QLabel* l : box->findChildren<QLabel*>()) {
                if (!l->text().isEmpty()) {
                    texts << l->text();
                }
            }
            const auto buttons = box->findChildren<QPushButton*>();
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons[0]->text(), QStringLiteral("确定"));
            buttons[0]->click();
        });
        QTest::keyClick(w->window.get(), Qt::Key_F1);
        QCOMPARE(title, QStringLiteral("关于 QvprtTest"));
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].contains(QStringLiteral(QVPRT_VERSION)));
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    qvprt::ui::WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
