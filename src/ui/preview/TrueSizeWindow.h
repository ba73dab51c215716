#pragma once
// The job at true size on the screen: the strip drawn from the compiled job's geometry in printer
// dots, as the PDF proof draws it, at a zoom where 100 % shows a millimetre as a millimetre. The
// screen's physical size, as Qt reports it, sets the scale; a calibration against a real ruler
// corrects screens that misreport it. Zoom and calibration are kept in the settings.

#include <QDialog>
#include <QWidget>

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
    // Answers false when the job is longer than a widget can be wide at this scale (its start is
    // shown).
    bool SetJob(const layout::CompiledJob& job);
    // Screen pixels per printer dot.
    void SetScale(double pixels_per_dot);
    double scale() const { return scale_; }
    int band_height() const { return band_; }
    // The copies' lengths, in dots.
    std::int64_t length_dots() const { return index_.length_dots(); }
    // Whether all of it fits in the widget at this scale.
    bool whole() const { return whole_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    proof::StripIndex index_;
    int band_ = 0;
    bool whole_ = true;
    double scale_ = 1.0;
};

class TrueSizeWindow : public QDialog {
    Q_OBJECT
  public:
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
    // Asks the user to measure a 100 mm bar drawn at `pixels_per_mm`; answers whether the
    // calibration changed.
    static bool Calibrate(QWidget* parent, double pixels_per_mm);
    // Screen pixels per millimetre at 100 % for a widget on its screen, calibration included.
    static double PixelsPerMmOf(const QWidget& widget);
    // Screen pixels per millimetre at 100 %: the screen's physical size, corrected.
    double PixelsPerMm() const;
    TrueSizeStrip* strip() const { return strip_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();

    TrueSizeStrip* strip_;
    QScrollArea* area_;
    QLabel* zoom_label_;
    QLabel* note_;
    int zoom_ = 100;
};

}  // namespace qvprt::ui
