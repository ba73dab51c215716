// Pictures of the preview strip for a person to check: PNGs in the build folder.
#include <QDir>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "model/coded_values.h"
#include "preview_harness.h"
#include "proof/zoom.h"
#include "ui/build_dir.h"

namespace qvprt::ui {
namespace {

using testing::PreviewHarness;

// Returns the path whether or not the write succeeded; a failed write only logs a warning.
QString Save(PreviewHarness& h, const char* name) {
    const QString path = testing::build_path(QStringLiteral("qvprt-preview-") +
                                             QString::fromLatin1(name) + QStringLiteral(".png"));
    // Showing the strip and processing events lets the grab capture a laid-out, painted widget.
    h.strip.show();
    QApplication::processEvents();
    const QImage shot = h.strip.grab().toImage();
    if (!shot.save(path)) {
        qWarning("cannot write %s", qPrintable(path));
    }
    qInfo("screenshot: %s", qPrintable(path));
    return path;
}

class PreviewScreenshots : public QObject {
    Q_OBJECT
  private slots:
    // The zoom a shot sets is kept in a settings file of the test's own.
    void initTestCase() {
        // Test mode sends QStandardPaths locations to test folders, and removing the key means
        // each run starts from the default zoom.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("preview/stripZoom"));
    }
    void cleanupTestCase() { QSettings().remove(QStringLiteral("preview/stripZoom")); }

    // The job from its lengths in dots at 50, 100 and 400 %, and the three cut modes at 100 %:
    // a strip as tall as in a window that fills a 1280 × 1024 screen.
    void zoomed_data() {
        // One zoom percentage and one cut mode per row of data.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<char>("cut");
        QTest::newRow("zoom-50") << 50 << model::kCutHalf;
        QTest::newRow("zoom-100") << 100 << model::kCutHalf;
        QTest::newRow("zoom-400") << 400 << model::kCutHalf;
        QTest::newRow("zoom-100-none") << 100 << model::kCutNone;
        QTest::newRow("zoom-100-line") << 100 << model::kCutLine;
    }
    void zoomed() {
        QFETCH(int, zoom);
        QFETCH(char, cut);
        // Built 200 px high, unlike the 80 px default.
        PreviewHarness h(QSize(1000, 200));
        editor::testing::Settings(h.editor).cut_mode = cut;
        // Each entry gives a row's texts, fixed length and repeat count.
        const struct {
            const char* text;
            const char* text2;
            int length_dots;  // 0: as long as its text
            int repeat;
        } rows[] = {
            {"L1-101", "", 240, 1}, {"电源 A相", "", 0, 1}, {"N-PE", "", 120, 3},
            {"K1", "线号", 240, 1}, {"W№", "", 180, 1},
        };
        for (int r = 0; r < 5; ++r) {
            model::SegmentNode& n = h.Row(r, rows[r].text, rows[r].text2);
            // Size 2 replaces the harness default of 3.
            n.font_size = 2;
            // A nonzero length turns automatic length off and fixes the segment at that many dots.
            if (rows[r].length_dots != 0) {
                n.auto_length = 0;
                n.length_dots = static_cast<std::uint16_t>(rows[r].length_dots);
            }
            model::set_repeat(n, rows[r].repeat);
        }
        // Row 4 becomes a natural serial from 8 to 10.
        PreviewHarness::Serial(*editor::testing::Records(h.editor).at(4), 'n', "8", "10");
        // Row 1 is made current so the marker sits over the second segment.
        h.editor.MakeRowCurrent(1);
        // The zoom is set before the preview so the layout uses it.
        h.strip.SetZoom(zoom);
        h.Preview();
        // Scrolls back to the start, so each shot begins at the job's first segment wherever the
        // adjustment left the view.
        h.strip.scrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QVERIFY(!Save(h, QTest::currentDataTag()).isEmpty());
        // Puts the standard zoom back, because the zoom is kept in settings and would otherwise
        // carry into the next data row.
        h.strip.SetZoom(proof::kStandardZoom);
    }

    void shortJob() {
        // Uses the default 1000 × 80 strip.
        PreviewHarness h;
        h.Row(0, "L1-101");
        h.Row(1, "电源 A相").font_size = 4;
        // The third row is repeated three times.
        model::set_repeat(h.Row(2, "N-PE"), 3);
        h.Row(3, "KM1:13").font_size = 2;
        h.editor.MakeRowCurrent(1);
        h.Preview();
        QVERIFY(!Save(h, "short").isEmpty());
    }
    // The second and fourth segments are wider than their 20 mm: red frames.
    void overflowFrames() {
        PreviewHarness h;
        // The same four texts are each fixed at 240 dots.
        const char* texts[] = {"L1-101", "FH1:Val_A", "N-PE", "0002-K16:13"};
        for (int row = 0; row < 4; ++row) {
            model::SegmentNode& n = h.Row(row, texts[row]);
            n.auto_length = 0;
            n.length_dots = 240;
        }
        h.editor.MakeRowCurrent(0);
        h.Preview();
        QVERIFY(!Save(h, "overflow").isEmpty());
    }
    void longJobScrolledToAMiddleRow() {
        PreviewHarness h;
        for (int r = 0; r < 1000; ++r) {
            // Texts run from "X1-1000" to "X1000-1", so their widths vary along the job.
            const std::string t = "X" + std::to_string(r + 1) + "-" + std::to_string(1000 - r);
            model::set_repeat(h.Row(r, t.c_str()), 2);
        }
        // With row 500 current, the preview must have scrolled away from the start, as the next
        // check requires.
        h.editor.MakeRowCurrent(500);
        h.Preview();
        QVERIFY(h.strip.scroll().position() > 0);
        QVERIFY(!Save(h, "long-middle").isEmpty());
    }
    void verticalText() {
        PreviewHarness h;
        // Material "LAB" with parameter index 2, the setting that gives a 12 mm preview height.
        editor::testing::Settings(h.editor).material_code = {'L', 'A', 'B', 0};
        editor::testing::Settings(h.editor).material_param_index = 2;
        model::SegmentNode& a = h.Row(0, "竖排ABC");
        // This direction value is the one the symbol test sets for its vertical case.
        a.direction = {'1', '3'};
        a.decoration = 'F';
        h.Row(1, "横排ABC").decoration = 'F';
        // A second text gives this row two lines.
        model::SegmentNode& c = h.Row(2, "K1", "线号");
        c.direction = {'1', '3'};
        c.font_size = 2;
        h.Preview();
        QVERIFY(!Save(h, "vertical").isEmpty());
    }
    // Symbols and both script marks (U+E000.. and U+E051/U+E052 as the grid holds them) in our
    // font, among the Song face's characters, across and turned.
    void symbolsAndMarks_data() {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("symbols-horizontal") << false;
        QTest::newRow("symbols-vertical") << true;
    }
    void symbolsAndMarks() {
        QFETCH(bool, vertical);
        PreviewHarness h;
        editor::testing::Settings(h.editor).material_code = {'L', 'A', 'B', 0};
        editor::testing::Settings(h.editor).material_param_index = 2;
        // The strings put private-use code points among ordinary letters and Chinese characters.
        const char* rows[] = {"\uE000PE 接地", "X\uE0512 Y\uE052a", "\uE002\uE013 \uE020",
                              "220V \uE030 \uE02D", "\uE040 \uE044\uE04B"};
        for (int i = 0; i < 5; ++i) {
            model::SegmentNode& n = h.Row(i, rows[i]);
            n.decoration = 'F';
            if (vertical) {
                // Only the vertical data row turns the text.
                n.direction = {'1', '3'};
            }
        }
        h.Preview();
        QVERIFY(!Save(h, QTest::currentDataTag()).isEmpty());
    }
    void bordersAndUnderlines() {
        PreviewHarness h;
        editor::testing::Settings(h.editor).material_code = {'L', 'A', 'B', 0};
        // Parameter index 1 of the same material.
        editor::testing::Settings(h.editor).material_param_index = 1;
        h.Row(0, "BORDER").decoration = 'F';
        h.Row(1, "UNDER").decoration = 'L';
        // The three decoration codes: F, L and N.
        h.Row(2, "PLAIN").decoration = 'N';
        model::SegmentNode& d = h.Row(3, "TWO", "LINES");
        d.decoration = 'F';
        d.font_size = 2;
        model::SegmentNode& e = h.Row(4, "UP", "DOWN");
        e.decoration = 'L';
        e.font_size = 2;
        // A long text held at a fixed 240 dots, as in the overflow shot.
        model::SegmentNode& f = h.Row(5, "FIXED-CENTRED-TOO-LONG");
        f.decoration = 'F';
        f.auto_length = 0;
        f.length_dots = 240;
        h.Preview();
        QVERIFY(!Save(h, "borders").isEmpty());
    }
    void serialCopies() {
        PreviewHarness h;
        // Each row uses a different serial kind: natural 8 to 11, padded 5 to 7, upper C to A, and
        // lower a to c.
        PreviewHarness::Serial(h.Row(0, "W№"), 'n', "8", "11");
        PreviewHarness::Serial(h.Row(1, "P№"), 'p', "5", "7");
        model::SegmentNode& c = h.Row(2, "№相");
        PreviewHarness::Serial(c, 'U', "C", "A");
        // The upper-case serial row is also repeated twice.
        model::set_repeat(c, 2);
        PreviewHarness::Serial(h.Row(3, "x№"), 'l', "a", "c");
        h.Preview();
        QVERIFY(!Save(h, "serial").isEmpty());
    }
};

}  // namespace
}  // namespace qvprt::ui

// Creates the application and runs every private slot of PreviewScreenshots.
QTEST_MAIN(qvprt::ui::PreviewScreenshots)
#include "preview_screenshot_test.moc"
