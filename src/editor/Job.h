#pragma once
// The job's rows and records, kept paired: grid row i always shows record i. Job owns the grid
// model and the record list; rows and records come and go only through it, together, and a record
// changes only through Edit, which moves the row's version on (so undo tells a changed row by its
// version alone) and shows the row's attribute cells again from the record.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/SegmentGrid.h"
#include "layout/compile.h"
#include "model/job_settings.h"
#include "model/segment_list.h"

namespace qvprt::editor {

// The attribute cells a row shows for its record: 重复, 字号 (the box's position: 0 for an
// automatic size), 修饰, 方向 and 缩放.
inline constexpr std::array<int, 5> kAttributeColumns = {COL_REPEAT, COL_FONTSIZE, COL_DECORATION,
                                                         COL_DIRECTION, COL_SCALE};
std::string AttributeCell(const model::SegmentNode& record, int column);
std::string DecorationText(char code);
std::string DirectionText(const std::array<char, 2>& direction);
std::string ScaleText(int char_scale);

class Job {
  public:
    const model::SegmentList& records() const { return records_; }
    SegmentGrid& grid() { return grid_; }
    const SegmentGrid& grid() const { return grid_; }
    int size() const { return grid_.GetItemCount(); }

    // The record of row `row` (or `record`, which the caller knows is that row's) for a change.
    model::SegmentNode& Edit(int row);
    model::SegmentNode& Edit(int row, const model::SegmentNode& record);
    // Every record for a change that reaches them all (the material); answers the first.
    model::SegmentNode* EditAll() { return EditRecords().head(); }
    // The whole list for such a change.
    model::SegmentList& EditRecords();
    // The attribute cells of the rows changed since the last call, written from their records,
    // and the row numbers; run at the end of every command.
    void ShowAttributes();

    // A new record with the defaults of `s` and an empty row for it, at `row` (0..size()).
    const model::SegmentNode* InsertRow(int row, const model::JobSettings& s);
    // Removes row `row` and its record; answers the record that takes its place (nullptr when it
    // was the last one).
    const model::SegmentNode* EraseRow(int row);
    void Clear();
    // Appends the records of `read` and an empty row for each; answers the first row appended.
    int AppendRows(model::SegmentList&& read);
    // A row as an undo step holds it.
    struct StoredRow {
        std::uint64_t version = 0;
        bool checked = false;
        std::string_view line1, line2;
        const model::SegmentNode* record = nullptr;
    };
    // Brings the job back to the rows of an undo step. A row that still has the version it had
    // then is the same row and stays as it is; the others take the step's tick, text cells and
    // record, and show the record's attribute cells. Undoing a change to a few rows of a long
    // job touches those rows alone.
    void Restore(std::span<const StoredRow> rows);

    // Every row as compilation reads it: the two lines, the tick and the row's record.
    std::vector<layout::RowSource> Sources() const;
    // What row `row` adds to the job's stream as it is being edited: its stored text when it is
    // ticked and holds any, else nothing. The tick is the grid's.
    int RowBytes(int row) const;

    // The 段号 and ★ columns: the rows numbered from 1 and the star on row `row` alone (none for
    // -1). Only rows that can be wrong are written: those from the first row that came or went
    // since the last call down, and the row that held the star; growing a job row by row stays
    // linear.
    void ShowCurrentRow(int row);

  private:
    // Rows whose attribute cells may be stale: [changed_from_, changed_to_], empty when from > to.
    static constexpr int kNoneChanged = std::numeric_limits<int>::max();
    int changed_from_ = kNoneChanged;
    int changed_to_ = -1;
    void MarkChanged(int row);
    void MarkAllChanged();
    // Numbers the rows from renumber_from_ down.
    void Renumber();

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
