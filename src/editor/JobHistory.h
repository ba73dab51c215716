#pragma once
// Undo and redo of whole-job steps. Each step is the job as it was before a command changed it,
// with the command's name in the window's words, so the menu can say what 撤销 and 重做 would take.
// The history owns the steps and builds, compares and restores the snapshots; a restore goes
// through the Job like every other change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/Job.h"
#include "editor/SegmentGrid.h"
#include "editor/controls.h"
#include "model/job_settings.h"
#include "model/segment_list.h"

namespace qvprt::editor {

// Rows go into snapshots in runs of kChunkRows: what the user set in each row (the tick, the two
// lines, the record with its attributes) and the row's version. Snapshots share the runs that did
// not change between them, so 100 steps of a 1000-row job hold little more than one copy, and a
// step costs one shared pointer per run, not per row. A row's version moves on with every change to
// its cells or its record, so telling whether a run changed reads the versions alone.
inline constexpr std::size_t kChunkRows = 32;
struct UserRow {
    bool checked = false;
    std::string line1, line2;
};
struct RowChunk {
    std::vector<std::uint64_t> versions;  // the rows' versions when they were taken
    std::vector<model::SegmentNode> records;
    std::vector<UserRow> rows;
    std::size_t size() const { return rows.size(); }
};

// What the editor holds beside the rows: the job's settings and the window's controls.
struct EditorState {
    model::JobSettings settings;
    Controls controls;
    int current_row = -1;
    int length_edit_value = 0, repeat_edit_value = 0, copies_edit_value = 0;
};

// The whole job as the user sees it.
struct JobSnapshot {
    std::vector<std::shared_ptr<const RowChunk>> chunks;
    std::size_t row_count = 0;
    const model::SegmentNode& record(std::size_t i) const {
        return chunks[i / kChunkRows]->records[i % kChunkRows];
    }
    const UserRow& row(std::size_t i) const { return chunks[i / kChunkRows]->rows[i % kChunkRows]; }
    std::uint64_t version(std::size_t i) const {
        return chunks[i / kChunkRows]->versions[i % kChunkRows];
    }
    std::array<int, kGridColumns> header_states{};
    int grid_row = 0, grid_column = 0;
    EditorState state;
    int current_row() const { return state.current_row; }
};

class JobHistory {
  public:
    static constexpr std::size_t kMaxSteps = 100;

    // The job as it is now, sharing with the snapshot taken or restored last every run of rows
    // whose versions did not change.
    JobSnapshot Take(const Job& job, EditorState state);
    // Whether the job now is the job of `s`: the user's rows, ticks and settings (measures, the
    // fitted size of an automatic font and the current row aside).
    bool SameAsNow(const JobSnapshot& s, const Job& job, const EditorState& now) const;
    // Puts the rows of `s` back into the job; answers what the editor held beside them.
    EditorState Restore(JobSnapshot s, Job& job);

    // A command named `name` changed the job, which was `before`. The steps undone so far
    // are gone; past kMaxSteps the oldest step goes.
    void Record(JobSnapshot before, std::string name);
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The names of the steps Undo and Redo would take; empty when there is none.
    std::string UndoName() const;
    std::string RedoName() const;

    // Steps back: `now` becomes the step Redo takes, under the same name; answers the job to
    // restore. Only when CanUndo().
    JobSnapshot Undo(JobSnapshot now);
    // Steps forward again: `now` goes back onto the undo steps; answers the job to restore. Only
    // when CanRedo().
    JobSnapshot Redo(JobSnapshot now);

    // Bytes the steps hold, roughly (rows, records and cells), each shared row once.
    std::size_t Bytes() const;

  private:
    struct Step {
        JobSnapshot job;
        std::string name;
    };
    static JobSnapshot Move(std::deque<Step>& from, std::deque<Step>& to, JobSnapshot now);

    std::deque<Step> undo_, redo_;
    // The runs of the snapshot taken or restored last, which the next one shares where it can.
    std::vector<std::shared_ptr<const RowChunk>> last_chunks_;
};

}  // namespace qvprt::editor
