// The PDF of a 1000-row job: the proof at true size and the check-off list, made in memory (the
// safe writer's disk time is the files benchmark's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "proof/proof_pdf.h"
#include "text/gbk.h"

namespace {

using namespace qvprt;

layout::CompiledJob ThousandRows() {
    model::JobSettings settings;
    settings.default_auto_font = 0;
    settings.default_font_size = 2;
    // These are static, so the nodes whose addresses go into the rows, and the encoded lines, stay
    // alive after this function returns and across both benchmark arguments.
    static std::vector<model::SegmentNode> fields(model::kMaxRows);
    static std::vector<std::string> lines;
    // The vector is cleared on each call, so indexes 0 to kMaxRows-1 name this call's lines
    // instead of the vector growing.
    lines.clear();
    for (int i = 0; i < model::kMaxRows; ++i) {
        model::init_segment_defaults(fields[static_cast<std::size_t>(i)], settings);
        char buf[32];
        // Row 25 gives X2:6: the first number steps once every twenty rows, and the second counts
        // 1 to 20.
        std::snprintf(buf, sizeof buf, "X%d:%d", i / 20 + 1, i % 20 + 1);
        lines.push_back(text::gbk(std::string(buf) + "电机"));
    }
    std::vector<layout::RowSource> rows;
    for (int i = 0; i < model::kMaxRows; ++i) {
        rows.push_back(
            {lines[static_cast<std::size_t>(i)], "", true, &fields[static_cast<std::size_t>(i)]});
    }
    return layout::compile(rows, settings, layout::Form::Edit);
}

void BM_Pdf(benchmark::State& state) {
    proof::UseOffscreenGui();
    const layout::CompiledJob job = ThousandRows();
    // Argument 0 makes the true-size strip proof; any other value makes the list.
    const auto kind = state.range(0) == 0 ? proof::ProofKind::Strip : proof::ProofKind::List;
    for (auto _ : state) {
        const proof::ProofResult r = proof::make_pdf(job, kind, {"wires.qvk", "2026-05-01"});
        if (!r.ok) {
            state.SkipWithError("no PDF");
            break;
        }
        // These are set on every iteration, so the counters show the last PDF's page count and
        // size.
        state.counters["pages"] = r.pages;
        state.counters["bytes"] = static_cast<double>(r.pdf.size());
    }
}
BENCHMARK(BM_Pdf)->Arg(0)->Arg(1)->ArgNames({"list"})->Unit(benchmark::kMillisecond);

}  // namespace
