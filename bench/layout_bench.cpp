/*
 * Two timed cases. The first compiles the same two encoded lines for each of 1000 serial segment
 * nodes into a printer-form job and reports rows per second. The second times AutoFitFontSize as
 * it grows a three-character row from font size 0, and afterwards checks where it stopped.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <vector>

#include "layout/compile.h"
#include "layout/measure.h"
#include "model/segment_list.h"
#include "text/bytes.h"

namespace {

using namespace qvprt;

// 1000 double-line rows of 50 bytes with marks, symbols, a serial mark and full-width
// punctuation, compiled for the printer.
void BM_CompileSegmentsPrinterForm(benchmark::State& state) {
    // Line 1: A, superscript 2, 中, a symbol, （1）, №, KM-0123456: 25 bytes.
    const std::string first =
        "A\xaa\xf2"
        "2\xd6\xd0\xaa\xb5\xa3\xa8"
        "1\xa3\xa9\xa1\xed"
        "KM-0123456";
    // Line 2: L, subscript x, “线”, 、, a symbol, ABCDEFGHIJ: 24 bytes.
    const std::string second =
        "L\xaa\xf3x\xa1\xb0\xcf\xdf\xa1\xb1\xa1\xa2\xaa\xc1"
        "ABCDEFGHIJ";
    const int rows = 1000;
    model::JobSettings settings;
    model::SegmentList list;
    for (int r = 0; r < rows; ++r) {
        // Every node is set up the same way, so the sources built below differ only in the node
        // each one points at.
        model::SegmentNode* tail = list.push_back(settings);
        tail->font_size = 2;
        tail->auto_length = 1;
        tail->has_serial = 1;
        tail->serial_natural = 1;
        text::copy_field(tail->serial_start, "1");
        text::copy_field(tail->serial_end, "100");
    }
    // One byte is counted between the two lines: 25 + 1 + 24 = 50. After SkipWithError the timed
    // loop runs no iterations.
    if (first.size() + 1 + second.size() != 50) {
        state.SkipWithError("rows are not 50 bytes");
    }
    std::vector<layout::RowSource> sources;
    for (const model::SegmentNode* n = list.head(); n != nullptr; n = n->next) {
        // Each source holds a pointer to its list node, so list must stay alive for as long as
        // sources is used.
        sources.push_back({first, second, true, n});
    }
    for (auto _ : state) {
        const layout::CompiledJob r = layout::compile(sources, settings, layout::Form::Printer, 0);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    // Items are rows, so the reported rate is rows compiled per second.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CompileSegmentsPrinterForm)->Unit(benchmark::kMicrosecond);

// Growing from size 0 to 6: seven measurements.
void BM_AutoFitFontSizeFrom0To6(benchmark::State& state) {
    model::JobSettings settings;
    settings.material_index = 1;
    model::SegmentNode r;
    text::copy_field(r.text, "ABC");
    r.text_length = 3;
    r.length_dots = 240;
    for (auto _ : state) {
        // AutoFitFontSize changes r.font_size in place, so each pass starts again from 0 and times
        // the same climb.
        r.font_size = 0;
        benchmark::DoNotOptimize(layout::AutoFitFontSize(r, settings));
        benchmark::DoNotOptimize(r.font_size);
    }
    if (r.font_size != 6) {
        state.SkipWithError("did not end at size 6");
    }
}
BENCHMARK(BM_AutoFitFontSizeFrom0To6);

}  // namespace
