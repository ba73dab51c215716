#include "editor/Job.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/stream_layout.h"

namespace qvprt::editor {

model::SegmentNode* Job::InsertRow(int row, const model::JobSettings& s) {
    model::SegmentNode* record = records_.insert_after(row > 0 ? records_.at(row - 1) : nullptr, s);
    row = grid_.InsertItem(row);
    renumber_from_ = std::min(renumber_from_, row);
    if (star_row_ >= row) {
        ++star_row_;
    }
    return record;
}

model::SegmentNode* Job::EraseRow(int row) {
    model::SegmentNode* record = records_.at(row);
    if (grid_.DeleteItem(row)) {
        renumber_from_ = std::min(renumber_from_, row);
        if (star_row_ == row) {
            star_row_ = kNoStar;
        } else if (star_row_ > row) {
            --star_row_;
        }
    }
    return records_.erase(record);
}

void Job::Clear() {
    records_.clear();
    grid_.DeleteAllItems();
    renumber_from_ = 0;
    star_row_ = kNoStar;
}

int Job::AppendRows(model::SegmentList&& read) {
    const int first = grid_.GetItemCount();
    renumber_from_ = std::min(renumber_from_, first);
    int row = first;
    for (model::SegmentNode* r = records_.splice_back(std::move(read)); r != nullptr; r = r->next) {
        grid_.InsertItem(row++);
    }
    return first;
}

void Job::RestoreGrid(SegmentGrid::Contents contents) {
    grid_.SetContents(std::move(contents));
    renumber_from_ = 0;
    star_row_ = kStarUnknown;
}

std::vector<layout::RowSource> Job::Sources() const {
    std::vector<layout::RowSource> rows;
    rows.reserve(static_cast<std::size_t>(size()));
    const model::SegmentNode* record = records_.head();
    for (int i = 0; i < size() && record != nullptr; ++i, record = record->next) {
        rows.push_back({grid_.GetItemText(i, COL_TEXT), grid_.GetItemText(i, COL_TEXT2),
                        grid_.GetCheck(i), record});
    }
    return rows;
}

namespace {
int TickedRecordBytes(bool ticked, const model::SegmentNode& record) {
    if (!ticked || record.text_length == 0) {
        return 0;
    }
    return static_cast<int>(model::kStreamRecordBytes) + record.text_length;
}
}  // namespace

int Job::RowBytes(int row) const {
    const model::SegmentNode* record = records_.at(row);
    return record != nullptr && row >= 0 && row < size()
               ? TickedRecordBytes(grid_.GetCheck(row), *record)
               : 0;
}

int Job::EditingBytes() const {
    int bytes = static_cast<int>(model::kStreamMinBytes);
    const model::SegmentNode* record = records_.head();
    for (int i = 0; i < size() && record != nullptr; ++i, record = record->next) {
        bytes += TickedRecordBytes(grid_.GetCheck(i), *record);
    }
    return bytes;
}

void Job::ShowCurrentRow(int row, std::string_view star) {
    const int n = grid_.GetItemCount();
    if (star_row_ == kStarUnknown) {
        for (int i = 0; i < n; ++i) {
            grid_.SetCellText(i, COL_CURRENT, i == row ? star : std::string_view());
        }
    } else {
        if (star_row_ >= 0 && star_row_ != row) {
            grid_.SetCellText(star_row_, COL_CURRENT, std::string_view());
        }
        grid_.SetCellText(row, COL_CURRENT, star);
    }
    star_row_ = row;
    for (int i = renumber_from_; i < n; ++i) {
        grid_.SetCellText(i, COL_NUMBER, std::to_string(i + 1));
    }
    renumber_from_ = n;
}

}  // namespace qvprt::editor
