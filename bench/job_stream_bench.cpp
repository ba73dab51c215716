// Encoding the largest job the printer takes into transfers, with a writer that only copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "printing/job_stream.h"
#include "text/bytes.h"

namespace {

using namespace qvprt;

void BM_SendLargestJob(benchmark::State& state) {
    model::JobSettings settings;
    // 10 + 583 * 105 + (55 + 48) + 2 * (55 + 1) = 61440 bytes.
    std::vector<int> lengths(583, 50);
    lengths.insert(lengths.end(), {48, 1, 1});
    model::SegmentList list;
    for (int len : lengths) {
        model::SegmentNode* tail = list.push_back(settings);
        // Each text is `len` copies of the same byte, and text_length is set to match it.
        text::copy_field(tail->text, std::string(static_cast<std::size_t>(len), '\xb0'));
        tail->text_length = static_cast<std::uint8_t>(len);
    }
    const layout::CompiledJob job = layout::stored_job(settings, list.head());
    // The sink is sized to the printer's job limit, so the writer's memcpy stays in bounds for any
    // job that fits it.
    std::vector<std::uint8_t> sink(printing::kMaxJobBytes);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The offset is reset before each send, so every iteration copies into the sink from its
        // start.
        bytes = 0;
        const printing::SendResult r =
            printing::send_job(job, 0, [&](const std::uint8_t* b, std::size_t n) {
                std::memcpy(sink.data() + bytes, b, n);
                bytes += n;
                // Returning true accepts every transfer, so each send runs to its end.
                return true;
            });
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    // This checks only the last iteration's total against the expected size.
    if (bytes != 61440) {
        state.SkipWithError("the job is not 61440 bytes");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 61440);
    // An inverted rate of bytes gives time per byte instead of bytes per second.
    state.counters["ns_per_byte"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 61440,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SendLargestJob);

// A grid's worth of rows (1000 of 50 bytes, 105010 bytes) cut into the parts of a print, twice
// over for two copies, and a range picked from it: what a print adds to its compilation.
void BM_CutThousandRowsIntoParts(benchmark::State& state) {
    model::JobSettings settings;
    settings.copies = 2;
    std::vector<model::SegmentNode> records(1000);
    for (model::SegmentNode& n : records) {
        text::copy_field(n.text, std::string(50, 'W'));
        n.text_length = 50;
    }
    const layout::CompiledJob job =
        layout::stored_job(settings, std::move(records), layout::Form::Printer);
    // With Arg(0) the whole job is planned; with Arg(1) the segments 120 to 880 are picked first,
    // and the picking is timed too.
    const bool range = state.range(0) != 0;
    std::size_t streams = 0;
    for (auto _ : state) {
        if (range) {
            const layout::CompiledJob picked =
                printing::select_range(job, {printing::PrintRange::Kind::Segments, 120, 880});
            streams = printing::plan_print(picked).size();
        } else {
            streams = printing::plan_print(job).size();
        }
        benchmark::DoNotOptimize(streams);
    }
    // Both cases must come to four streams: two parts for each of the two copies.
    if (streams != 4u) {
        state.SkipWithError("not two parts twice");
    }
}
BENCHMARK(BM_CutThousandRowsIntoParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
