// What goes out is compiled from the rows; the live job stays as the user left it.
#include "editor/Editor.h"

namespace qvprt::editor {

layout::CompiledJob Editor::Compile(layout::Form form) const {
    return layout::compile(job_.Sources(), settings_, form, current_row_);
}

layout::CompiledJob Editor::StoredRecords() const {
    std::vector<model::SegmentNode> records;
    records.reserve(static_cast<std::size_t>(segments_.size()));
    int row = 0;
    for (const model::SegmentNode* n = segments_.head(); n != nullptr; n = n->next, ++row) {
        records.push_back(model::SegmentList::unlinked_copy(*n));
        records.back().enabled = grid_.GetCheck(row) ? 1 : 0;
    }
    return layout::stored_job(settings_, std::move(records));
}

}  // namespace qvprt::editor
