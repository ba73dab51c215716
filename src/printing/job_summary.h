#pragma once
// What a job will take before it is printed: its printable segments, the copies the printer makes
// of them and the material it feeds for them.

#include <cstdint>
#include <string>

#include "layout/compile.h"

namespace qvprt::printing {

// Counted by compilation (CompiledJob::summary).
using layout::JobSummary;

// The material in tenths of a metre, rounded half up.
std::int64_t material_tenths_of_metre(const JobSummary& summary);

// "共12段，打印 240 个，材料约 4.8 米" in GBK.
std::string job_summary_text(const JobSummary& summary);

}  // namespace qvprt::printing
