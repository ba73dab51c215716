#pragma once
// The segment grid's data without any widget toolkit: ordered rows, each with a check box and ten
// GBK cells, the grid's own current row and column, and the header's check states. One listener
// (the Qt model in the window) mirrors it without copying the rows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvprt::editor {

enum GridColumn {
    COL_CHECK = 0,
    COL_CURRENT = 1,
    COL_NUMBER = 2,
    COL_TEXT = 3,
    COL_TEXT2 = 4,
    COL_REPEAT = 5,
    COL_FONTSIZE = 6,
    COL_DECORATION = 7,
    COL_DIRECTION = 8,
    COL_SCALE = 9,
};
inline constexpr int kGridColumns = 10;

// A column header's check box: none drawn, drawn clear, drawn ticked.
inline constexpr int kHeaderCheckNone = 0;
inline constexpr int kHeaderCheckClear = 1;
inline constexpr int kHeaderCheckTicked = 2;
// Shown only: some rows ticked, some not.
inline constexpr int kHeaderCheckSome = 3;

// Structural changes come in begin/end pairs around the change, as Qt's item models need them;
// cell and check box changes may be gathered into one rectangle by a batch.
class SegmentGridListener {
  public:
    virtual ~SegmentGridListener() = default;
    virtual void BeginInsertRows(int first, int last) = 0;
    virtual void EndInsertRows() = 0;
    virtual void BeginRemoveRows(int first, int last) = 0;
    virtual void EndRemoveRows() = 0;
    // Cells (check boxes are column 0) in rows top..bottom, columns left..right changed.
    virtual void CellsChanged(int top, int left, int bottom, int right) = 0;
    virtual void CurrentRowChanged(int row, bool ensure_visible) = 0;
    virtual void HeaderCheckStateChanged(int column) = 0;
};

class SegmentGrid {
  public:
    SegmentGrid();

    void SetListener(SegmentGridListener* listener) { listener_ = listener; }

    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    // Inserts an empty, unchecked row at `row` (clamped to the end); answers its index.
    int InsertItem(int row);
    bool DeleteItem(int row);
    void DeleteAllItems();

    // Empty for a row or column out of range.
    const std::string& GetItemText(int row, int column) const;
    // 0 when row or column is out of range (nothing changes), else 1. Writing the text a cell
    // already holds tells nobody.
    int SetCellText(int row, int column, std::string_view text);

    bool GetCheck(int row) const;
    bool SetCheck(int row, bool checked);
    // The row's record changed: the row takes a new version, as when a cell changes.
    void TouchRow(int row) {
        if (RowInRange(row)) {
            versions_[static_cast<std::size_t>(row)] = next_version_++;
        }
    }

    int GetCurrentColumn() const { return cur_col_; }
    void SetCurrentColumn(int column) { cur_col_ = column; }
    int GetCurrentRowOfGrid() const { return cur_row_; }
    // The view's click handling writes cur_row_ (-1 after a click that hit no row).
    void SetCurrentRowOfGrid(int row) { cur_row_ = row; }
    // Gives the row the selected and focused states and makes it the grid's current row.
    void SelectRow(int row, bool ensure_visible);

    // 0 for a column out of range, else stores the state (kHeaderCheckNone, kHeaderCheckClear or
    // kHeaderCheckTicked) and answers 1.
    int SetHeaderCheckState(int column, int state);
    // The stored state, or -1 for a column out of range.
    int GetHeaderCheckState(int column) const;
    // What the header's box shows: for the check column (when it has a box) ticked while every row
    // is, clear while none is, kHeaderCheckSome between; for the others the stored state.
    int HeaderCheckShown(int column) const;

    // Gathers cell and check box changes into one notification until the outermost batch ends.
    class Batch {
      public:
        explicit Batch(SegmentGrid& grid) : grid_(grid) { ++grid_.batch_depth_; }
        ~Batch() {
            if (--grid_.batch_depth_ == 0) {
                grid_.Flush();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        SegmentGrid& grid_;
    };

    struct Row {
        bool checked = false;
        std::array<std::string, kGridColumns> cells;
        bool operator==(const Row&) const = default;
    };
    // Everything the grid holds, for undo. `versions` (one per row, or none) gives the rows back
    // the versions they had, so that a later snapshot can share them again.
    struct Contents {
        std::vector<Row> rows;
        std::vector<std::uint64_t> versions;
        std::array<int, kGridColumns> header_states{};
        int current_row = 0, current_column = 0;
    };
    // Replaces every row; the listener hears the rows go and come back.
    void SetContents(Contents contents);
    // Row `row` takes back the tick, the text cells and the version an undo step held; its other
    // cells are the caller's to show.
    void RestoreRow(int row, bool checked, std::string_view line1, std::string_view line2,
                    std::uint64_t version);
    // The header's check states and the grid's current cell, as an undo step held them.
    void RestoreState(const std::array<int, kGridColumns>& header_states, int current_row,
                      int current_column);
    const std::vector<Row>& rows() const { return rows_; }
    // A number that changes whenever the row's text cells, check box or record (TouchRow) change,
    // and is never given to other contents: two rows with the same version hold the same text,
    // tick and record. Undo compares these instead of the rows.
    std::uint64_t RowVersion(int row) const { return versions_[static_cast<std::size_t>(row)]; }
    const std::vector<std::uint64_t>& RowVersions() const { return versions_; }
    const std::array<int, kGridColumns>& header_states() const { return header_states_; }

  private:
    bool RowInRange(int row) const { return row >= 0 && row < GetItemCount(); }
    void CellChanged(int row, int column);
    void Flush();

    std::vector<Row> rows_;
    std::vector<std::uint64_t> versions_;
    std::uint64_t next_version_ = 1;
    std::array<int, kGridColumns> header_states_{};
    int cur_row_ = 0;
    int cur_col_ = 0;
    SegmentGridListener* listener_ = nullptr;
    int batch_depth_ = 0;
    bool dirty_ = false;
    int dirty_top_ = 0, dirty_left_ = 0, dirty_bottom_ = 0, dirty_right_ = 0;
};

}  // namespace qvprt::editor
