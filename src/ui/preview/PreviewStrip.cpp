/*
 * Holds the preview picture above a horizontal scroll bar, with three zoom buttons at the bar's
 * right end, and drives the picture's zoom and scroll position. The zoom percentage lives in
 * zoom_: it is clamped, saved under a settings key on each change and restored at construction,
 * and ApplyZoom passes it to the picture as pixels per dot. For scrolling, adjuster_ picks a start
 * from the picture's content width and marker place. scroll_ holds the position that both the bar
 * and the picture's origin follow, and the bar's own actions become scroll requests. The picture
 * learns its width and marker only while painting, so calls that change them repaint before
 * Adjust.
 */
#include "ui/preview/PreviewStrip.h"

#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "proof/zoom.h"
#include "ui/preview/PreviewPicture.h"
#include "ui/preview/TrueSizeWindow.h"

namespace qvprt::ui {
namespace {
const QString kZoomKey = QStringLiteral("preview/stripZoom");

// The standard zoom has its own label; any other percentage reads like 150%.
QString ZoomText(int percent) {
    return percent == proof::kStandardZoom ? QStringLiteral("标准")
                                           : QStringLiteral("%1%").arg(percent);
}
}  // namespace

PreviewStrip::PreviewStrip(QWidget* parent)
    : QWidget(parent),
      picture_(new PreviewPicture(this)),
      bar_(new QScrollBar(Qt::Horizontal, this)),
      out_(new QToolButton(this)),
      zoom_button_(new QToolButton(this)),
      in_(new QToolButton(this)) {
    // The window colour matches the preview background, so any area not covered by the picture or
    // the controls looks the same.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPreviewBackground);
    setPalette(p);
    picture_->SetHeightMm(9.0);
    // The range stays empty until the first Adjust sets it.
    bar_->setRange(0, 0);
    connect(bar_, &QScrollBar::actionTriggered, this, &PreviewStrip::OnScrollAction);
    // The single-shot timer is restarted by OnTimer, giving a first Adjust after kFirstAdjustMs
    // and then one every kAdjustMs.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PreviewStrip::OnTimer);
    timer_.start(kFirstAdjustMs);

    // Out of the Tab order, as the scroll bar is: the keys for the zoom are Ctrl + plus/minus.
    for (QToolButton* b : {out_, zoom_button_, in_}) {
        b->setFocusPolicy(Qt::NoFocus);
    }
    out_->setText(QStringLiteral("−"));
    out_->setToolTip(QStringLiteral("缩小 (Ctrl+-)"));
    in_->setText(QStringLiteral("+"));
    in_->setToolTip(QStringLiteral("放大 (Ctrl++)"));
    zoom_button_->setObjectName(QStringLiteral("stripZoom"));
    zoom_button_->setToolTip(QStringLiteral("缩放：100% 为实际大小"));
    zoom_button_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(zoom_button_);
    // The menu offers the standard look, each step in kZoomSteps with 100% given a longer label,
    // ZoomToFit and calibration. A successful calibration changes pixels per mm, so the same
    // percentage is applied again.
    connect(menu->addAction(ZoomText(proof::kStandardZoom)), &QAction::triggered, this,
            [this] { SetZoom(proof::kStandardZoom); });
    menu->addSeparator();
    for (const int z : proof::kZoomSteps) {
        connect(menu->addAction(z == 100 ? QStringLiteral("100%（实际大小）") : ZoomText(z)),
                &QAction::triggered, this, [this, z] { SetZoom(z); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("适合窗口")), &QAction::triggered, this,
            &PreviewStrip::ZoomToFit);
    connect(menu->addAction(QStringLiteral("校准...")), &QAction::triggered, this, [this] {
        if (TrueSizeWindow::Calibrate(this, PixelsPerMm())) {
            ApplyZoom();
        }
    });
    zoom_button_->setMenu(menu);
    connect(out_, &QToolButton::clicked, this, &PreviewStrip::ZoomOut);
    connect(in_, &QToolButton::clicked, this, &PreviewStrip::ZoomIn);
    connect(picture_, &PreviewPicture::zoomWheel, this,
            [this](int step) { step > 0 ? ZoomIn() : ZoomOut(); });
    // Anywhere in the main window, as a browser's zoom keys are.
    new QShortcut(QKeySequence::ZoomIn, this, [this] { ZoomIn(); });
    // A Ctrl+= shortcut zooms in alongside the platform's standard ZoomIn sequence.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this, [this] { ZoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { ZoomOut(); });
    // A stored value out of range is clamped, and with nothing stored the strip opens in the
    // standard look. The restored value is written back only on the next change.
    zoom_ = proof::clamp_zoom(QSettings().value(kZoomKey, proof::kStandardZoom).toInt());
    ApplyZoom();
}

double PreviewStrip::PixelsPerMm() const {
    return TrueSizeWindow::PixelsPerMmOf(*this);
}

void PreviewStrip::SetZoom(int percent) {
    // Every change is clamped and saved before it is applied, so the next start opens at the same
    // zoom.
    zoom_ = proof::clamp_zoom(percent);
    QSettings().setValue(kZoomKey, zoom_);
    ApplyZoom();
}

void PreviewStrip::ZoomIn() {
    SetZoom(proof::zoom_in(zoom_));
}

void PreviewStrip::ZoomOut() {
    SetZoom(proof::zoom_out(zoom_));
}

void PreviewStrip::ZoomToFit() {
    // The marks of a cut-less boundary reach 1 mm past the band, above and below.
    const int band = proof::band_dots(picture_->job().settings);
    // The picture's height less 4 pixels must hold the band's dots plus dots_per_mm above and
    // below; fit_zoom turns that into a percentage at the screen's pixels per mm.
    SetZoom(proof::fit_zoom(picture_->height() - 4, band + 2 * model::dots_per_mm, PixelsPerMm()));
}

void PreviewStrip::ApplyZoom() {
    // The standard look passes 0 pixels per dot; the picture then paints from its own layout.
    picture_->SetZoom(
        zoom_, zoom_ == proof::kStandardZoom ? 0.0 : proof::pixels_per_dot(PixelsPerMm(), zoom_));
    zoom_button_->setText(ZoomText(zoom_));
    // The width and the marker's place are known once painted; the marker stays in view.
    picture_->repaint();
    Adjust();
}

void PreviewStrip::Reposition(const QRect& rect) {
    setGeometry(rect);
    // A hidden widget gets its resize event only when shown; the picture takes its size now.
    LayoutChildren();
    picture_->update();
}

void PreviewStrip::resizeEvent(QResizeEvent* /*event*/) {
    LayoutChildren();
}

void PreviewStrip::LayoutChildren() {
    // The picture fills the width above the bar, and the bar ends where the buttons begin, laid
    // out left to right as out, menu, in. Heights clamp at 0 when the strip is shorter than the
    // bar.
    picture_->setGeometry(0, 0, width(), std::max(0, height() - kScrollBarHeight));
    const int y = std::max(0, height() - kScrollBarHeight);
    const int box = 2 * kZoomButton + kZoomBox;
    bar_->setGeometry(0, y, std::max(0, width() - box), kScrollBarHeight);
    int x = std::max(0, width() - box);
    for (QToolButton* b : {out_, zoom_button_, in_}) {
        const int w = b == zoom_button_ ? kZoomBox : kZoomButton;
        b->setGeometry(x, y, w, kScrollBarHeight);
        x += w;
    }
}

void PreviewStrip::SetPreviewHeight(double millimetres) {
    picture_->SetHeightMm(millimetres);
}

void PreviewStrip::ShowSegments(const layout::CompiledJob& job) {
    picture_->SetSegments(job);
    picture_->update();
}

void PreviewStrip::ShowCurrentRow(int row) {
    picture_->SetCurrentRow(row);
    picture_->repaint();  // the marker's place is known once painted
    Adjust();
}

void PreviewStrip::OnTimer() {
    Adjust();
    timer_.start(kAdjustMs);
}

void PreviewStrip::Adjust() {
    const std::int64_t w = picture_->GetContentWidth();
    const std::int64_t m = picture_->GetMarkX();
    // With no start from adjuster_, the picture width and the scroll position are left as they
    // are.
    const std::optional<std::int64_t> start = adjuster_.Adjust(w, m, width());
    if (!start) {
        return;
    }
    // The view begins 20 pixels left of the current segment's marker; a picture that fits the
    // window has nothing to scroll and starts at the left edge.
    const bool fits = w <= width();
    // A 500-pixel strip with a 1200-pixel picture keeps width 1200 and scrolls 1200 over a 500
    // page. A 400-pixel picture is widened to 500, with range 0 and start 0.
    picture_->SetPictureWidth(fits ? width() : w);
    scroll_.Set(fits ? 0 : w, width(), *start);
    SyncBar();
    picture_->SetOrigin(scroll_.position());
    picture_->update();
}

void PreviewStrip::SyncBar() {
    // Signals are blocked so setting the range and value cannot trigger actionTriggered back into
    // OnScrollAction. The bar counts in scroll_'s units, so its page step is the page in units, at
    // least 1.
    const QSignalBlocker block(bar_);
    bar_->setRange(0, scroll_.BarValue(scroll_.maximum()));
    bar_->setPageStep(static_cast<int>(std::max<std::int64_t>(1, scroll_.page() / scroll_.unit())));
    bar_->setSingleStep(1);
    bar_->setValue(scroll_.BarValue(scroll_.position()));
}

void PreviewStrip::OnScrollAction(int action) {
    using editor::ScrollRequest;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            scroll_.Apply(ScrollRequest::LineLeft);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            scroll_.Apply(ScrollRequest::LineRight);
            break;
        case QAbstractSlider::SliderPageStepSub:
            scroll_.Apply(ScrollRequest::PageLeft);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            scroll_.Apply(ScrollRequest::PageRight);
            break;
        case QAbstractSlider::SliderToMinimum:
            scroll_.Apply(ScrollRequest::ToLeft);
            break;
        case QAbstractSlider::SliderToMaximum:
            scroll_.Apply(ScrollRequest::ToRight);
            break;
        case QAbstractSlider::SliderMove:
            // The thumb's bar position is converted back to a picture position before it is
            // applied.
            scroll_.Apply(ScrollRequest::Thumb, scroll_.FromBar(bar_->sliderPosition()));
            break;
        // Any other action returns without moving the bar or the picture.
        default:
            return;
    }
    // The bar shows what the table decided, not its own clamped step.
    bar_->setSliderPosition(scroll_.BarValue(scroll_.position()));
    picture_->SetOrigin(scroll_.position());
}

}  // namespace qvprt::ui
