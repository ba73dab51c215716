// Growing a job row by row: every AddRow renumbers the rows and moves the star. The undo history
// of a full job: one undo step, the copy every command makes, and what 100 steps hold.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_ports.h"
#include "editor/Editor.h"
#include "printing/sim_printer.h"

namespace {

using namespace qvprt::editor;

using qvprt::bench::NullStatusWindow;
using qvprt::bench::NullView;
using qvprt::bench::SilentPrompts;

// Adds one to a single shared total for every kind of grid notification, so the benchmark can
// report how many calls its AddRow calls fire without telling the kinds apart.
class CountingListener : public SegmentGridListener {
  public:
    void BeginInsertRows(int, int) override { ++count; }
    void EndInsertRows() override { ++count; }
    void BeginRemoveRows(int, int) override { ++count; }
    void EndRemoveRows() override { ++count; }
    void CellsChanged(int, int, int, int) override { ++count; }
    void CurrentRowChanged(int, bool) override { ++count; }
    void HeaderCheckStateChanged(int) override { ++count; }
    long count = 0;
};

// Each iteration builds a fresh editor with the clock paused, so only the 999 AddRow calls are
// timed; building and tearing down the editor are left out.
void BM_ThousandAddRows(benchmark::State& state) {
    long notifications = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SilentPrompts prompts;
        NullView view;
        NullStatusWindow status;
        CountingListener listener;
        qvprt::printing::SimPrinter printer;
        auto editor = std::make_unique<Editor>(prompts, view, status, printer,
                                               qvprt::printing::system_clock());
        // The listener is attached before Initialize, so the count also includes whatever the
        // start-up fires.
        editor->SetGridListener(&listener);
        editor->Initialize();
        state.ResumeTiming();
        for (int i = 1; i < 1000; ++i) {
            editor->AddRow();
        }
        state.PauseTiming();
        // This keeps only the last iteration's count, not a sum, because every iteration has a
        // listener of its own.
        notifications = listener.count;
        benchmark::DoNotOptimize(editor->grid().GetItemCount());
        // The editor is destroyed while timing is paused, so freeing 1000 rows is not counted as
        // AddRow time.
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["notifications"] = static_cast<double>(notifications);
}
BENCHMARK(BM_ThousandAddRows)->Unit(benchmark::kMillisecond);

// A started editor with 1000 rows, each text cell filled with a 40-byte wire name.
struct FullJob {
    SilentPrompts prompts;
    NullView view;
    NullStatusWindow status;
    qvprt::printing::SimPrinter printer;
    // Members are built in declaration order, so the editor must stay below the ports and the
    // printer it is given; above them, it would receive objects not yet constructed.
    Editor editor{prompts, view, status, printer, qvprt::printing::system_clock()};

    FullJob() {
        editor.Initialize();
        for (int i = 1; i < 1000; ++i) {
            editor.AddRow();
        }
        for (int i = 0; i < 1000; ++i) {
            std::string name = "W" + std::to_string(i);
            name.resize(40, 'x');
            editor.CommitCell(i, COL_TEXT, name, false);
        }
    }
};

void BM_UndoAtThousandRows(benchmark::State& state) {
    FullJob job;
    // This gives the history a known last step to undo.
    job.editor.CommitCell(500, COL_TEXT, "changed", false);
    for (auto _ : state) {
        // Only Undo is timed; the paused Redo restores the step, so every iteration has the same
        // undo to make.
        job.editor.Undo();
        state.PauseTiming();
        job.editor.Redo();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(job.editor.grid().GetItemCount());
}
BENCHMARK(BM_UndoAtThousandRows)->Unit(benchmark::kMicrosecond);

// What every changing command pays for its step at 1000 rows: a cell commit.
void BM_CommitStepAtThousandRows(benchmark::State& state) {
    FullJob job;
    bool flip = false;
    for (auto _ : state) {
        // Alternating between "A" and "B" means every commit writes text that differs from what
        // the cell holds.
        job.editor.CommitCell(500, COL_TEXT, flip ? "A" : "B", false);
        flip = !flip;
    }
    state.counters["history_bytes"] = static_cast<double>(job.editor.HistoryBytes());
    // This reports the history's cap, not a count of the steps it holds.
    state.counters["history_steps"] = static_cast<double>(Editor::kMaxUndoSteps);
}
BENCHMARK(BM_CommitStepAtThousandRows)->Unit(benchmark::kMicrosecond);

}  // namespace
