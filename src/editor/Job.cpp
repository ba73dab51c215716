#include "editor/Job.h"

#include <utility>

namespace qvprt::editor {

model::SegmentNode* Job::InsertRow(int row, const model::JobSettings& s) {
    model::SegmentNode* record = records_.insert_after(row > 0 ? records_.at(row - 1) : nullptr, s);
    grid_.InsertItem(row);
    return record;
}

model::SegmentNode* Job::EraseRow(int row) {
    model::SegmentNode* record = records_.at(row);
    grid_.DeleteItem(row);
    return records_.erase(record);
}

void Job::Clear() {
    records_.clear();
    grid_.DeleteAllItems();
}

int Job::AppendRows(model::SegmentList&& read) {
    const int first = grid_.GetItemCount();
    int row = first;
    for (model::SegmentNode* r = records_.splice_back(std::move(read)); r != nullptr; r = r->next) {
        grid_.InsertItem(row++);
    }
    return first;
}

}  // namespace qvprt::editor
