/*
 * Draws a proof of a compiled job onto A4 pages and turns it into a PDF. paint_pages scales the
 * painter so one unit is one printer dot. Then either paint_strip lays every copy out at full size
 * in rows that wrap across pages, or paint_list draws a table of the printable records with an
 * empty box beside each. Both work out their page breaks first and call Page::Frame once per page
 * before drawing the body. make_pdf refuses jobs with nothing printable or too many strip copies
 * and paints into an in-memory PDF, which write_pdf saves to a path.
 */
#include "proof/proof_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "files/safe_write.h"
#include "model/coded_values.h"
#include "model/text_codes.h"
#include "printing/job_summary.h"
#include "proof/proof_strip.h"
#include "text/bytes.h"
#include "text/gbk.h"
#include "ui/symbol_font.h"

namespace qvprt::proof {
// make_pdf and paint_pages both check this first, so a job with nothing printable never starts a
// painter.
bool any_printable(const layout::CompiledJob& job) {
    return std::any_of(job.records.begin(), job.records.end(),
                       [](const model::SegmentNode& n) { return model::is_printable(n); });
}

namespace {

// Everything on the page is placed in printer dots, 12 to the millimetre.
constexpr double kDotsPerInch = 25.4 * model::dots_per_mm;
// Given to QPdfWriter; at 1200 dpi the painter's scale is 1200 / 304.8, about 3.94 device pixels
// per dot.
constexpr int kPdfResolution = 1200;
constexpr double kMargin = 15 * model::dots_per_mm;
// Qt's A4 is 595 points wide, 209.9 mm: 14 mm at the sides leave a row of 181.9 mm, room for
// nine 20 mm segments.
constexpr double kSideMargin = 14 * model::dots_per_mm;
// Font sizes and the box measures below are in dots, since every drawing goes through the dot
// scale.
constexpr int kTitleFont = 42;
constexpr int kInfoFont = 32;
constexpr int kLabelFont = 28;
constexpr int kTableFont = 32;
constexpr double kHeaderHeight = 150;
constexpr double kFooterHeight = 80;
constexpr double kCellPad = 10;
// Room above and below a copy's band for marks drawn outside it; the strip's clip and row pitch
// allow for it.
constexpr int kMarkOutside = 12;

QString Qs(std::string_view gbk) {
    return QString::fromStdU16String(text::gbk_to_utf16(gbk));
}

QFont PageFont(int dots, bool bold = false) {
    QFont f = ui::SegmentTextFont(dots);
    if (bold) {
        f.setWeight(QFont::Bold);
    }
    return f;
}

// The labels are converted to GBK before the summary is appended, since job_summary_text already
// answers GBK. A cut mode not found in kCutModes shows as "?", and a missing material parameter
// shows as nothing.
std::string info_line(const layout::CompiledJob& job) {
    const model::JobSettings& s = job.settings;
    const model::Material& m = model::material_or_tube(s.material_index);
    const model::MaterialParam* param = m.param_at(s.material_param_index);
    const int cut_position = model::kCutModes.position_of(s.cut_mode);
    const std::string cut =
        cut_position >= 0 ? std::string(model::kCutModes.at(cut_position).box_entry) : "?";
    char copies[32];
    std::snprintf(copies, sizeof copies, "%d", static_cast<int>(s.copies));
    return text::gbk("材料：" + std::string(m.box_entry) + " " +
                     std::string(param != nullptr ? param->box_entry : "") + "    切割：" + cut +
                     "    份数：" + copies + "    ") +
           printing::job_summary_text(job.summary);
}

// The page's frame in dots: header, footer and the page number.
class Page {
  public:
    // Keeps references, so the painter, job and header must outlive the Page.
    Page(QPainter& p, const layout::CompiledJob& job, const ProofHeader& header, ProofKind kind,
         double width, double height)
        : p_(p), job_(job), header_(header), kind_(kind), width_(width), height_(height) {}

    // The body lies between a 150-dot header and an 80-dot footer inside the margins, so it begins
    // at 180 + 150 = 330 dots.
    double body_top() const { return kMargin + kHeaderHeight; }
    double body_bottom() const { return height_ - kMargin - kFooterHeight; }
    double left() const { return kSideMargin; }
    double right() const { return width_ - kSideMargin; }

    // Draws the file name on the left and the kind and date on the right of one 56-dot line, with
    // the job's info line below it. A 2-dot rule sits 124 dots under the top margin, and the page
    // number is centred in the footer. It changes the painter's pen and font, so callers set their
    // own afterwards.
    void Frame(int page, int pages) {
        p_.setPen(Qt::black);
        p_.setFont(PageFont(kTitleFont, true));
        const QString title = Qs(header_.file_name);
        const QString what =
            QString::fromUtf8(kind_ == ProofKind::Strip ? "校样（1:1）" : "核对清单");
        p_.drawText(QRectF(left(), kMargin, right() - left(), 56), Qt::AlignLeft | Qt::AlignVCenter,
                    title);
        p_.drawText(QRectF(left(), kMargin, right() - left(), 56),
                    Qt::AlignRight | Qt::AlignVCenter, what + "  " + Qs(header_.date));
        p_.setFont(PageFont(kInfoFont));
        p_.drawText(QRectF(left(), kMargin + 64, right() - left(), 48),
                    Qt::AlignLeft | Qt::AlignVCenter, Qs(info_line(job_)));
        p_.setPen(QPen(Qt::black, 2));
        p_.drawLine(QPointF(left(), kMargin + 124), QPointF(right(), kMargin + 124));
        p_.setPen(Qt::black);
        p_.setFont(PageFont(kInfoFont));
        char buf[64];
        std::snprintf(buf, sizeof buf, "第%d页/共%d页", page, pages);
        p_.drawText(QRectF(left(), height_ - kMargin - 50, right() - left(), 50),
                    Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8(buf));
    }

  private:
    QPainter& p_;
    const layout::CompiledJob& job_;
    const ProofHeader& header_;
    ProofKind kind_;
    double width_, height_;
};

// A piece of one copy on one row of the page; a copy longer than the row goes on in the next.
struct Piece {
    std::size_t copy = 0;
    // A continued piece has x left of the row start, so the clip shows only the part beyond what
    // earlier rows showed.
    double x = 0;       // left end of the whole copy, page dots
    double clip_x = 0;  // the part shown
    double clip_w = 0;
    bool first = true;
};

int paint_strip(QPainter& p, QPagedPaintDevice& device, const layout::CompiledJob& job,
                const ProofHeader& header, double width, double height) {
    const std::vector<StripCopy> copies = strip_copies(job, kMaxProofCopies);
    const int band = band_dots(job.settings);
    Page page(p, job, header, ProofKind::Strip, width, height);
    const double row_width = page.right() - page.left();
    // Each row takes the band, the marks above and below it, one label line and 50 dots of gap.
    const double pitch = band + 2 * kMarkOutside + kLabelFont + 50;

    std::vector<std::vector<Piece>> rows(1);
    double x = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        double len = std::max(1, copies[i].length_dots);
        // Half a dot of slack: the page's width comes back from device pixels.
        if (x > 0 && x + len > row_width + 0.5) {
            // A copy of zero or negative length still takes one dot. With the A4 row of about 2183
            // dots, nine 240-dot copies take 2160 and a tenth would reach 2400, so the tenth
            // begins a new row.
            rows.emplace_back();
            x = 0;
        }
        // A copy longer than a row starts a row of its own and goes on in the next ones.
        double shown = 0;
        bool first = true;
        // Example: a 5000-dot copy fills two whole rows of 2182.8 dots each, and its last 634.4
        // dots start the third row, where the following copies continue.
        while (len - shown > row_width + 0.5) {
            rows.back().push_back({i, page.left() - shown, page.left(), row_width, first});
            rows.emplace_back();
            shown += row_width;
            first = false;
        }
        rows.back().push_back({i, page.left() + x - shown, page.left() + x, len - shown, first});
        x += len - shown;
    }
    // At least one row per page, even when a row is taller than the body.
    const int per_page =
        std::max(1, static_cast<int>((page.body_bottom() - page.body_top()) / pitch));
    const int pages = static_cast<int>((rows.size() + per_page - 1) / per_page);
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0) {
            device.newPage();
        }
        page.Frame(pg + 1, pages);
        for (int r = 0; r < per_page; ++r) {
            const std::size_t ri = static_cast<std::size_t>(pg) * per_page + r;
            if (ri >= rows.size()) {
                break;
            }
            // y is the top of the band; the marks reach kMarkOutside above it.
            const double y = page.body_top() + r * pitch + kMarkOutside;
            for (const Piece& piece : rows[ri]) {
                const StripCopy& c = copies[piece.copy];
                p.save();
                // The clip lets drawing reach 4 dots past each side of the piece. ReplaceClip with
                // save and restore keeps one piece's clip from limiting the next.
                p.setClipRect(
                    QRectF(piece.clip_x - 4, y - kMarkOutside - 2, piece.clip_w + 8, pitch),
                    Qt::ReplaceClip);
                DrawCopy(p, c, job.settings, piece.x, y, band);
                p.restore();
                if (piece.first) {
                    p.setPen(Qt::black);
                    p.setFont(PageFont(kLabelFont));
                    // The copy's row number goes centred under its first piece only, below the
                    // marks.
                    p.drawText(
                        QRectF(piece.clip_x, y + band + kMarkOutside, piece.clip_w, kLabelFont + 8),
                        Qt::AlignHCenter | Qt::AlignTop, QString::number(c.row));
                }
            }
        }
    }
    return pages;
}

struct ListRow {
    QString cells[5];
    double height = 0;
};

// Each serial code byte is replaced by the range "start~end" only when the record has a serial;
// other bytes pass through.
QString line_text(std::string_view line, const model::SegmentNode& n) {
    std::string out;
    for (const char ch : line) {
        if (n.has_serial != 0 && model::is_serial_code(static_cast<unsigned char>(ch))) {
            out += std::string(text::field_text(n.serial_start)) + "~" +
                   std::string(text::field_text(n.serial_end));
        } else {
            out += ch;
        }
    }
    return Qs(out);
}

int paint_list(QPainter& p, QPagedPaintDevice& device, const layout::CompiledJob& job,
               const ProofHeader& header, double width, double height) {
    Page page(p, job, header, ProofKind::List, width, height);
    const double total = page.right() - page.left();
    // 段号, 字段内容, 下行内容, 重复, 段长 (mm), the box.
    const double share[6] = {0.08, 0.38, 0.30, 0.08, 0.10, 0.06};
    double col_x[7];
    col_x[0] = page.left();
    for (int i = 0; i < 6; ++i) {
        col_x[i + 1] = col_x[i] + share[i] * total;
    }
    const QFont font = PageFont(kTableFont);
    const QFontMetricsF m(font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere;

    // A row is as tall as its tallest wrapped cell, at least one line, plus padding above and
    // below; the 1e6-dot height leaves the wrapping unconstrained vertically.
    auto measure = [&](ListRow& r) {
        double h = m.height();
        for (int c = 0; c < 5; ++c) {
            const double w = col_x[c + 1] - col_x[c] - 2 * kCellPad;
            h = std::max(h, m.boundingRect(QRectF(0, 0, w, 1e6), flags, r.cells[c]).height());
        }
        r.height = h + 2 * kCellPad;
    };
    ListRow head;
    const char* titles[5] = {"段号", "字段内容", "下行内容", "重复", "段长 (mm)"};
    for (int c = 0; c < 5; ++c) {
        head.cells[c] = QString::fromUtf8(titles[c]);
    }
    measure(head);

    std::vector<ListRow> rows;
    for (std::size_t i = 0; i < job.records.size(); ++i) {
        const model::SegmentNode& n = job.records[i];
        if (!model::is_printable(n)) {
            continue;
        }
        const std::string_view t(n.text.data(), n.text_length);
        // Only a double-line record is split, at its first line break; otherwise the whole text
        // goes in the first column and the second stays empty.
        const std::size_t b =
            n.double_line != 0 ? t.find(model::CODE_LINE_BREAK) : std::string_view::npos;
        ListRow r;
        // The number is the record's position in the whole job, so skipped records leave gaps.
        r.cells[0] = QString::number(i + 1);
        r.cells[1] = line_text(t.substr(0, b), n);
        r.cells[2] = b == std::string_view::npos ? QString() : line_text(t.substr(b + 1), n);
        // A serial record shows repeat × serial count, such as 2×50.
        r.cells[3] = n.has_serial != 0 ? QStringLiteral("%1×%2").arg(n.repeat).arg(n.serial_count)
                                       : QString::number(n.repeat);
        // feed_dots is shown when set, else length_dots; 246 dots show as 20.5.
        const int dots = n.feed_dots != 0 ? n.feed_dots : n.length_dots;
        r.cells[4] = QString::number(dots / static_cast<double>(model::dots_per_mm), 'f', 1);
        measure(r);
        rows.push_back(std::move(r));
    }

    // Rows are never split: a row that does not fit begins the next page.
    std::vector<std::size_t> page_starts{0};
    double y = page.body_top() + head.height;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The i != page_starts.back() test keeps a row taller than a page on the page it begins,
        // so no page is left empty and the loop always advances.
        if (y + rows[i].height > page.body_bottom() && i != page_starts.back()) {
            page_starts.push_back(i);
            y = page.body_top() + head.height;
        }
        y += rows[i].height;
    }
    const int pages = static_cast<int>(page_starts.size());

    auto draw_row = [&](const ListRow& r, double top, bool is_head) {
        p.setFont(is_head ? PageFont(kTableFont, true) : font);
        p.setPen(Qt::black);
        for (int c = 0; c < 5; ++c) {
            p.drawText(QRectF(col_x[c] + kCellPad, top + kCellPad,
                              col_x[c + 1] - col_x[c] - 2 * kCellPad, r.height - 2 * kCellPad),
                       flags, r.cells[c]);
        }
        p.setPen(QPen(Qt::black, is_head ? 2 : 1));
        p.drawLine(QPointF(col_x[0], top + r.height), QPointF(col_x[6], top + r.height));
        if (!is_head) {
            // The box is at most 48 dots square and centred in the last column.
            const double side = std::min(48.0, r.height - 2 * kCellPad);
            p.setPen(QPen(Qt::black, 2));
            p.drawRect(
                QRectF((col_x[5] + col_x[6] - side) / 2, top + (r.height - side) / 2, side, side));
        }
    };
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0) {
            device.newPage();
        }
        page.Frame(pg + 1, pages);
        double top = page.body_top();
        draw_row(head, top, true);
        top += head.height;
        // A page's rows end where the next page's rows begin, and the last page takes the rest.
        const std::size_t end =
            pg + 1 < pages ? page_starts[static_cast<std::size_t>(pg) + 1] : rows.size();
        for (std::size_t i = page_starts[static_cast<std::size_t>(pg)]; i < end; ++i) {
            draw_row(rows[i], top, false);
            top += rows[i].height;
        }
    }
    return pages;
}

}  // namespace

int paint_pages(QPagedPaintDevice& device, const layout::CompiledJob& job, ProofKind kind,
                const ProofHeader& header) {
    if (!any_printable(job)) {
        return 0;
    }
    QPainter p(&device);
    // A painter that could not begin on the device answers 0 pages, as does a job with nothing
    // printable.
    if (!p.isActive()) {
        return 0;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Separate x and y scales make one painter unit a dot in both directions, so width and height
    // are the page's size in dots.
    const double scale = device.logicalDpiX() / kDotsPerInch;
    p.scale(scale, device.logicalDpiY() / kDotsPerInch);
    const double width = device.width() / scale;
    const double height = device.height() / (device.logicalDpiY() / kDotsPerInch);
    const int pages = kind == ProofKind::Strip ? paint_strip(p, device, job, header, width, height)
                                               : paint_list(p, device, job, header, width, height);
    // Ends painting before the page count is returned, which finishes the device's output.
    p.end();
    return pages;
}

// Creates a QGuiApplication on the offscreen platform when no application exists. Once one exists,
// later calls return at once, so the handler and the application are set up a single time.
void UseOffscreenGui() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Without a desktop session (a script under cron or ssh) Qt warns about a runtime folder it
    // has no use for here; stderr is for the program's own messages.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
                previous(type, context, message);
            }
        });
    // The platform is named on the command line the application sees, so a desktop's own
    // QT_QPA_PLATFORM and a missing display change nothing.
    static int argc = 3;
    // QGuiApplication keeps references to argc and argv, so they are statics that live as long as
    // it does.
    static char arg0[] = "qvprt-cli";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    // Never destroyed: at exit it would go after the Qt statics it still uses.
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
}

std::string today_text() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

ProofResult make_pdf(const layout::CompiledJob& job, ProofKind kind, const ProofHeader& header) {
    ProofResult result;
    if (!any_printable(job)) {
        result.message = text::gbk("没有选择（或录入）打印内容！未写入PDF。");
        return result;
    }
    if (kind == ProofKind::Strip) {
        bool more = false;
        // The copies are discarded; the call only learns whether the job has more than
        // kMaxProofCopies.
        strip_copies(job, kMaxProofCopies, &more);
        if (more) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "校样最多画%lld个标记，此任务的标记更多，未写入PDF。请改用核对清单。",
                          static_cast<long long>(kMaxProofCopies));
            result.message = text::gbk(buf);
            return result;
        }
    }
    QBuffer buffer(&result.pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("qvprt"));
        writer.setTitle(Qs(header.file_name));
        result.pages = paint_pages(writer, job, kind, header);
    }
    buffer.close();
    // No pages means failure: the partial bytes are dropped and a GBK message is set.
    result.ok = result.pages > 0;
    if (!result.ok) {
        result.pdf.clear();
        result.message = text::gbk("无法生成PDF。");
    }
    return result;
}

ProofResult write_pdf(const std::string& path, const layout::CompiledJob& job, ProofKind kind,
                      const ProofHeader& header, files::SaveSteps& steps) {
    ProofResult result = make_pdf(job, kind, header);
    if (!result.ok) {
        return result;
    }
    // The PDF bytes are written through write_file_safely with the caller's steps. On failure its
    // message replaces the result's and ok turns false.
    const files::WriteResult w = files::write_file_safely(
        path,
        std::span(reinterpret_cast<const std::uint8_t*>(result.pdf.constData()),
                  static_cast<std::size_t>(result.pdf.size())),
        steps);
    if (!w.ok) {
        result.ok = false;
        result.message = w.message;
    }
    return result;
}

}  // namespace qvprt::proof
