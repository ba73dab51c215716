// The preview strip at a zoom: the job drawn from its lengths in printer dots, the cut marks where
// the printer cuts, and the marker, scrolling and clicks working as in the standard look.
#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "model/coded_values.h"
#include "preview_harness.h"
#include "proof/zoom.h"

namespace qvprt::ui {
namespace {

using testing::PreviewHarness;

// Colours as an antialiased line of a pixel or less leaves them.
bool Reddish(QRgb c) {
    return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
}
bool Dark(QRgb c) {
    return qRed(c) < 150 && qGreen(c) < 150 && qBlue(c) < 150;
}
// Anything drawn on the band: text at 50 % is a few grey pixels.
bool Inked(QRgb c) {
    return qGreen(c) < 200;
}
bool Greyish(QRgb c) {
    return std::abs(qRed(c) - qGreen(c)) < 20 && std::abs(qGreen(c) - qBlue(c)) < 20 &&
           qRed(c) < 225;
}

// Any pixel in the columns x - 1 .. x + 1 between rows y0 and y1 that passes `is`.
template <typename Is>
bool AnyNear(const QImage& img, int x, int y0, int y1, Is is) {
    for (int cx = x - 1; cx <= x + 1; ++cx) {
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y) {
            if (cx >= 0 && cx < img.width() && is(img.pixel(cx, y))) {
                return true;
            }
        }
    }
    return false;
}

class PreviewZoomTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("preview/stripZoom"));
        QSettings().remove(QStringLiteral("preview/calibration"));
    }
    void cleanup() { QSettings().remove(QStringLiteral("preview/stripZoom")); }

    // Three copies of 20, 10 and 30 mm; every boundary carries the cut mark of the job's mode,
    // at 50, 100 and 400 %.
    void copiesAreAsLongAsTheirTubeWithTheirCuts_data() {
        QTest::addColumn<char>("cut");
        QTest::addColumn<int>("zoom");
        for (const char cut : {model::kCutNone, model::kCutHalf, model::kCutLine}) {
            for (const int zoom : {50, 100, 400}) {
                QTest::addRow("%c %d%%", cut, zoom) << cut << zoom;
            }
        }
    }
    void copiesAreAsLongAsTheirTubeWithTheirCuts() {
        QFETCH(char, cut);
        QFETCH(int, zoom);
        PreviewHarness h(QSize(1000, 200));
        editor::testing::Settings(h.editor).cut_mode = cut;
        const int lengths[] = {240, 120, 360};
        for (int r = 0; r < 3; ++r) {
            model::SegmentNode& n = h.Row(r, r == 1 ? "B2" : "A1");
            n.auto_length = 0;
            n.length_dots = static_cast<std::uint16_t>(lengths[r]);
        }
        h.strip.SetZoom(zoom);
        QImage img = h.Preview();
        PreviewPicture* p = h.strip.picture();
        const double ppd = p->pixelsPerDot();
        QVERIFY(std::abs(ppd * model::dots_per_mm - h.strip.PixelsPerMm() * zoom / 100.0) < 1e-9);
        QCOMPARE(p->stripIndex().length_dots(), std::int64_t{720});
        QCOMPARE(p->GetContentWidth(), p->DotsToX(720) + layout::kPreviewEndMargin);
        if (p->origin() != 0) {  // 400 % is wider than the strip: look from the start
            p->SetOrigin(0);
            img = h.Picture();
        }
        const double band = p->stripIndex().band_dots() * ppd;
        const int top = static_cast<int>(std::ceil((img.height() - band) / 2));
        const int bottom = static_cast<int>((img.height() + band) / 2);
        for (const int d : {0, 240, 360, 720}) {
            const int x = static_cast<int>(p->DotsToX(d));
            if (x >= img.width()) {
                continue;
            }
            switch (cut) {
                case model::kCutHalf:
                    QVERIFY2(AnyNear(img, x, top, bottom, Reddish), qPrintable(QString::number(d)));
                    break;
                case model::kCutLine:
                    QVERIFY2(AnyNear(img, x, top + 2, bottom - 2, Dark),
                             qPrintable(QString::number(d)));
                    break;
                default:
                    // No cut: a mark above and below the band, none across it.
                    QVERIFY(AnyNear(img, x, bottom, bottom + 4, Greyish));
                    QVERIFY(!AnyNear(img, x, top + 2, bottom - 2, Reddish));
                    break;
            }
        }
        // The 10 mm copy's text lies inside its length.
        int dark = 0;
        for (int x = static_cast<int>(p->DotsToX(240)) + 3; x < p->DotsToX(360) - 3; ++x) {
            for (int y = top + 2; y < bottom - 2; ++y) {
                dark += Inked(img.pixel(x, y)) ? 1 : 0;
            }
        }
        QVERIFY(dark > 0);
        // The standard look again: the strip's own layout.
        h.strip.SetZoom(proof::kStandardZoom);
        h.Preview();
        QCOMPARE(h.Copies().size(), std::size_t{3});
        QCOMPARE(p->GetContentWidth(), h.Layout().content_width());
    }

    // Scrolling, the marker and a click at 400 %, on a job far wider than the strip.
    void markerScrollAndClickAtAZoom() {
        PreviewHarness h(QSize(800, 120));
        for (int r = 0; r < 200; ++r) {
            h.Row(r, "W-100");
        }
        h.editor.MakeRowCurrent(100);
        h.strip.SetZoom(400);
        h.Preview();
        PreviewPicture* p = h.strip.picture();
        const proof::StripIndex& index = p->stripIndex();
        const std::int64_t mark =
            p->DotsToX(static_cast<double>(index.RowLeft(100))) - layout::kPreviewMarkerInset;
        QCOMPARE(p->GetMarkX(), mark);
        QCOMPARE(h.strip.scroll().position(), mark);
        QCOMPARE(p->origin(), mark);
        // The red marker is painted where the row begins.
        const QImage img = h.Picture();
        QCOMPARE(img.pixel(layout::kPreviewMarkerInset + 15, 12), qRgb(255, 0, 0));

        h.editor.MakeRowCurrent(150);
        h.Preview();
        QCOMPARE(p->origin(),
                 p->DotsToX(static_cast<double>(index.RowLeft(150))) - layout::kPreviewMarkerInset);
        // The end of the bar shows the last copy.
        h.strip.scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(p->origin() + 800, p->GetContentWidth());

        // A click inside row 150's copy makes it current.
        p->SetOrigin(p->DotsToX(static_cast<double>(index.RowLeft(150))) - 50);
        QSignalSpy clicked(p, &PreviewPicture::segmentClicked);
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(60, 50));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 150);
    }

    // Ctrl + wheel, Ctrl + minus and the strip's buttons step the zoom; the next strip starts
    // with the last one; the fit makes the band fill the picture's height.
    void zoomStepsAndIsKept() {
        {
            PreviewHarness h(QSize(800, 120));
            h.Row(0, "A1");
            h.Preview();
            QCOMPARE(h.strip.zoom(), proof::kStandardZoom);
            QCOMPARE(h.strip.zoomButton()->text(), QStringLiteral("标准"));
            PreviewPicture* p = h.strip.picture();
            QWheelEvent wheel(QPointF(10, 10), QPointF(p->mapToGlobal(QPoint(10, 10))), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(p, &wheel);
            QCOMPARE(h.strip.zoom(), 100);
            QCOMPARE(h.strip.zoomButton()->text(), QStringLiteral("100%"));
            h.strip.ZoomIn();
            QCOMPARE(h.strip.zoom(), 150);
            h.strip.show();
            QApplication::setActiveWindow(&h.strip);
            QVERIFY(QTest::qWaitForWindowActive(&h.strip));
            QTest::keyClick(&h.strip, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(h.strip.zoom(), 100);
            h.strip.ZoomToFit();
            const double band_px =
                (p->stripIndex().band_dots() + 2 * model::dots_per_mm) * p->pixelsPerDot();
            QVERIFY(band_px <= p->height());
            QVERIFY(band_px > p->height() * 0.9);
            h.strip.SetZoom(400);
        }
        PreviewHarness again(QSize(800, 120));
        QCOMPARE(again.strip.zoom(), 400);
        QCOMPARE(again.strip.picture()->zoom(), 400);
    }
};

}  // namespace
}  // namespace qvprt::ui

QTEST_MAIN(qvprt::ui::PreviewZoomTest)
#include "preview_zoom_test.moc"
