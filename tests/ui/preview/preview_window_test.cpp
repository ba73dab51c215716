// The preview strip inside the main window: over the bottom strip, fed by the toolbar's preview
// command and by the material box.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "ui/build_dir.h"
#include "ui/editor/Application.h"
#include "ui/preview/PreviewPicture.h"
#include "ui/preview/PreviewStrip.h"
#include "ui_helpers.h"

namespace qvprt::ui {
namespace {

// Each slot builds its own testing::Window, so rows, size and zoom set in one case do not carry
// into the next; only the screenshot case touches saved settings.
class PreviewWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void stripLiesOverTheBottomStrip() {
        testing::Window w;
        PreviewStrip* strip = w.window->previewWindow();
        QVERIFY(strip != nullptr);
        QVERIFY(strip->isVisible());
        QWidget* bottom = w.window->control(IDC_BOTTOM_STRIP);
        // The strip must take the bottom strip's exact rectangle, not just overlap it; this is
        // checked again after a resize and after a move, so it has to follow the layout each time.
        QCOMPARE(strip->geometry(), bottom->geometry());
        // The window state is cleared first so that the resize below applies to a normal window.
        w.window->setWindowState(Qt::WindowNoState);
        w.window->resize(1100, 760);
        // Lets the resize's layout work run before the geometries are compared.
        QApplication::processEvents();
        QCOMPARE(strip->geometry(), bottom->geometry());
        // The picture fills the strip's height except for the band kept for the scroll bar.
        QCOMPARE(strip->picture()->height(), strip->height() - PreviewStrip::kScrollBarHeight);
        w.window->move(40, 30);
        QCOMPARE(strip->geometry(), bottom->geometry());
    }

    void previewCommandShowsTheJob() {
        testing::Window w;
        QAction* preview = w.window->command(ID_PREVIEW);
        QVERIFY(preview->isEnabled());
        QCOMPARE(preview->text(), QStringLiteral("打印预览"));
        editor::Editor& e = w.editor();
        // The editor starts with one row, so one AddRow gives rows 0 and 1 for the two cells set
        // below.
        e.AddRow();
        editor::testing::Grid(e).SetCellText(0, editor::COL_TEXT, "A1");
        editor::testing::Grid(e).SetCellText(1, editor::COL_TEXT, "B2");
        preview->trigger();
        const auto& layout = w.window->previewWindow()->picture()->previewLayout();
        // Two filled rows give two copies in the preview layout.
        QCOMPARE(layout.copy_count(), std::int64_t{2});
        QCOMPARE(w.window->previewWindow()->picture()->GetHeightMm(), 6.5);  // tube, 4.0
    }

    void previewCommandShowsTheJobSummary() {
        testing::Window w;
        // The summary line stays empty until a preview has been made.
        QVERIFY(w.window->summaryLine()->text().isEmpty());
        editor::Editor& e = w.editor();
        // Twelve rows A0 to A11: row 0 already exists, so AddRow runs only from the second pass
        // on.
        for (int i = 0; i < 12; ++i) {
            if (i > 0) {
                e.AddRow();
            }
            editor::testing::Grid(e).SetCellText(i, editor::COL_TEXT, "A" + std::to_string(i));
        }
        w.window->control(int(editor::Control::RepeatEdit))->setFocus();
        QLineEdit* copies =
            static_cast<QLineEdit*>(w.window->control(int(editor::Control::CopiesEdit)));
        // Selecting first makes the typed "20" replace the old count instead of being appended to
        // it.
        copies->selectAll();
        QTest::keyClicks(copies, "20");
        w.window->command(ID_PREVIEW)->trigger();
        // 12 rows times 20 copies gives the 240 in the summary.
        QCOMPARE(w.window->summaryLine()->text(),
                 QStringLiteral("共12段，打印 240 个，材料约 4.8 米"));
    }

    void materialBoxSetsTheHeight() {
        testing::Window w;
        QComboBox* box = static_cast<QComboBox*>(w.window->control(int(editor::Control::Material)));
        box->setFocus();
        // One Down press moves the box from index 0 to 1; the picture's height follows without any
        // preview command being triggered.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(w.window->previewWindow()->picture()->GetHeightMm(), 9.0);
    }

    // In the standard look, then at 100 % and 400 %, whose zoom goes to a settings file of the
    // test's own.
    void screenshotOfTheWindowWithItsPreview() {
        // This comes before the window is built so that the strip reads its zoom from the test's
        // own settings, which have had the saved zoom removed.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("preview/stripZoom"));
        testing::Window w;
        w.window->setWindowState(Qt::WindowNoState);
        w.window->resize(1280, 800);
        editor::Editor& e = w.editor();
        const char* rows[] = {"L1-101", "电源 A相", "N-PE 接地", "KM1:13"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                e.AddRow();
            }
            editor::testing::Grid(e).SetCellText(i, editor::COL_TEXT, text::gbk(rows[i]));
            // Each record gets font size 3 after its text is set.
            editor::testing::Records(e).at(i)->font_size = 3;
        }
        // Row 1 is made current so the marker sits on the second copy in the shot.
        e.MakeRowCurrent(1);
        w.window->command(ID_PREVIEW)->trigger();
        QApplication::processEvents();
        const QString path = testing::build_path(QStringLiteral("qvprt-preview-window.png"));
        QVERIFY(w.window->grab().toImage().save(path));
        qInfo("screenshot: %s", qPrintable(path));
        auto* strip = w.window->findChild<PreviewStrip*>();
        QVERIFY(strip != nullptr);
        // SetZoom stores the zoom, so the key is removed again at the end to leave later runs at
        // the standard look.
        for (const int zoom : {100, 400}) {
            strip->SetZoom(zoom);
            QApplication::processEvents();
            const QString zoomed =
                testing::build_path(QStringLiteral("qvprt-preview-window-%1.png").arg(zoom));
            QVERIFY(w.window->grab().toImage().save(zoomed));
            qInfo("screenshot: %s", qPrintable(zoomed));
        }
        QSettings().remove(QStringLiteral("preview/stripZoom"));
    }
};

}  // namespace
}  // namespace qvprt::ui

int main(int argc, char** argv) {
    // The program's own Application is built before qExec, so every slot runs under it.
    qvprt::ui::Application app(argc, argv);
    qvprt::ui::PreviewWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preview_window_test.moc"
