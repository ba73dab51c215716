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
#include "ui/style.h"

namespace qvprt::ui {
namespace {

const QString kZoomKey = QStringLiteral("preview/trueSizeZoom");
const QString kCalibrationKey = QStringLiteral("preview/calibration");
// A view of the first copies only: a job of 10^8 copies is kilometres of tube.
constexpr std::int64_t kMaxViewCopies = 20000;
constexpr int kMarginDots = 24;
constexpr int kLabelDots = 40;

}  // namespace

TrueSizeStrip::TrueSizeStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TrueSizeStrip::SetJob(const layout::CompiledJob& job) {
    job_ = job;
    bool more = false;
    copies_ = proof::strip_copies(job_, kMaxViewCopies, &more);
    starts_.clear();
    length_ = 0;
    for (const proof::StripCopy& c : copies_) {
        starts_.push_back(length_);
        length_ += std::max(1, c.length_dots);
    }
    band_ = proof::band_dots(job_.settings);
    SetScale(scale_);
    return !more;
}

void TrueSizeStrip::SetScale(double pixels_per_dot) {
    scale_ = pixels_per_dot;
    const double w = static_cast<double>(length_ + 2 * kMarginDots) * scale_;
    const double h = (band_ + 2 * kMarginDots + kLabelDots) * scale_;
    // Widgets are at most 2^24 pixels wide; the rest of a longer strip is left out.
    setFixedSize(static_cast<int>(std::min(std::ceil(w), 16777215.0)),
                 static_cast<int>(std::ceil(h)));
    update();
}

void TrueSizeStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), kWindowColor);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale_, scale_);
    const double x0 = event->rect().left() / scale_ - kMarginDots;
    const double x1 = (event->rect().right() + 1) / scale_ - kMarginDots;
    // The first copy that reaches into the exposed part, then on until one starts past it.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::int64_t>(x0));
    std::size_t i = it == starts_.begin() ? 0 : static_cast<std::size_t>(it - starts_.begin()) - 1;
    QFont label;
    label.setPixelSize(kLabelDots * 3 / 4);
    for (; i < copies_.size() && static_cast<double>(starts_[i]) < x1 + 1; ++i) {
        const double x = static_cast<double>(starts_[i] + kMarginDots);
        proof::DrawCopy(p, copies_[i], job_.settings, x, kMarginDots, band_);
        p.setPen(Qt::black);
        p.setFont(label);
        p.drawText(
            QRectF(x, kMarginDots + band_ + kMarginDots / 2, copies_[i].length_dots, kLabelDots),
            Qt::AlignHCenter | Qt::AlignTop, QString::number(copies_[i].row));
    }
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
    connect(actual, &QPushButton::clicked, this, [this] { SetZoom(100); });
    connect(fit, &QPushButton::clicked, this, &TrueSizeWindow::ZoomToFit);
    connect(calibrate, &QPushButton::clicked, this, &TrueSizeWindow::Calibrate);
    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(out), static_cast<QWidget*>(zoom_label_),
                       static_cast<QWidget*>(in), static_cast<QWidget*>(actual),
                       static_cast<QWidget*>(fit), static_cast<QWidget*>(calibrate)}) {
        bar->addWidget(w);
    }
    bar->addStretch();
    bar->addWidget(note_);
    area_->setWidget(strip_);
    area_->setWidgetResizable(false);
    area_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(area_, 1);
    new QShortcut(QKeySequence::ZoomIn, this, [this] { ZoomIn(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this, [this] { ZoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { ZoomOut(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { SetZoom(100); });

    if (!strip_->SetJob(job)) {
        note_->setText(QStringLiteral("只显示前 %1 个标记").arg(kMaxViewCopies));
    }
    zoom_ = std::clamp(QSettings().value(kZoomKey, 100).toInt(), kZoomSteps[0],
                       kZoomSteps[std::size(kZoomSteps) - 1]);
    Apply();
    resize(900, 260);
}

double TrueSizeWindow::Calibration() {
    const double c = QSettings().value(kCalibrationKey, 1.0).toDouble();
    return c > 0.2 && c < 5.0 ? c : 1.0;
}

void TrueSizeWindow::SetCalibration(double factor) {
    QSettings().setValue(kCalibrationKey, factor);
}

double TrueSizeWindow::PixelsPerMm() const {
    const QScreen* s = screen();
    const double dpi =
        s != nullptr && s->physicalDotsPerInchX() > 0 ? s->physicalDotsPerInchX() : 96.0;
    return dpi / 25.4 * Calibration();
}

void TrueSizeWindow::Apply() {
    strip_->SetScale(PixelsPerMm() / model::dots_per_mm * zoom_ / 100.0);
    zoom_label_->setText(QStringLiteral("%1 %").arg(zoom_));
}

void TrueSizeWindow::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 5, kZoomSteps[std::size(kZoomSteps) - 1]);
    QSettings().setValue(kZoomKey, zoom_);
    Apply();
}

void TrueSizeWindow::ZoomIn() {
    for (const int z : kZoomSteps) {
        if (z > zoom_) {
            SetZoom(z);
            return;
        }
    }
}

void TrueSizeWindow::ZoomOut() {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < zoom_) {
            SetZoom(*it);
            return;
        }
    }
}

void TrueSizeWindow::ZoomToFit() {
    const double dots = strip_->band_height() + 2 * kMarginDots + kLabelDots;
    const double room = area_->viewport()->height();
    SetZoom(static_cast<int>(room / (dots * PixelsPerMm() / model::dots_per_mm) * 100.0));
}

bool TrueSizeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0) {
                ZoomIn();
            } else if (wheel->angleDelta().y() < 0) {
                ZoomOut();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TrueSizeWindow::Calibrate() {
    // A 100 mm bar at the current calibration; the user tells what a real ruler reads on it.
    QDialog d(this);
    d.setObjectName(QStringLiteral("calibration"));
    d.setWindowTitle(QStringLiteral("校准"));
    auto* ruler = new QLabel(&d);
    const int px = static_cast<int>(std::lround(PixelsPerMm() * 100));
    QPixmap bar(px + 1, 30);
    bar.fill(Qt::white);
    {
        QPainter p(&bar);
        for (int mm = 0; mm <= 100; ++mm) {
            const int x = static_cast<int>(std::lround(mm * PixelsPerMm()));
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
    if (d.exec() == QDialog::Accepted && measured->value() > 0) {
        SetCalibration(Calibration() * 100.0 / measured->value());
        Apply();
    }
}

}  // namespace qvprt::ui
