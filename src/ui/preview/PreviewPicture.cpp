/*
 * Draws the preview strip's picture in one of two looks, chosen by zoom_. The standard look paints
 * copies from layout_, a PreviewLayout built with the widget's text measurer. A percentage zoom
 * paints from index_, a StripIndex of the same job scaled by pixels_per_dot_. SetSegments keeps
 * the job and its marker rows, and Build fills only the structure the current look uses, giving
 * the other an empty job; SetZoom rebuilds only when the look changes. Each paint clips to the
 * exposed area, maps it to picture x through origin_, and records content_width_ and mark_x_,
 * which the strip reads after the paint to size and scroll the picture.
 */
#include "ui/preview/PreviewPicture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "compat/qt_gui.h"
#include "model/coded_values.h"

namespace qvprt::ui {

namespace {
// Painter coordinates are ints; everything drawn lies near the exposed area, but a clamp keeps a
// far corner of a wide box from wrapping.
int near(std::int64_t v) {
    // Clamps to ±2^24 (16,777,216) so the cast to int never wraps: a box left 3,000,000,000 pixels
    // past the origin is drawn at 16,777,216, far outside any widget.
    return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 24), 1 << 24));
}
}  // namespace

// measurer_ takes the widget's logical vertical DPI. The layout starts from an empty job, so there
// are no copies or markers until SetSegments.
PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent), measurer_(logicalDpiY()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    layout_.Build(layout::CompiledJob{}, measurer_.dpi(), measurer_);
}

void PreviewPicture::SetCurrentRow(int row) {
    // The layout's marker moves at once. A single marker row is kept only when row indexes
    // job_.records; a negative or out-of-range row leaves none, so the percentage look then draws
    // no marker.
    layout_.MoveMarker(row);
    marker_rows_.clear();
    if (row >= 0 && static_cast<std::size_t>(row) < job_.records.size()) {
        marker_rows_.push_back(row);
    }
    update();
}

void PreviewPicture::SetSegments(const layout::CompiledJob& job) {
    // The job is copied so Build can lay it out again when the zoom switches looks. Every record
    // flagged is_current becomes a marker row, so several rows may carry markers.
    job_ = job;
    marker_rows_.clear();
    for (std::size_t r = 0; r < job_.records.size(); ++r) {
        if (job_.records[r].is_current != 0) {
            marker_rows_.push_back(static_cast<int>(r));
        }
    }
    Build();
}

void PreviewPicture::Build() {
    // Only one of the two structures holds the job; the other is rebuilt from an empty job, so
    // nothing stale is drawn or hit-tested in the unused look.
    if (zoom_ == proof::kStandardZoom) {
        layout_.Build(job_, measurer_.dpi(), measurer_);
        // A click may have moved the marker since the job was shown.
        if (marker_rows_.size() == 1) {
            layout_.MoveMarker(marker_rows_.front());
        }
        index_.Build(layout::CompiledJob{});
    } else {
        index_.Build(job_);
        layout_.Build(layout::CompiledJob{}, measurer_.dpi(), measurer_);
    }
}

void PreviewPicture::SetZoom(int percent, double pixels_per_dot) {
    // standard records the old look before zoom_ changes. For example, 100% to 200% rebuilds
    // nothing, while standard to 100% fills index_ and empties layout_.
    const bool standard = zoom_ == proof::kStandardZoom;
    zoom_ = percent;
    pixels_per_dot_ = pixels_per_dot;
    if (standard != (zoom_ == proof::kStandardZoom)) {
        Build();
    }
    update();
}

std::int64_t PreviewPicture::DotsToX(double dots) const {
    // Offset by kPreviewFirstCursor, then rounded. At 0.5 pixels per dot, dot 301 gives 150.5,
    // which llround takes to 151.
    return layout::kPreviewFirstCursor + std::llround(dots * pixels_per_dot_);
}

void PreviewPicture::SetOrigin(std::int64_t x) {
    // Repaints only on a real change, so repeated scroll positions cost no paint.
    if (x != origin_) {
        origin_ = x;
        update();
    }
}

void PreviewPicture::SetPictureWidth(std::int64_t width) {
    picture_width_ = width;
    update();
}

std::int64_t PreviewPicture::pictureWidth() const {
    // A picture width of 0, or any width narrower than the widget, reads as the widget's width.
    return std::max<std::int64_t>(picture_width_, width());
}

void PreviewPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Paint(painter, event->rect(), size());
}

void PreviewPicture::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first; then only a left click selects.
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // x is the picture coordinate under the click. In the percentage look it goes back to a dot
    // with the same offset, scale and floor as PaintDots, so a click hits the copy drawn there.
    const std::int64_t x = origin_ + event_position(*event).toPoint().x();
    const int row =
        zoom_ == proof::kStandardZoom
            ? layout_.RowAt(x)
            : index_.RowAt(static_cast<std::int64_t>(std::floor(
                  static_cast<double>(x - layout::kPreviewFirstCursor) / pixels_per_dot_)));
    // A negative row, a click between copies, emits nothing.
    if (row >= 0) {
        emit segmentClicked(row);
    }
}

void PreviewPicture::wheelEvent(QWheelEvent* event) {
    // Without Ctrl, or on a purely horizontal wheel, the base class handles the event and it
    // propagates. Otherwise each event is one zoom step, whatever the size of the delta.
    if ((event->modifiers() & Qt::ControlModifier) == 0 || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    emit zoomWheel(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

void PreviewPicture::DrawCopy(QPainter& painter, const layout::PreviewCopy& c, int yc) {
    const layout::PreviewSegment& s = *c.segment;
    const int left = near(c.box_left - origin_);
    const int th = c.line_height;
    // yc is the band's vertical centre. A single line is centred on it, while a double line spans
    // th above and th below, its text split into two rows by SplitLines.
    const int top = s.double_line ? yc - th : yc - th / 2;
    const int height = s.double_line ? 2 * th : th;
    const std::string gbk = layout::PreviewLayout::CopyText(s, c.value);
    const bool centred = layout_.centred();
    if (!s.double_line) {
        DrawPreviewLine(painter, QRect(left, top, c.box_width, th), PreviewQString(gbk), s.font,
                        measurer_, centred);
    } else {
        const auto [l1, l2] = layout::PreviewLayout::SplitLines(gbk);
        DrawPreviewLine(painter, QRect(left, top, c.box_width, th), PreviewQString(l1), s.font,
                        measurer_, centred);
        DrawPreviewLine(painter, QRect(left, top + th, c.box_width, th), PreviewQString(l2), s.font,
                        measurer_, centred);
    }
    // A zero-width pen draws one-pixel lines. The underline lies on the row just below the text
    // box and is skipped for an empty box.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (s.decoration == model::kDecorationBorder) {
        painter.drawRect(QRect(left, top, c.box_width, height));
    } else if (s.decoration == model::kDecorationUnderline && c.box_width > 0) {
        painter.drawLine(left, top + height, left + c.box_width - 1, top + height);
    }
    // The overflow outline goes over any border, and the black pen is restored for the tick.
    if (s.overflows) {
        painter.setPen(QPen(kPreviewOverflow, kPreviewOverflowPen));
        painter.drawRect(QRect(left, top, c.box_width, height));
        painter.setPen(QPen(Qt::black, 0));
    }
    // The tick runs from kPreviewTickHalf above yc to one pixel short of kPreviewTickHalf below,
    // so it is 2*kPreviewTickHalf pixels tall.
    const int tick = near(c.tick_x() - origin_);
    painter.drawLine(tick, yc - layout::kPreviewTickHalf, tick, yc + layout::kPreviewTickHalf - 1);
}

void PreviewPicture::DrawMarker(QPainter& painter, std::int64_t m, std::int64_t x0,
                                std::int64_t x1) const {
    // m is the marker's left in picture x, and the triangle spans m to m+30, pointing down from y
    // 10 to 25. It is drawn whenever that span meets [x0, x1): a marker at x0 - 20 still shows its
    // right part.
    if (m + 30 >= x0 && m < x1) {
        const int x = near(m - origin_);
        const QPolygon triangle({QPoint(x, 10), QPoint(x + 30, 10), QPoint(x + 15, 25)});
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(kPreviewMarker);
        painter.drawPolygon(triangle);
    }
}

void PreviewPicture::PaintDots(QPainter& painter, const QRect& exposed, const QSize& size) {
    painter.setClipRect(exposed);
    painter.fillRect(exposed, kPreviewBackground);
    const double scale = pixels_per_dot_;
    const int band = index_.band_dots();
    // The band is centred vertically in screen pixels. A 100-pixel widget with a 120-dot band at
    // 0.5 pixels per dot gives top = (100 - 60) / 2 = 20.
    const double top = (size.height() - band * scale) / 2;
    const std::int64_t x0 = origin_ + exposed.left();
    const std::int64_t x1 = origin_ + exposed.right() + 1;
    const model::JobSettings& settings = index_.job().settings;
    // A copy's text may reach past its ends by as much as a copy is long.
    const auto dots = [&](std::int64_t x) {
        return static_cast<std::int64_t>(
            std::floor(static_cast<double>(x - layout::kPreviewFirstCursor) / scale));
    };
    // The dot range is widened by the longest copy on each side, so copies whose text reaches into
    // the exposed area are still visited.
    const std::int64_t d0 = dots(x0) - index_.max_length() - 1;
    const std::int64_t d1 = dots(x1) + index_.max_length() + 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    index_.ForEach(d0, d1, [&](const proof::StripCopy& c, std::int64_t left) {
        // Relative to the origin first: a picture of 10^8 copies is far wider than a float's
        // steps are fine.
        const double x = layout::kPreviewFirstCursor + static_cast<double>(left) * scale -
                         static_cast<double>(origin_);
        painter.save();
        // Each copy is drawn in printer dots under a translate and a scale, so proof::DrawCopy
        // works with the copy's left and the band's top at 0.
        painter.translate(x, top);
        painter.scale(scale, scale);
        proof::DrawCopy(painter, c, settings, 0, 0, band);
        if (c.overflows) {
            // Inside the copy's ends, so the cut marks stay in sight.
            const double pen = kPreviewOverflowPen / scale;
            const double inset = 1.5 * pen;
            painter.setPen(QPen(kPreviewOverflow, pen));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(inset, inset, c.length_dots - 2 * inset, band - 2 * inset));
        }
        painter.restore();
    });
    painter.restore();
    // The marker over the copies, so a long band does not hide it.
    for (const int row : marker_rows_) {
        // A negative RowLeft means the row has no copy in the index, and that row gets no marker.
        if (const std::int64_t left = index_.RowLeft(row); left >= 0) {
            DrawMarker(painter, DotsToX(static_cast<double>(left)), x0, x1);
        }
    }

    // Written during the paint for the strip's Adjust. The marker place is kPreviewMarkerInset
    // left of the last marker row's copy; when that row has no copy, mark_x_ keeps its previous
    // value.
    content_width_ = DotsToX(static_cast<double>(index_.length_dots())) + layout::kPreviewEndMargin;
    if (!marker_rows_.empty() && index_.RowLeft(marker_rows_.back()) >= 0) {
        mark_x_ = DotsToX(static_cast<double>(index_.RowLeft(marker_rows_.back()))) -
                  layout::kPreviewMarkerInset;
    }
}

void PreviewPicture::Paint(QPainter& painter, const QRect& exposed, const QSize& size) {
    if (zoom_ != proof::kStandardZoom) {
        PaintDots(painter, exposed, size);
        return;
    }
    painter.setClipRect(exposed);
    painter.fillRect(exposed, kPreviewBackground);
    // The band's height comes from height_mm_ at the measurer's DPI, centred in the widget: a
    // 60-pixel widget and a 34-pixel band give top 13, bottom 47, yc 30.
    const int h = layout::preview_band_height(measurer_.dpi(), height_mm_);
    const int top = (size.height() - h) / 2;
    const int bottom = (size.height() + h) / 2;
    const int yc = (top + bottom) / 2;
    const std::int64_t picture = std::max<std::int64_t>(picture_width_, size.width());
    // The band covers picture x 5 to pictureWidth - 5, cut to the exposed area in widget
    // coordinates. It is not filled when the exposed area lies wholly past either end.
    const std::int64_t band_left = std::max<std::int64_t>(5 - origin_, exposed.left());
    const std::int64_t band_right =
        std::min<std::int64_t>(picture - 5 - origin_, exposed.right() + 1);
    if (band_right > band_left) {
        painter.fillRect(QRect(near(band_left), top, near(band_right - band_left), bottom - top),
                         kPreviewBand);
    }

    const std::int64_t x0 = origin_ + exposed.left();
    const std::int64_t x1 = origin_ + exposed.right() + 1;
    // Markers first: the copies' text and lines lie over them.
    for (const std::int64_t m : layout_.markers()) {
        DrawMarker(painter, m, x0, x1);
    }
    // The layout gets the exposed picture range [x0, x1) to choose the copies to draw.
    layout_.ForEachCopy(x0, x1, [&](const layout::PreviewCopy& c) { DrawCopy(painter, c, yc); });

    // In the standard look both values come from the layout; mark_x_ keeps its old value when the
    // layout has no mark.
    content_width_ = layout_.content_width();
    if (layout_.has_mark()) {
        mark_x_ = layout_.mark_x();
    }
}

}  // namespace qvprt::ui
