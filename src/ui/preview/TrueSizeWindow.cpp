/*
 * Shows the compiled job at physical size. TrueSizeStrip is a widget as wide as the job's length
 * in printer dots times a pixels-per-dot scale; it paints only the copies that fall within the
 * area being repainted, found through proof::StripIndex and drawn by proof::DrawCopy.
 * TrueSizeWindow holds the strip in a scroll area and drives the zoom from buttons, shortcuts and
 * Ctrl + wheel. Every zoom change goes through SetZoom, which clamps and saves the zoom and then
 * calls Apply. Apply turns the screen's pixels per millimetre (calibration included) and the zoom
 * into the strip's scale, and says when the strip had to be cut at the largest widget width.
 */
#include "ui/preview/TrueSizeWindow.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "model/job_settings.h"
#include "proof/zoom.h"
#include "ui/style.h"

namespace qvprt::ui {
namespace {

const QString kZoomKey = QStringLiteral("preview/trueSizeZoom");
const QString kCalibrationKey = QStringLiteral("preview/calibration");
// Widgets are at most 2^24 pixels wide; a job of 10^8 copies is kilometres of tube.
constexpr double kMaxWidgetWidth = 16777215.0;
// The blank around the band on each side, in printer dots; the painter's scale turns it into
// pixels with everything else.
constexpr int kMarginDots = 24;
// The height below the band that holds each copy's row number, in dots.
constexpr int kLabelDots = 40;

}  // namespace

TrueSizeStrip::TrueSizeStrip(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background first, because paintEvent fills the whole area it repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TrueSizeStrip::SetJob(const layout::CompiledJob& job) {
    // SetScale reuses the current scale_, which is 1.0 before any zoom is applied. The answer
    // therefore says whether the job fits at that scale, and the window's Apply sets the scale
    // again afterwards.
    index_.Build(job);
    band_ = proof::band_dots(index_.job().settings);
    SetScale(scale_);
    return whole_;
}

void TrueSizeStrip::SetScale(double pixels_per_dot) {
    scale_ = pixels_per_dot;
    // For 100 000 dots of copies at 0.1 pixels per dot: (100 000 + 48) × 0.1 = 10 004.8, so the
    // widget is 10 005 pixels wide.
    const double w = static_cast<double>(index_.length_dots() + 2 * kMarginDots) * scale_;
    const double h = (band_ + 2 * kMarginDots + kLabelDots) * scale_;
    // Beyond the limit the width is clamped, so only the start of the job can be scrolled to, and
    // whole() reports false.
    whole_ = w <= kMaxWidgetWidth;
    setFixedSize(static_cast<int>(std::min(std::ceil(w), kMaxWidgetWidth)),
                 static_cast<int>(std::ceil(h)));
    update();
}

void TrueSizeStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), kWindowColor);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale_, scale_);
    // The repainted pixels are turned back into dots counted from the first copy. At scale 0.5, a
    // left edge of 200 px gives 400 − 24 = 376. ForEach is asked for one dot more on each side, so
    // copies cut by the edges are drawn too.
    const double x0 = event->rect().left() / scale_ - kMarginDots;
    const double x1 = (event->rect().right() + 1) / scale_ - kMarginDots;
    QFont label;
    // 30 units high, which the painter's scale turns into pixels like the band.
    label.setPixelSize(kLabelDots * 3 / 4);
    const model::JobSettings& settings = index_.job().settings;
    index_.ForEach(
        static_cast<std::int64_t>(std::floor(x0)) - 1, static_cast<std::int64_t>(std::ceil(x1)) + 1,
        [&](const proof::StripCopy& c, std::int64_t left) {
            // `left` counts from the first copy; the margin moves the copy into the drawn area.
            const double x = static_cast<double>(left + kMarginDots);
            proof::DrawCopy(p, c, settings, x, kMarginDots, band_);
            p.setPen(Qt::black);
            p.setFont(label);
            // Half a margin below the band, as wide as the copy, centred: the copy's row number.
            p.drawText(QRectF(x, kMarginDots + band_ + kMarginDots / 2, c.length_dots, kLabelDots),
                       Qt::AlignHCenter | Qt::AlignTop, QString::number(c.row));
        });
}

TrueSizeWindow::TrueSizeWindow(const layout::CompiledJob& job, QWidget* parent)
    : QDialog(parent),
      strip_(new TrueSizeStrip),
      area_(new QScrollArea(this)),
      zoom_label_(new QLabel(this)),
      note_(new QLabel(this)) {
    setObjectName(QStringLiteral("trueSize"));
    setWindowTitle(QStringLiteral("1:1 预览"));
    auto* out = new QPushButton(QStringLiteral("缩小"), this);
    auto* in = new QPushButton(QStringLiteral("放大"), this);
    auto* actual = new QPushButton(QStringLiteral("100%"), this);
    auto* fit = new QPushButton(QStringLiteral("适合窗口"), this);
    auto* calibrate = new QPushButton(QStringLiteral("校准..."), this);
    connect(out, &QPushButton::clicked, this, &TrueSizeWindow::ZoomOut);
    connect(in, &QPushButton::clicked, this, &TrueSizeWindow::ZoomIn);
    // 100 % is true size: a millimetre of the job measures a millimetre on the screen.
    connect(actual, &QPushButton::clicked, this, [this] { SetZoom(100); });
    connect(fit, &QPushButton::clicked, this, &TrueSizeWindow::ZoomToFit);
    // The strip is rescaled only when the stored calibration actually changed.
    connect(calibrate, &QPushButton::clicked, this, [this] {
        if (Calibrate(this, PixelsPerMm())) {
            Apply();
        }
    });
    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(out), static_cast<QWidget*>(zoom_label_),
                       static_cast<QWidget*>(in), static_cast<QWidget*>(actual),
                       static_cast<QWidget*>(fit), static_cast<QWidget*>(calibrate)}) {
        bar->addWidget(w);
    }
    bar->addStretch();
    bar->addWidget(note_);
    area_->setWidget(strip_);
    // Without resizing, the strip keeps its fixed size and the scroll area scrolls, instead of
    // squeezing the strip to the view.
    area_->setWidgetResizable(false);
    // The filter sees wheel events before the scroll area does, so Ctrl + wheel can zoom rather
    // than scroll.
    area_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(area_, 1);
    new QShortcut(QKeySequence::ZoomIn, this, [this] { ZoomIn(); });
    // A second zoom-in key beside the platform's ZoomIn sequence; Ctrl+0 below returns to 100 %.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this, [this] { ZoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { ZoomOut(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { SetZoom(100); });

    strip_->SetJob(job);
    // The saved zoom is shared with no other window. The strip's standard look has no true size
    // here, so it becomes 100.
    zoom_ = proof::clamp_zoom(QSettings().value(kZoomKey, 100).toInt());
    if (zoom_ == proof::kStandardZoom) {
        zoom_ = 100;
    }
    Apply();
    resize(900, 260);
}

double TrueSizeWindow::Calibration() {
    // The stored factor passes through proof::sane_calibration on every read; 1.0 when nothing is
    // stored.
    return proof::sane_calibration(QSettings().value(kCalibrationKey, 1.0).toDouble());
}

void TrueSizeWindow::SetCalibration(double factor) {
    QSettings().setValue(kCalibrationKey, factor);
}

double TrueSizeWindow::PixelsPerMmOf(const QWidget& widget) {
    const QScreen* s = widget.screen();
    // Without a screen, 0 dpi goes to proof::pixels_per_mm together with the calibration.
    return proof::pixels_per_mm(s != nullptr ? s->physicalDotsPerInchX() : 0.0, Calibration());
}

double TrueSizeWindow::PixelsPerMm() const {
    return PixelsPerMmOf(*this);
}

void TrueSizeWindow::Apply() {
    strip_->SetScale(proof::pixels_per_dot(PixelsPerMm(), zoom_));
    zoom_label_->setText(QStringLiteral("%1 %").arg(zoom_));
    // The note says the job is too long and only its start is shown; it is empty when the whole
    // strip fits.
    note_->setText(strip_->whole() ? QString() : QStringLiteral("任务太长，只显示开头部分"));
}

void TrueSizeWindow::SetZoom(int percent) {
    zoom_ = proof::clamp_zoom(percent);
    if (zoom_ == proof::kStandardZoom) {
        zoom_ = 100;
    }
    // Saved after clamping, so the next window opens at the zoom actually shown.
    QSettings().setValue(kZoomKey, zoom_);
    Apply();
}

void TrueSizeWindow::ZoomIn() {
    SetZoom(proof::zoom_in(zoom_));
}

void TrueSizeWindow::ZoomOut() {
    SetZoom(proof::zoom_out(zoom_));
}

void TrueSizeWindow::ZoomToFit() {
    // The same height in dots that TrueSizeStrip::SetScale sizes the widget by: band, two margins
    // and the label row.
    const double dots = strip_->band_height() + 2 * kMarginDots + kLabelDots;
    SetZoom(proof::fit_zoom(area_->viewport()->height(), dots, PixelsPerMm()));
}

bool TrueSizeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A purely horizontal wheel (y of 0) changes nothing, yet with Ctrl held the event is
            // still consumed.
            if (wheel->angleDelta().y() > 0) {
                ZoomIn();
            } else if (wheel->angleDelta().y() < 0) {
                ZoomOut();
            }
            // Consumed, so the scroll area does not also scroll.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TrueSizeWindow::Calibrate(QWidget* parent, double pixels_per_mm) {
    // A 100 mm bar at the current calibration; the user tells what a real ruler reads on it.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("calibration"));
    d.setWindowTitle(QStringLiteral("校准"));
    auto* ruler = new QLabel(&d);
    // At 3.78 pixels per mm the bar is 378 px long; the pixmap is one pixel wider so the tick at
    // 100 mm, at x 378, still fits.
    const int px = static_cast<int>(std::lround(pixels_per_mm * 100));
    QPixmap bar(px + 1, 30);
    bar.fill(Qt::white);
    {
        QPainter p(&bar);
        for (int mm = 0; mm <= 100; ++mm) {
            const int x = static_cast<int>(std::lround(mm * pixels_per_mm));
            // Ticks of 20 px every 10 mm, 14 px every 5 mm and 8 px otherwise.
            p.drawLine(x, 0, x, mm % 10 == 0 ? 20 : mm % 5 == 0 ? 14 : 8);
        }
    }
    ruler->setPixmap(bar);
    auto* measured = new QDoubleSpinBox(&d);
    measured->setRange(50, 200);
    measured->setDecimals(1);
    measured->setValue(100);
    measured->setSuffix(QStringLiteral(" mm"));
    auto* ok = new QPushButton(QStringLiteral("确定"), &d);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    auto* form = new QFormLayout(&d);
    form->addRow(ruler);
    form->addRow(QStringLiteral("用尺子量得这条线长："), measured);
    form->addRow(ok);
    // Closing the dialog any other way leaves the calibration as it was.
    if (d.exec() != QDialog::Accepted) {
        return false;
    }
    const double before = Calibration();
    SetCalibration(proof::recalibrated(before, measured->value()));
    // The value is read back through sane_calibration, so a measurement of 100 mm, or one the
    // check turns back to the old value, answers false.
    return Calibration() != before;
}

}  // namespace qvprt::ui
