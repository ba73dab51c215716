#pragma once
// The job's rows and records, kept paired: grid row i always shows record i. Job owns the grid
// model and the record list; rows and records come and go only through it, together.

#include <string_view>

#include <vector>

#include "editor/SegmentGrid.h"
#include "layout/compile.h"
#include "model/job_settings.h"
#include "model/segment_list.h"

namespace qvprt::editor {

class Job {
  public:
    model::SegmentList& records() { return records_; }
    const model::SegmentList& records() const { return records_; }
    SegmentGrid& grid() { return grid_; }
    const SegmentGrid& grid() const { return grid_; }
    int size() const { return grid_.GetItemCount(); }

    // A new record with the defaults of `s` and an empty row for it, at `row` (0..size()).
    model::SegmentNode* InsertRow(int row, const model::JobSettings& s);
    // Removes row `row` and its record; answers the record that takes its place (nullptr when it
    // was the last one).
    model::SegmentNode* EraseRow(int row);
    void Clear();
    // Appends the records of `read` and an empty row for each; answers the first row appended.
    int AppendRows(model::SegmentList&& read);
    // Replaces every row of the grid (undo); the records are the caller's.
    void RestoreGrid(SegmentGrid::Contents contents);

    // Every row as compilation reads it: the two lines, the tick and the row's record.
    std::vector<layout::RowSource> Sources() const;
    // What row `row` adds to the job's stream as it is being edited: its stored text when it is
    // ticked and holds any, else nothing. The tick is the grid's.
    int RowBytes(int row) const;
    // The whole job's stream as it is being edited, ticked rows only.
    int EditingBytes() const;

    // The 段号 and ★ columns: the rows numbered from 1 and `star` on row `row` alone. Only rows
    // that can be wrong are written: those from the first row that came or went since the last call
    // down, and the row that held the star; growing a job row by row stays linear.
    void ShowCurrentRow(int row, std::string_view star);

  private:
    // Rows at and below this one may show a wrong number.
    int renumber_from_ = 0;
    // The row that shows the star: kStarUnknown after the rows were replaced, kNoStar when no row
    // does.
    static constexpr int kStarUnknown = -1;
    static constexpr int kNoStar = -2;
    int star_row_ = kNoStar;

    model::SegmentList records_;
    SegmentGrid grid_;
};

}  // namespace qvprt::editor
