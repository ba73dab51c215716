#pragma once
// The preview strip "打印预览" shows over the bottom of the main window.
// The picture of the job over the main window's bottom strip, its horizontal
// scroll bar, and a timer that widens the picture and brings the current segment into view. The
// zoom sits at the scroll bar's right end: 标准 is the strip's own look, a percentage shows the
// job at that much of its true size (100 %: a millimetre of tube is a millimetre on the screen).
// Ctrl + wheel and Ctrl + plus/minus step it; it is kept in the settings for the next start.

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "editor/preview_scroll.h"
#include "layout/compile.h"
#include "model/job_settings.h"
#include "model/segment_list.h"

class QScrollBar;
class QToolButton;

namespace qvprt::ui {

class PreviewPicture;

class PreviewStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kScrollBarHeight = 20;
    static constexpr int kFirstAdjustMs = 100;
    static constexpr int kAdjustMs = 500;
    static constexpr int kZoomButton = 22;  // the − and + buttons' width
    static constexpr int kZoomBox = 64;     // the zoom's own button

    explicit PreviewStrip(QWidget* parent = nullptr);

    // Moves the strip onto `rect` (the parent's coordinates); the picture keeps its scroll state.
    void Reposition(const QRect& rect);
    // Takes effect at the next paint.
    void SetPreviewHeight(double millimetres);
    void ShowSegments(const layout::CompiledJob& job);
    // A click made another row current: the marker moves there and the strip scrolls it into view.
    void ShowCurrentRow(int row);

    PreviewPicture* picture() const { return picture_; }
    QScrollBar* scrollBar() const { return bar_; }
    const editor::PreviewScroll& scroll() const { return scroll_; }
    QTimer* adjustTimer() { return &timer_; }

    // One tick of the adjustment timer, without its restart.
    void Adjust();

    // proof::kStandardZoom or a percentage; kept in the settings.
    void SetZoom(int percent);
    int zoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    // The zoom at which the band and its cut marks fill the picture's height.
    void ZoomToFit();
    // Screen pixels per millimetre at 100 %, calibration included.
    double PixelsPerMm() const;
    QToolButton* zoomButton() const { return zoom_button_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayoutChildren();
    void OnTimer();
    void OnScrollAction(int action);
    void SyncBar();
    void ApplyZoom();

    PreviewPicture* picture_;
    QScrollBar* bar_;
    QToolButton* out_;
    QToolButton* zoom_button_;
    QToolButton* in_;
    int zoom_ = 0;
    QTimer timer_;
    editor::PreviewScroll scroll_;
    editor::PreviewAdjuster adjuster_;
};

}  // namespace qvprt::ui
