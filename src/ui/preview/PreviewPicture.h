#pragma once
// The picture inside the preview strip, what the user sees of the job.
// The material band, every copy of every enabled
// segment with its box, border or underline and tick, and the red marker over the current row's
// segment. The job is laid out once when it is shown; a paint draws only the copies that meet the
// exposed area, at the scroll origin the strip gives.
//
// At a zoom percentage the picture shows the job as the printer makes it instead: each copy as
// long as the tube it takes, its cut marks, the text at its size, scaled from printer dots to
// the screen. Scrolling, the marker and clicks work the same in both.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "layout/preview_layout.h"
#include "model/job_settings.h"
#include "model/segment_list.h"
#include "proof/proof_strip.h"
#include "proof/zoom.h"
#include "ui/preview/preview_text.h"

namespace qvprt::ui {

class PreviewPicture : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewPicture(QWidget* parent = nullptr);

    // Lays the compiled job out; the caller then asks for a repaint. The layout keeps its own
    // copy: the job may go afterwards.
    void SetSegments(const layout::CompiledJob& job);
    // Another row became current: the marker moves there without a new layout.
    void SetCurrentRow(int row);
    // proof::kStandardZoom for the strip's own look, or a percentage drawn at `pixels_per_dot`.
    void SetZoom(int percent, double pixels_per_dot);
    int zoom() const { return zoom_; }
    double pixelsPerDot() const { return pixels_per_dot_; }
    // Picture x of a place on the tube (dots) at a percentage zoom.
    std::int64_t DotsToX(double dots) const;
    void SetHeightMm(double millimetres) { height_mm_ = millimetres; }
    double GetHeightMm() const { return height_mm_; }
    std::int64_t GetContentWidth() const { return content_width_; }
    std::int64_t GetMarkX() const { return mark_x_; }

    // Picture x shown at the widget's left edge.
    void SetOrigin(std::int64_t x);
    std::int64_t origin() const { return origin_; }
    // How far the band reaches: the widget's width until the strip widens the picture.
    void SetPictureWidth(std::int64_t width);
    std::int64_t pictureWidth() const;

    // Paints the part `exposed` (widget coordinates) of a surface of `size`; what paintEvent does,
    // callable on any painter.
    void Paint(QPainter& painter, const QRect& exposed, const QSize& size);

    const layout::PreviewLayout& previewLayout() const { return layout_; }
    const proof::StripIndex& stripIndex() const { return index_; }
    const layout::CompiledJob& job() const { return job_; }
    int dpi() const { return measurer_.dpi(); }

  signals:
    // The user clicked a segment: the job's row it belongs to.
    void segmentClicked(int row);
    // Ctrl + wheel: +1 a step in, -1 a step out.
    void zoomWheel(int step);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void DrawCopy(QPainter& painter, const layout::PreviewCopy& copy, int yc);
    void Build();
    void DrawMarker(QPainter& painter, std::int64_t m, std::int64_t x0, std::int64_t x1) const;
    void PaintDots(QPainter& painter, const QRect& exposed, const QSize& size);

    double height_mm_ = 9.0;
    std::int64_t content_width_ = 0;
    std::int64_t mark_x_ = 0;
    std::int64_t origin_ = 0;
    std::int64_t picture_width_ = 0;  // 0: the widget's width
    layout::PreviewLayout layout_;
    QtTextMeasurer measurer_;
    int zoom_ = proof::kStandardZoom;
    double pixels_per_dot_ = 0;
    // The job as last shown, for a change between the two looks; the index is only built at a
    // percentage zoom, the layout only in the standard look.
    layout::CompiledJob job_;
    proof::StripIndex index_;
    std::vector<int> marker_rows_;  // the current rows, for the markers at a percentage zoom
};

}  // namespace qvprt::ui
