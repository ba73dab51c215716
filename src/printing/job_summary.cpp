#include "printing/job_summary.h"

#include <cstdio>

#include "printing/job_stream.h"
#include "text/gbk.h"

namespace qvprt::printing {

std::int64_t material_tenths_of_metre(const JobSummary& summary) {
    constexpr std::int64_t kDotsPerTenthMetre = 100 * model::dots_per_mm;
    return (summary.feed_dots + kDotsPerTenthMetre / 2) / kDotsPerTenthMetre;
}

std::string job_summary_text(const JobSummary& summary) {
    // Metres with one decimal from one metre on; below that whole centimetres, and below half a
    // centimetre whole millimetres rounded up, so a job that feeds anything never reads as none.
    const std::int64_t tenths = material_tenths_of_metre(summary);
    constexpr std::int64_t kDotsPerCm = 10 * model::dots_per_mm;
    const std::int64_t cm = (summary.feed_dots + kDotsPerCm / 2) / kDotsPerCm;
    char material[64];
    if (tenths >= 10 || summary.feed_dots <= 0) {
        std::snprintf(material, sizeof material, "%lld.%lld 米",
                      static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10));
    } else if (cm >= 1) {
        std::snprintf(material, sizeof material, "%lld 厘米", static_cast<long long>(cm));
    } else {
        const std::int64_t mm = (summary.feed_dots + model::dots_per_mm - 1) / model::dots_per_mm;
        std::snprintf(material, sizeof material, "%lld 毫米", static_cast<long long>(mm));
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "共%lld段，打印 %lld 个，材料约 %s",
                  static_cast<long long>(summary.segments), static_cast<long long>(summary.printed),
                  material);
    return text::gbk(buf);
}

}  // namespace qvprt::printing
