// The filtered edit box, the header's picture and the status window on their own.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "editor/editor_access.h"
#include "ui/editor/Application.h"
#include "ui/grid/FilteredEdit.h"
#include "ui/preview/StatusWindow.h"
#include "ui/style.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

class WidgetsTest : public QObject {
    Q_OBJECT
  private slots:
    // The rows rely on 1 and 2 being FILTER_DIGITS and FILTER_LETTERS, with 0 meaning no filter.
    // For letter case, 2 is upper, 1 is lower, and any other value, even 7, lets both through. A
    // limit of 0 means no length limit.
    void filteredEditFiltersAndCase_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("letterCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("upper letter") << 2 << 1 << 2 << "a"
                                      << "A";
        QTest::newRow("letters refuse digits") << 2 << 1 << 2 << "1"
                                               << "";
        // With lower case, AbC1- gives abc: the capitals are folded, and the digit and dash are
        // refused.
        QTest::newRow("lower letters") << 2 << 0 << 1 << "AbC1-"
                                       << "abc";
        QTest::newRow("case out of range is any") << 2 << 0 << 7 << "aB"
                                                  << "aB";
        // A limit of 3 cuts 1234 to 123; the fourth key is refused rather than replacing a digit.
        QTest::newRow("digits up to the limit") << 1 << 3 << 0 << "1234"
                                                << "123";
        QTest::newRow("digits refuse the rest") << 1 << 0 << 0 << "1a.2-中"
                                                << "12";
        QTest::newRow("no filter") << 0 << 0 << 0 << "a1中."
                                   << "a1中.";
    }
    void filteredEditFiltersAndCase() {
        QFETCH(int, filter);
        QFETCH(int, limit);
        QFETCH(int, letterCase);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        FilteredEdit edit;
        // With filter 0 the edit is left as built, so any character is taken.
        if (filter == FilteredEdit::FILTER_DIGITS) {
            edit.SetDigitsMode(limit);
        } else if (filter == FilteredEdit::FILTER_LETTERS) {
            edit.SetLettersMode(limit, letterCase);
        }
        // Type is used because the rows include 中, which QTest::keyClicks cannot send.
        testing::Type(&edit, typed);
        QCOMPARE(edit.GetEditText(), shown);
        // Backspace must still remove one character in every mode, so filtering never blocks
        // deletion.
        if (!shown.isEmpty()) {
            QTest::keyClick(&edit, Qt::Key_Backspace);
            QCOMPARE(edit.GetEditText(), shown.left(shown.size() - 1));
        }
    }

    // Column 0's box: outline, tick and face as painted, for what the rows' ticks make it show:
    // all ticked, none, some, and no box at all.
    void headerPaintsTheCheckBox_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("ticked") << editor::kHeaderCheckTicked;
        QTest::newRow("clear") << editor::kHeaderCheckClear;
        QTest::newRow("some") << editor::kHeaderCheckSome;
        QTest::newRow("none") << editor::kHeaderCheckNone;
    }
    void headerPaintsTheCheckBox() {
        QFETCH(int, state);
        testing::Window w;
        // A fresh window's header shows Ticked with no action. For Clear, the only row is
        // unticked. For Some, a second row is added and stays ticked while row 0 is cleared. None
        // cannot come from the rows and is set directly.
        editor::SegmentGrid& g = editor::testing::Grid(w.editor());
        if (state == editor::kHeaderCheckNone) {
            g.SetHeaderCheckState(editor::COL_CHECK, state);
        } else if (state != editor::kHeaderCheckTicked) {
            if (state == editor::kHeaderCheckSome) {
                w.editor().AddRow();
            }
            w.editor().SetRowCheck(0, false);
        }
        // HeaderCheckShown is worked out from the rows' ticks, apart from the None case set above.
        QCOMPARE(g.HeaderCheckShown(editor::COL_CHECK), state);
        QHeaderView* h = w.grid()->horizontalHeader();
        const QImage img = h->grab().toImage();
        const int left = GridHeader::kMargin;
        // The box starts kMargin pixels in and is centred vertically in the header, so these probe
        // offsets are measured from its top-left corner.
        const int top = (h->height() - GridHeader::kBoxSize) / 2;
        const QColor outline(51, 102, 153), tick(51, 153, 51);
        // Pixels 0 and 12 across, 6 down, lie on the left and right outline, which is drawn
        // whenever there is a box.
        QCOMPARE(img.pixelColor(left, top + 6) == outline, state != editor::kHeaderCheckNone);
        QCOMPARE(img.pixelColor(left + 12, top + 6) == outline, state != editor::kHeaderCheckNone);
        QCOMPARE(img.pixelColor(left + 9, top + 3) == tick, state == editor::kHeaderCheckTicked);
        QCOMPARE(img.pixelColor(left + 5, top + 9) == tick, state == editor::kHeaderCheckTicked);
        QCOMPARE(img.pixelColor(left + 3, top + 7) == tick, state == editor::kHeaderCheckTicked);
        QCOMPARE(img.pixelColor(left + 9, top + 5) == tick, state == editor::kHeaderCheckTicked);
        // This pixel never takes the tick colour, in any state.
        QCOMPARE(img.pixelColor(left + 9, top + 6) == tick, false);
        // These two pixels take the tick colour only in the Some state.
        QCOMPARE(img.pixelColor(left + 8, top + 8) == tick, state == editor::kHeaderCheckSome);
        QCOMPARE(img.pixelColor(left + 4, top + 4) == tick, state == editor::kHeaderCheckSome);
        // Face: the grid's background, beyond the last column too.
        QCOMPARE(img.pixelColor(img.width() - 3, h->height() / 2), kWindowColor);
        // The box's inside pixel matches the window colour only when no box is drawn, because a
        // drawn box has its own face.
        QCOMPARE(img.pixelColor(left + 1, top + 1) == kWindowColor,
                 state == editor::kHeaderCheckNone);
    }

    void statusWindowAnswers() {
        StatusWindow s;
        QCOMPARE(s.statusText(), QStringLiteral("正在处理打印数据..."));
        QVERIFY(s.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(s.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(s.label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(s.label()->font().pixelSize(), 16);
        s.show();
        QVERIFY(s.continueButton()->isHidden());
        QVERIFY(s.cancelButton()->isHidden());
        s.SetStatusText(QStringLiteral("全部打印内容传输完成，请等待打印结束！"));
        QCOMPARE(s.label()->text(), QStringLiteral("全部打印内容传输完成，请等待打印结束！"));

        // Showing the buttons resets the answer to NONE until one is clicked.
        s.ShowContinueCancel(true);
        QVERIFY(s.continueButton()->isVisible());
        QVERIFY(s.cancelButton()->isVisible());
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_NONE));
        // A click records the answer and hides the Continue button.
        QTest::mouseClick(s.continueButton(), Qt::LeftButton);
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_CONTINUE));
        QVERIFY(s.continueButton()->isHidden());
        // Still "shown" for the window: asking again changes nothing until it is withdrawn.
        s.ShowContinueCancel(true);
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_CONTINUE));
        QVERIFY(s.continueButton()->isHidden());
        s.ShowContinueCancel(false);
        // Withdrawing the buttons and asking again resets the answer to NONE.
        s.ShowContinueCancel(true);
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_NONE));

        // Escape does not close the status window.
        QTest::keyClick(&s, Qt::Key_Escape);
        QVERIFY(s.isVisible());
        // Cancel both records its answer and hides the whole window.
        QTest::mouseClick(s.cancelButton(), Qt::LeftButton);
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_CANCEL));
        QVERIFY(!s.isVisible());

        s.show();
        // In cancel-only mode the answer is AUTO at once, and only the Cancel button is shown.
        s.ShowCancelOnly(true);
        QCOMPARE(s.GetAnswer(), int(StatusWindow::ANSWER_AUTO));
        QVERIFY(s.continueButton()->isHidden());
        QVERIFY(s.cancelButton()->isVisible());
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    // The project's Application must be built before any widget. qExec then runs each private slot
    // in turn, once per data row.
    qvprt::ui::WidgetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "widgets_test.moc"
