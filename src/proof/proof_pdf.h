#pragma once
// The job on A4 paper: the proof (the strip at true size, cut into rows across the page) or the
// check-off list (one table row per printable segment, with a box to tick). Both carry a header
// with the file's name, the date, the material and the job's summary, and the page numbers.

#include <QByteArray>
#include <cstdint>
#include <string>

#include "files/safe_write.h"
#include "layout/compile.h"

class QPagedPaintDevice;

namespace qvprt::proof {

enum class ProofKind { Strip, List };

// A proof past this many copies would run to hundreds of pages; the list serves such a job.
inline constexpr std::int64_t kMaxProofCopies = 20000;

struct ProofHeader {
    std::string file_name;  // GBK, as the header shows it
    std::string date;       // GBK
};

struct ProofResult {
    bool ok = false;
    std::string message;  // GBK, for a box captioned "提示"; empty on success
    int pages = 0;
    QByteArray pdf;
};

// Whether the job has a row that prints: the rest is only asked for when it has.
bool any_printable(const layout::CompiledJob& job);

// The PDF in memory. Refuses a job without a printable row, and a proof of too many copies.
ProofResult make_pdf(const layout::CompiledJob& job, ProofKind kind, const ProofHeader& header);

// Paints the pages onto any paged device (the PDF writer, a printer); answers the page count,
// 0 when there was nothing to paint.
int paint_pages(QPagedPaintDevice& device, const layout::CompiledJob& job, ProofKind kind,
                const ProofHeader& header);

// make_pdf, then the safe writer: a file that cannot be written keeps what it held.
ProofResult write_pdf(const std::string& path, const layout::CompiledJob& job, ProofKind kind,
                      const ProofHeader& header,
                      files::SaveSteps& steps = files::system_save_steps());

// For a program without a window (qvprt-cli): a Qt Gui application on the offscreen platform,
// made once, for fonts and painting. Does nothing where an application exists.
void UseOffscreenGui();

// Today as the header shows it, "2026-05-01".
std::string today_text();

}  // namespace qvprt::proof
