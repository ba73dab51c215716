#pragma once
// The job at true size on the screen: the strip drawn from the compiled job's geometry in printer
// dots, as the PDF proof draws it, at a zoom where 100 % shows a millimetre as a millimetre. The
// screen's physical size, as Qt reports it, sets the scale; a calibration against a real ruler
// corrects screens that misreport it. Zoom and calibration are kept in the settings.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "layout/compile.h"
#include "proof/proof_strip.h"

class QLabel;
class QScrollArea;

namespace qvprt::ui {

// The strip itself, as wide as the job at the zoom.
class TrueSizeStrip : public QWidget {
    Q_OBJECT
  public:
    explicit TrueSizeStrip(QWidget* parent = nullptr);
    // Answers false when the job has more copies than the view draws (the first ones are shown).
    bool SetJob(const layout::CompiledJob& job);
    // Screen pixels per printer dot.
    void SetScale(double pixels_per_dot);
    double scale() const { return scale_; }
    int band_height() const { return band_; }
    // The copies' lengths, in dots.
    std::int64_t length_dots() const { return length_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    layout::CompiledJob job_;
    std::vector<proof::StripCopy> copies_;
    std::vector<std::int64_t> starts_;  // each copy's left end, dots
    std::int64_t length_ = 0;
    int band_ = 0;
    double scale_ = 1.0;
};

class TrueSizeWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400, 600, 800};

    explicit TrueSizeWindow(const layout::CompiledJob& job, QWidget* parent = nullptr);

    // Percent; kept in the settings.
    void SetZoom(int percent);
    int zoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    // The zoom at which the band and its 段号 fill the view's height.
    void ZoomToFit();
    // Screen millimetres that 100 mm on a real ruler measure at 100 %, kept in the settings.
    static double Calibration();
    static void SetCalibration(double factor);
    // Screen pixels per millimetre at 100 %: the screen's physical size, corrected.
    double PixelsPerMm() const;
    TrueSizeStrip* strip() const { return strip_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Calibrate();
    void Apply();

    TrueSizeStrip* strip_;
    QScrollArea* area_;
    QLabel* zoom_label_;
    QLabel* note_;
    int zoom_ = 100;
};

}  // namespace qvprt::ui
