// The import settings' live result: one change of an option re-plans a 1000-row wire list (the
// file read once, as the dialog's session holds it) over a 1000-row grid. The dialog redraws its
// result after each change, so a change must stay well under 50 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "import/import_session.h"
#include "model/segment_list.h"
#include "wire_lists.h"

namespace {

using namespace qvprt;
using importing::ImportMode;
using importing::ImportOptions;

importing::GridShape thousand_rows() {
    importing::GridShape g;
    g.row_bytes.assign(1000, 0);
    g.row_enabled.assign(1000, 1);
    g.max_rows = model::kMaxRows;
    return g;
}

// Each iteration changes one option and back again, so every call plans anew.
void set_options(benchmark::State& state, const std::function<void(ImportOptions&)>& change) {
    const std::vector<std::uint8_t> bytes = bench::make_xlsx();
    importing::ImportSession session("wires.xlsx", bytes, {}, thousand_rows());
    if (!session.plan() || session.plan()->written < 900) {
        state.SkipWithError("the list did not plan");
        return;
    }
    const ImportOptions before = session.options();
    ImportOptions after = before;
    change(after);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        session.SetOptions(flip ? after : before);
        benchmark::DoNotOptimize(session.plan());
    }
    state.counters["markers"] = static_cast<double>(session.plan()->markers.size());
}

void BM_SetFirstRow(benchmark::State& s) {
    set_options(s, [](ImportOptions& o) { o.first_row = 2; });
}
void BM_SetTemplate(benchmark::State& s) {
    set_options(s, [](ImportOptions& o) { o.markers[0].line1 = "W-{A}:{C}"; });
}
void BM_SetBothEnds(benchmark::State& s) {
    set_options(s, [](ImportOptions& o) { o.markers = {{"{A}", "{B}"}, {"{B}", "{A}"}}; });
}
void BM_SetMode(benchmark::State& s) {
    set_options(s, [](ImportOptions& o) { o.mode = ImportMode::Append; });
}

// Templates of some 120 KB naming every column from A to ZZ again and again over the 1000-row
// text list: every name is a cell to find in every row.
std::string every_column_again(std::size_t bytes) {
    std::string t;
    while (t.size() < bytes) {
        for (int c = 0; c < 702; ++c) {
            t += "{" + importing::column_letters(c) + "}";
        }
    }
    return t;
}

void BM_LongTemplates(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench::make_csv();
    importing::ImportSession session("wires.csv", bytes, {}, thousand_rows());
    const std::string a = every_column_again(120 * 1024);
    const std::string b = "{B}" + a;
    ImportOptions one = session.options();
    one.markers = {{a, b}};
    ImportOptions other = one;
    other.markers = {{b, a}};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        session.SetOptions(flip ? one : other);
        benchmark::DoNotOptimize(session.plan());
    }
    if (!session.plan() || session.plan()->rows.size() < 900) {
        state.SkipWithError("the list did not plan");
        return;
    }
    state.counters["markers"] = static_cast<double>(session.plan()->markers.size());
}

BENCHMARK(BM_SetFirstRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetBothEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTemplates)->Unit(benchmark::kMillisecond);

}  // namespace
