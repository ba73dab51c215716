#include "proof/proof_strip.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <array>

#include "layout/preview_layout.h"
#include "model/coded_values.h"
#include "model/text_codes.h"
#include "text/gbk.h"
#include "ui/symbol_font.h"

namespace qvprt::proof {
namespace {

constexpr std::array<int, 6> kFontDots{16, 24, 32, 40, 48, 64};
constexpr int kFirstFontDots = 24;
// Room beside the text of a left-aligned segment: half the margin a length leaves for its text.
constexpr int kLeftInset = 24;
constexpr int kMarkOutside = 12;  // a boundary without a cut is marked 1 mm past the band

const QColor kBand(255, 255, 170);
const QColor kHalfCut(200, 0, 0);

// The copies' texts are the preview's, so both show the same values; widths are not needed.
class NoMeasure : public layout::TextMeasurer {
  public:
    layout::TextExtent Measure(std::string_view, const layout::PreviewFont&) override {
        return {1, 1};
    }
};

QString Qs(std::string_view gbk) {
    return QString::fromStdU16String(text::gbk_to_utf16(gbk));
}

// One line of text, `width` dots long when the record measured it, centred or from the left of
// [left, left + room), its top at `top`.
void DrawLine(QPainter& p, const QString& s, const QFont& font, bool vertical, int width,
              double left, double room, double top, bool centred) {
    if (s.isEmpty()) {
        return;
    }
    const QFontMetricsF m(font);
    const double height = m.height();
    const double natural =
        vertical ? static_cast<double>(s.size()) * font.pixelSize() : m.horizontalAdvance(s);
    const double target = width > 0 ? width : natural;
    const double sx = natural > 0 ? std::clamp(target / natural, 0.25, 4.0) : 1.0;
    const double x = centred ? left + (room - target) / 2 : left + kLeftInset;
    p.save();
    p.setFont(font);
    p.translate(x, top);
    p.scale(sx, 1.0);
    if (!vertical) {
        p.drawText(QPointF(0, m.ascent() + (font.pixelSize() - height) / 2), s);
    } else {
        // Every glyph turned a quarter turn, the line still running left to right.
        double cx = 0;
        for (const QChar c : s) {
            p.save();
            p.translate(cx + font.pixelSize(), 0);
            p.rotate(90);
            p.drawText(QPointF(0, m.ascent()), QString(c));
            p.restore();
            cx += font.pixelSize();
        }
    }
    p.restore();
}

}  // namespace

int band_dots(const model::JobSettings& settings) {
    const model::Material& m = model::material_or_tube(settings.material_index);
    const model::MaterialParam* param = m.param_at(settings.material_param_index);
    const double mm = param != nullptr ? param->preview_mm : m.params[0].preview_mm;
    return static_cast<int>(mm * model::dots_per_mm + 0.5);
}

std::vector<StripCopy> strip_copies(const layout::CompiledJob& job, std::int64_t limit,
                                    bool* more) {
    NoMeasure measure;
    layout::PreviewLayout lay;
    lay.Build(job, 96, measure);
    std::vector<StripCopy> out;
    if (more != nullptr) {
        *more = false;
    }
    std::size_t si = 0;
    int font = kFirstFontDots;
    for (std::size_t r = 0; r < job.records.size(); ++r) {
        const model::SegmentNode& n = job.records[r];
        if (!model::is_printable(n)) {
            continue;
        }
        if (n.font_size >= 1 && n.font_size <= kFontDots.size()) {
            font = kFontDots[n.font_size - 1u];
        }
        if (si >= lay.segments().size()) {
            break;
        }
        const layout::PreviewSegment& s = lay.segments()[si++];
        StripCopy c;
        c.row = static_cast<int>(r) + 1;
        c.record = &n;
        c.length_dots = n.feed_dots != 0 ? n.feed_dots : n.length_dots;
        c.font_dots = font;
        for (std::int64_t rep = 0; rep < s.repeat; ++rep) {
            for (std::size_t ri = 0; ri < s.run_count; ++ri) {
                const layout::CopyRun& run = lay.runs()[s.first_run + ri];
                for (std::int64_t k = 0; k < run.count; ++k) {
                    if (static_cast<std::int64_t>(out.size()) >= limit) {
                        if (more != nullptr) {
                            *more = true;
                        }
                        return out;
                    }
                    c.text = layout::PreviewLayout::CopyText(s, run.value_at(k));
                    out.push_back(c);
                }
            }
        }
    }
    return out;
}

void DrawCopy(QPainter& p, const StripCopy& copy, const model::JobSettings& settings, double x,
              double y, int band) {
    const double len = copy.length_dots;
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(x, y, len, band), kBand);

    const model::SegmentNode& n = *copy.record;
    QFont font = ui::SegmentTextFont(copy.font_dots);
    font.setStyleStrategy(QFont::PreferAntialias);
    const bool vertical = model::is_vertical(n.direction);
    const bool centred = settings.arrangement != model::kArrangementLeft;
    const double line = copy.font_dots;
    const auto [l1, l2] = layout::PreviewLayout::SplitLines(copy.text);
    const bool two =
        n.double_line != 0 && copy.text.find(model::CODE_LINE_BREAK) != std::string::npos;
    const double top = y + (band - (two ? 2 * line : line)) / 2;
    p.setPen(Qt::black);
    DrawLine(p, Qs(two ? l1 : std::string_view(copy.text)), font, vertical, n.content_dots, x, len,
             top, centred);
    if (two) {
        DrawLine(p, Qs(l2), font, vertical, n.content_dots2, x, len, top + line, centred);
    }
    if (n.decoration == model::kDecorationBorder || n.decoration == model::kDecorationUnderline) {
        const int widest = two ? std::max(n.content_dots, n.content_dots2) : n.content_dots;
        const double w = widest + 8.0;
        const double bx = centred ? x + (len - w) / 2 : x + kLeftInset - 4;
        const double bh = (two ? 2 * line : line) + 4;
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::NoBrush);
        if (n.decoration == model::kDecorationBorder) {
            p.drawRect(QRectF(bx, top - 2, w, bh));
        } else {
            p.drawLine(QPointF(bx, top - 2 + bh), QPointF(bx + w, top - 2 + bh));
        }
    }

    // The ends of the copy: where the printer cuts half through, prints its line, or only stops.
    for (const double ex : {x, x + len}) {
        switch (settings.cut_mode) {
            case model::kCutHalf: {
                QPen pen(kHalfCut, 2.5, Qt::DashLine);
                p.setPen(pen);
                p.drawLine(QPointF(ex, y), QPointF(ex, y + band));
                break;
            }
            case model::kCutLine:
                p.setPen(QPen(Qt::black, 3.0));
                p.drawLine(QPointF(ex, y), QPointF(ex, y + band));
                break;
            default:
                p.setPen(QPen(Qt::gray, 1.5));
                p.drawLine(QPointF(ex, y - kMarkOutside), QPointF(ex, y));
                p.drawLine(QPointF(ex, y + band), QPointF(ex, y + band + kMarkOutside));
                break;
        }
    }
    p.setPen(QPen(Qt::darkGray, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(x, y), QPointF(x + len, y));
    p.drawLine(QPointF(x, y + band), QPointF(x + len, y + band));
    p.restore();
}

}  // namespace qvprt::proof
