#pragma once
// The preview strip "打印预览" shows over the bottom of the main window.
// The picture of the job over the main window's bottom strip, its horizontal
// scroll bar, and a timer that widens the picture and brings the current segment into view.

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "editor/preview_scroll.h"
#include "layout/compile.h"
#include "model/job_settings.h"
#include "model/segment_list.h"

class QScrollBar;

namespace qvprt::ui {

class PreviewPicture;

class PreviewStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kScrollBarHeight = 20;
    static constexpr int kFirstAdjustMs = 100;
    static constexpr int kAdjustMs = 500;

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

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayoutChildren();
    void OnTimer();
    void OnScrollAction(int action);
    void SyncBar();

    PreviewPicture* picture_;
    QScrollBar* bar_;
    QTimer timer_;
    editor::PreviewScroll scroll_;
    editor::PreviewAdjuster adjuster_;
};

}  // namespace qvprt::ui
