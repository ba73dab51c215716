// Rows of the grid and records of the list, kept in step.
#include <string>

#include "editor/Editor.h"
#include "printing/job_stream.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::editor {

using model::SegmentNode;

const SegmentNode* Editor::EraseRow(int row) {
    if (segments_.at(row) == current_segment_) {
        current_segment_ = nullptr;
    }
    return job_.EraseRow(row);
}

void Editor::ClearRows() {
    job_.Clear();
    current_segment_ = nullptr;
}

void Editor::MakeRowCurrent(int row) {
    const ControlsWatch watch(*this);
    const int n = grid_.GetItemCount();
    if (row < 0 || row >= n) {
        current_row_ = -1;
        return;
    }
    current_row_ = row;
    grid_.SelectRow(row, true);
    current_segment_ = segments_.at(row);
    SegmentGrid::Batch batch(grid_);
    job_.ShowCurrentRow(row);
    // Whatever made the row current, the boxes show its values, so that the next box change
    // applies to values the user sees.
    if (current_segment_ != nullptr) {
        ShowRowAttributes(*current_segment_);
    }
}

void Editor::AddRow() {
    const Step step(*this, "增加一行");
    if (grid_.GetItemCount() >= model::kMaxRows) {
        ShowMessage("已经到最大行数！", "提示");
        return;
    }
    view_.CommitCellEditor();
    const int index = current_row_ + 1;
    SegmentGrid::Batch batch(grid_);
    current_segment_ = NewDefaultRow(index);
    grid_.SetCurrentColumn(COL_NUMBER);
    MakeRowCurrent(index);
}

const SegmentNode* Editor::NewDefaultRow(int index) {
    const SegmentNode* record = InsertRow(index);
    if (controls_.external_font) {
        job_.Edit(index, *record).char_scale = model::kExternalFontScale;
    }
    grid_.SetCheck(index, true);
    return record;
}

void Editor::DeleteCheckedRows() {
    const Step step(*this, "删除一行");
    view_.CommitCellEditor();
    const int n = grid_.GetItemCount();
    auto clear_only_row = [this]() {
        model::clear_text(job_.Edit(0, *current_segment_));
        grid_.SetCellText(0, COL_TEXT, "");
        grid_.SetCellText(0, COL_TEXT2, "");
    };
    if (n == 1) {
        current_segment_ = segments_.head();
        clear_only_row();
        return;
    }
    if (!prompts_.AskYesNo(text::gbk("将全部删除选定行，是否继续？"), std::string(kAppTitle))) {
        return;
    }
    SegmentGrid::Batch batch(grid_);
    const SegmentNode* record = segments_.tail();
    int last_deleted = -1;
    for (int row = n - 1; row >= 0 && record != nullptr; --row) {
        const SegmentNode* prev = record->prev;
        const bool ticked = grid_.GetCheck(row);
        if (ticked) {
            if (segments_.size() == 1) {
                current_segment_ = record;
                clear_only_row();
            } else {
                EraseRow(row);
                last_deleted = row;
            }
        }
        record = prev;
    }
    // The row that now stands where the topmost deleted row stood becomes current; the numbers and
    // the star follow, so rows and records stay paired before the next command.
    int next = last_deleted >= 0 ? last_deleted : current_row_;
    if (next >= grid_.GetItemCount()) {
        next = grid_.GetItemCount() - 1;
    }
    if (next < 0) {
        next = 0;
    }
    MakeRowCurrent(next);
}

void Editor::OnGridCursor(int row, int column) {
    grid_.SetCurrentRowOfGrid(row);
    grid_.SetCurrentColumn(column);
}

int Editor::OnRowClicked(int row, int /*column*/) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(grid_.GetItemCount())) {
        return 0;
    }
    MakeRowCurrent(row);
    return 0;
}

void Editor::ShowRowAttributes(const SegmentNode& n) {
    SelectEntry(controls_.font_size, n.auto_font ? 0 : n.font_size);
    SelectEntry(controls_.scale, n.char_scale);
    // A decoration no entry has leaves the box as it is.
    if (const int decoration = model::kDecorations.position_of(n.decoration); decoration >= 0) {
        SelectEntry(controls_.decoration, decoration);
    }
    SelectEntry(controls_.direction, model::kDirections.position_of(n.direction));
}

bool Editor::SetRowCheck(int row, bool checked) {
    const Step step(*this, "勾选");
    return grid_.SetCheck(row, checked);
}

void Editor::OnCheckColumnClick(int column) {
    const Step step(*this, "勾选");
    if (column != COL_CHECK) {
        return;
    }
    const int state = grid_.HeaderCheckShown(COL_CHECK);
    if (state != kHeaderCheckClear && state != kHeaderCheckTicked && state != kHeaderCheckSome) {
        return;
    }
    // A box that shows every row ticked clears them, one that shows none ticks them; between,
    // the click goes on from the last one.
    const bool tick = state == kHeaderCheckSome
                          ? grid_.GetHeaderCheckState(COL_CHECK) == kHeaderCheckClear
                          : state == kHeaderCheckClear;
    grid_.SetHeaderCheckState(COL_CHECK, tick ? kHeaderCheckTicked : kHeaderCheckClear);
    SegmentGrid::Batch batch(grid_);
    for (int i = 0; i < grid_.GetItemCount(); ++i) {
        grid_.SetCheck(i, tick);
    }
}

}  // namespace qvprt::editor
