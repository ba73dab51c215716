/*
 * Keeps the segment grid's rows, one version per row, the header check states and the current
 * cell, and tells the one listener about each change. Structural changes first flush any gathered
 * cell rectangle and then wrap the vector change in the listener's begin/end pair. Cell and tick
 * changes go through CellChanged, which widens a dirty rectangle and reports it at once unless a
 * Batch is open. New versions come from next_version_, which only grows. RestoreRow and
 * SetContents may put back versions taken earlier, so that a later snapshot can share those rows
 * again.
 */
#include "editor/SegmentGrid.h"

#include <algorithm>
#include <utility>

namespace qvprt::editor {

namespace {
// GetItemText answers by reference, so an out-of-range read needs an object that outlives the
// call, and callers get this empty string.
const std::string kEmpty;
}

SegmentGrid::SegmentGrid() = default;

int SegmentGrid::InsertItem(int row) {
    // Clamping makes -1 insert at 0 and anything past the end append: with 3 rows, InsertItem(7)
    // inserts at 3 and answers 3.
    const int at = std::clamp(row, 0, GetItemCount());
    Flush();  // pending rectangles would name rows that are about to move
    if (listener_) {
        listener_->BeginInsertRows(at, at);
    }
    rows_.insert(rows_.begin() + at, Row{});
    // The new row takes a version no row has had before, so no snapshot can take it for a row it
    // already holds.
    versions_.insert(versions_.begin() + at, next_version_++);
    if (listener_) {
        listener_->EndInsertRows();
    }
    return at;
}

bool SegmentGrid::DeleteItem(int row) {
    if (!RowInRange(row)) {
        return false;
    }
    Flush();
    if (listener_) {
        listener_->BeginRemoveRows(row, row);
    }
    rows_.erase(rows_.begin() + row);
    versions_.erase(versions_.begin() + row);
    if (listener_) {
        listener_->EndRemoveRows();
        // Removing a row can change what the header box shows (deleting the only unticked row
        // leaves every row ticked), so the header is told.
        listener_->HeaderCheckStateChanged(COL_CHECK);
    }
    return true;
}

void SegmentGrid::DeleteAllItems() {
    // With no rows there is nothing to announce, and BeginRemoveRows(0, -1) is never sent.
    if (rows_.empty()) {
        return;
    }
    Flush();
    if (listener_) {
        listener_->BeginRemoveRows(0, GetItemCount() - 1);
    }
    rows_.clear();
    versions_.clear();
    if (listener_) {
        listener_->EndRemoveRows();
    }
}

const std::string& SegmentGrid::GetItemText(int row, int column) const {
    if (!RowInRange(row) || column < 0 || column >= kGridColumns) {
        return kEmpty;
    }
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

int SegmentGrid::SetCellText(int row, int column, std::string_view text) {
    if (!RowInRange(row) || column < 0 || column >= kGridColumns) {
        return 0;
    }
    std::string& cell =
        rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
    // Equal text leaves both the version and the listener alone, so rewriting the same text does
    // not make the row look changed to undo.
    if (cell != text) {
        cell.assign(text);
        // The other cells show the row's record, its place and the current row: they change
        // with those, and only what the user typed is the row's own.
        if (column == COL_TEXT || column == COL_TEXT2) {
            versions_[static_cast<std::size_t>(row)] = next_version_++;
        }
        CellChanged(row, column);
    }
    return 1;
}

bool SegmentGrid::GetCheck(int row) const {
    return RowInRange(row) && rows_[static_cast<std::size_t>(row)].checked;
}

bool SegmentGrid::SetCheck(int row, bool checked) {
    if (!RowInRange(row)) {
        return false;
    }
    bool& c = rows_[static_cast<std::size_t>(row)].checked;
    if (c != checked) {
        c = checked;
        // The tick is the user's own, so unlike the other non-text columns it moves the row's
        // version.
        versions_[static_cast<std::size_t>(row)] = next_version_++;
        CellChanged(row, COL_CHECK);
        if (listener_) {
            listener_->HeaderCheckStateChanged(COL_CHECK);
        }
    }
    return true;
}

void SegmentGrid::SelectRow(int row, bool ensure_visible) {
    cur_row_ = row;
    if (listener_) {
        listener_->CurrentRowChanged(row, ensure_visible);
    }
}

int SegmentGrid::SetHeaderCheckState(int column, int state) {
    if (column < 0 || column >= kGridColumns) {
        return 0;
    }
    header_states_[static_cast<std::size_t>(column)] = state;
    if (listener_) {
        listener_->HeaderCheckStateChanged(column);
    }
    return 1;
}

int SegmentGrid::GetHeaderCheckState(int column) const {
    if (column < 0 || column >= kGridColumns) {
        return -1;
    }
    return header_states_[static_cast<std::size_t>(column)];
}

int SegmentGrid::HeaderCheckShown(int column) const {
    const int stored = GetHeaderCheckState(column);
    // Only the check column with a drawn box is computed from the rows; kHeaderCheckNone, any
    // other value, and -1 for a bad column pass through as stored.
    if (column != COL_CHECK || (stored != kHeaderCheckClear && stored != kHeaderCheckTicked)) {
        return stored;
    }
    const auto ticked =
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.checked; });
    if (ticked == 0) {
        return kHeaderCheckClear;
    }
    // For example, 5 rows with 2 ticked show kHeaderCheckSome; with no rows the count is 0 and the
    // box shows clear.
    return ticked == static_cast<std::ptrdiff_t>(rows_.size()) ? kHeaderCheckTicked
                                                               : kHeaderCheckSome;
}

void SegmentGrid::CellChanged(int row, int column) {
    if (!listener_) {
        return;
    }
    // The first change since the last flush starts the rectangle at its cell, and later changes
    // widen it: (2,3) then (5,0) gives rows 2..5, columns 0..3.
    if (!dirty_) {
        dirty_ = true;
        dirty_top_ = dirty_bottom_ = row;
        dirty_left_ = dirty_right_ = column;
    } else {
        dirty_top_ = std::min(dirty_top_, row);
        dirty_bottom_ = std::max(dirty_bottom_, row);
        dirty_left_ = std::min(dirty_left_, column);
        dirty_right_ = std::max(dirty_right_, column);
    }
    // Outside a Batch each change is reported at once; inside one, the outermost Batch's
    // destructor flushes.
    if (batch_depth_ == 0) {
        Flush();
    }
}

void SegmentGrid::Flush() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    if (listener_) {
        listener_->CellsChanged(dirty_top_, dirty_left_, dirty_bottom_, dirty_right_);
    }
}

void SegmentGrid::RestoreRow(int row, bool checked, std::string_view line1, std::string_view line2,
                             std::uint64_t version) {
    if (!RowInRange(row)) {
        return;
    }
    Row& r = rows_[static_cast<std::size_t>(row)];
    r.checked = checked;
    r.cells[COL_TEXT].assign(line1);
    r.cells[COL_TEXT2].assign(line2);
    versions_[static_cast<std::size_t>(row)] = version;
    // Inside a Batch these two calls merge into one rectangle over columns 0..4, which covers the
    // tick and both text cells; outside a Batch they send two notifications.
    CellChanged(row, COL_CHECK);
    CellChanged(row, COL_TEXT2);
}

void SegmentGrid::RestoreState(const std::array<int, kGridColumns>& header_states, int current_row,
                               int current_column) {
    header_states_ = header_states;
    cur_col_ = current_column;
    cur_row_ = current_row;
    if (listener_ != nullptr) {
        // A rectangle still pending from an open Batch is reported before the header and current
        // row are announced.
        Flush();
        listener_->HeaderCheckStateChanged(COL_CHECK);
        listener_->CurrentRowChanged(cur_row_, true);
    }
}

void SegmentGrid::SetContents(Contents contents) {
    Flush();
    // Only the rows that come or go are announced as such, so the view keeps its scroll position;
    // the rest are repainted as changed cells.
    const int before = GetItemCount();
    const int after = static_cast<int>(contents.rows.size());
    // Shrinking announces the removal of the tail rows, and growing announces the insertion of new
    // tail rows: 10 rows replaced by 7 removes rows 7..9. Every remaining row is repainted further
    // down.
    if (after < before && listener_ != nullptr) {
        listener_->BeginRemoveRows(after, before - 1);
    } else if (after > before && listener_ != nullptr) {
        listener_->BeginInsertRows(before, after - 1);
    }
    rows_ = std::move(contents.rows);
    // Versions that match the rows one for one are taken back. Otherwise (for example when none
    // are given) each row gets a fresh version, so nothing shares them.
    if (contents.versions.size() == rows_.size()) {
        versions_ = std::move(contents.versions);
    } else {
        versions_.resize(rows_.size());
        for (std::uint64_t& v : versions_) {
            v = next_version_++;
        }
    }
    if (after < before && listener_ != nullptr) {
        listener_->EndRemoveRows();
    } else if (after > before && listener_ != nullptr) {
        listener_->EndInsertRows();
    }
    header_states_ = contents.header_states;
    cur_col_ = contents.current_column;
    cur_row_ = contents.current_row;
    if (listener_ != nullptr) {
        // With no rows, after - 1 would be -1, so the repaint is skipped.
        if (after > 0) {
            listener_->CellsChanged(0, 0, after - 1, kGridColumns - 1);
        }
        listener_->HeaderCheckStateChanged(COL_CHECK);
        listener_->CurrentRowChanged(cur_row_, true);
    }
}

}  // namespace qvprt::editor
