// The serial-number dialog: it opens on the stored range, a type change empties the edits, the
// range preview follows the typing, OK refuses an empty edit and keeps the dialog open.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "ui/aids/SerialNumberDialog.h"
#include "ui/build_dir.h"
#include "ui/editor/Application.h"
#include "ui/grid/FilteredEdit.h"

namespace qvprt::ui {
namespace {

using editor::SerialChoice;
using editor::SerialType;

// Builds the expected choice through editor::AcceptSerial, the same acceptance step the dialog's
// result is compared against. std::get throws if the variant holds anything but a SerialChoice, so
// a refused range stops the test at once.
SerialChoice Stored(SerialType type, const char* start, const char* end) {
    return std::get<SerialChoice>(editor::AcceptSerial(type, start, end));
}

class SerialDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void opensOnTheStoredRange() {
        SerialNumberDialog dlg(Stored(SerialType::Upper, "B", "F"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("设置序号"));
        // Wider than the template's 210 units, so "0-999" has room (238 units of 1.5 px).
        QCOMPARE(dlg.size(), QSize(357, 159));
        QVERIFY(dlg.radio(SerialType::Upper)->isChecked());
        QCOMPARE(dlg.startEdit()->text(), QStringLiteral("B"));
        QCOMPARE(dlg.endEdit()->text(), QStringLiteral("F"));
        // B to F counts B, C, D, E and F, which is 5. The preview shows the first two, an
        // ellipsis, then the last.
        QCOMPARE(dlg.rangeLabel()->text(), QStringLiteral("共5个：B, C, … F"));
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(242, 243, 246));

        // A default choice opens on Natural with a three-character start edit and no preview until
        // something is typed.
        SerialNumberDialog fresh(SerialChoice{});
        QVERIFY(fresh.radio(SerialType::Natural)->isChecked());
        QCOMPARE(fresh.startEdit()->maxLength(), 3);
        QCOMPARE(fresh.rangeLabel()->text(), QString());
    }

    // Clicking another type clears both edits rather than converting their text. The Lower type
    // then limits each edit to one character.
    void typeChangeEmptiesTheEditsAndSetsTheirMode() {
        SerialNumberDialog dlg(Stored(SerialType::Natural, "7", "12"));
        dlg.show();
        QTest::mouseClick(dlg.radio(SerialType::Lower), Qt::LeftButton);
        QCOMPARE(dlg.startEdit()->text(), QString());
        QCOMPARE(dlg.endEdit()->text(), QString());
        QCOMPARE(dlg.startEdit()->maxLength(), 1);
        dlg.startEdit()->setFocus();
        QTest::keyClicks(dlg.startEdit(), QStringLiteral("B7"));  // a lower-case letter only
        // The upper-case B is folded to b rather than refused. The 7 is refused, and the
        // one-character limit would stop it anyway.
        QCOMPARE(dlg.startEdit()->text(), QStringLiteral("b"));
        QTest::keyClicks(dlg.endEdit(), QStringLiteral("e"));
        // b to e counts b, c, d and e, which is 4.
        QCOMPARE(dlg.rangeLabel()->text(), QStringLiteral("共4个：b, c, … e"));
    }

    void okRefusesAnEmptyEditAndRewritesANaturalStart() {
        SerialNumberDialog dlg(SerialChoice{});
        dlg.show();
        QTest::keyClicks(dlg.endEdit(), QStringLiteral("12"));
        QString shown;
        // The refusal's QMessageBox runs modally inside the OK click, so mouseClick does not
        // return until it closes. This zero-delay timer fires inside that nested loop, records the
        // text and accepts the box; without it the test would hang.
        QTimer::singleShot(0, this, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("开始序号不能为空！"));
        // After the refusal the dialog is still open, and the user keeps the typed end value.
        QVERIFY(dlg.isVisible());
        QTest::keyClicks(dlg.startEdit(), QStringLiteral("007"));
        // The leading zeros of 007 are dropped in the preview, and 7 to 12 is six numbers.
        QCOMPARE(dlg.rangeLabel()->text(), QStringLiteral("共6个：7, 8, … 12"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The accepted start is "7", not the typed "007", because it equals what AcceptSerial
        // stores for "7" to "12".
        QCOMPARE(dlg.choice(), Stored(SerialType::Natural, "7", "12"));
        // This only checks that the Padded look renders and saves into the build directory for a
        // person to inspect.
        SerialNumberDialog look(Stored(SerialType::Padded, "1", "12"));
        look.show();
        QApplication::processEvents();
        QVERIFY(look.grab().toImage().save(
            testing::build_path(QStringLiteral("qvprt-serial-dialog-padded.png"))));
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    qvprt::ui::SerialDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "serial_dialog_test.moc"
