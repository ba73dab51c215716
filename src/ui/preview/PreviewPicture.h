#pragma once
// The picture inside the preview strip, what the user sees of the job.
// The material band, every copy of every enabled
// segment with its box, border or underline and tick, and the red marker over the current row's
// segment. The job is laid out once when it is shown; a paint draws only the copies that meet the
// exposed area, at the scroll origin the strip gives.

#include <QWidget>
#include <cstdint>

#include "layout/preview_layout.h"
#include "model/job_settings.h"
#include "model/segment_list.h"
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
    int dpi() const { return measurer_.dpi(); }

  signals:
    // The user clicked a segment: the job's row it belongs to.
    void segmentClicked(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void DrawCopy(QPainter& painter, const layout::PreviewCopy& copy, int yc);

    double height_mm_ = 9.0;
    std::int64_t content_width_ = 0;
    std::int64_t mark_x_ = 0;
    std::int64_t origin_ = 0;
    std::int64_t picture_width_ = 0;  // 0: the widget's width
    layout::PreviewLayout layout_;
    QtTextMeasurer measurer_;
};

}  // namespace qvprt::ui
