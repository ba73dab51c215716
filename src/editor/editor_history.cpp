// Undo, redo and the unsaved-job question. A step is a copy of the whole job: at most 1000 rows of
// short cells, so copying beats recording each command's inverse.
#include <algorithm>
#include <tuple>
#include <utility>

#include "editor/Editor.h"
#include "text/gbk.h"

namespace qvprt::editor {

namespace {

// The record fields the user sets, as one list; the rest is rebuilt by every compilation from the
// grid, so a preview or a print does not make the job differ. The font size is compared apart:
// an automatic size is refitted by every commit, even of an unchanged text.
using model::SegmentNode;
constexpr auto kUserFields = std::make_tuple(
    &SegmentNode::auto_length, &SegmentNode::auto_font, &SegmentNode::char_scale,
    &SegmentNode::decoration, &SegmentNode::direction, &SegmentNode::material,
    &SegmentNode::material_param, &SegmentNode::length_text, &SegmentNode::repeat_text,
    &SegmentNode::repeat, &SegmentNode::has_serial, &SegmentNode::serial_start,
    &SegmentNode::serial_end, &SegmentNode::serial_natural, &SegmentNode::serial_padded,
    &SegmentNode::serial_upper, &SegmentNode::serial_lower);
// A field added to the record must be placed: in kUserFields when the user sets it, or left to
// compilation. This fails until the size below is brought up to date.
static_assert(sizeof(SegmentNode) - 2 * sizeof(SegmentNode*) == 120,
              "a record field was added or removed: decide whether undo compares it");

bool SameUserFields(const SegmentNode& a, const SegmentNode& b) {
    const bool same =
        std::apply([&](auto... field) { return ((a.*field == b.*field) && ...); }, kUserFields);
    return same && (a.auto_font != 0 || a.font_size == b.font_size);
}

}  // namespace

JobSnapshot Editor::TakeSnapshot() {
    JobSnapshot s;
    const std::vector<SegmentGrid::Row>& rows = grid_.rows();
    const std::size_t count = std::min(rows.size(), static_cast<std::size_t>(segments_.size()));
    s.row_count = count;
    s.chunks.reserve((count + kChunkRows - 1) / kChunkRows);
    const model::SegmentNode* n = segments_.head();
    for (std::size_t first = 0, c = 0; first < count; first += kChunkRows, ++c) {
        const std::size_t size = std::min(kChunkRows, count - first);
        // Rows usually change one or two at a time: the run at the same place last time is the
        // one to share when none of its rows changed. A grid row's version stands for its cells;
        // the record is compared as bytes.
        const RowChunk* old = c < last_chunks_.size() ? last_chunks_[c].get() : nullptr;
        const std::uint64_t* versions = grid_.RowVersions().data() + first;
        bool same = old != nullptr && old->size() == size &&
                    std::equal(versions, versions + size, old->versions.begin());
        const model::SegmentNode* run = n;
        for (std::size_t k = 0; k < size; ++k, n = n->next) {
            same = same && model::same_fields(old->records[k], *n);
        }
        if (same) {
            s.chunks.push_back(last_chunks_[c]);
            continue;
        }
        auto chunk = std::make_shared<RowChunk>();
        chunk->versions.assign(versions, versions + size);
        chunk->records.reserve(size);
        chunk->rows.assign(rows.begin() + static_cast<std::ptrdiff_t>(first),
                           rows.begin() + static_cast<std::ptrdiff_t>(first + size));
        for (std::size_t k = 0; k < size; ++k, run = run->next) {
            chunk->records.push_back(model::SegmentList::unlinked_copy(*run));
        }
        s.chunks.push_back(std::move(chunk));
    }
    s.header_states = grid_.header_states();
    s.grid_row = grid_.GetCurrentRowOfGrid();
    s.grid_column = grid_.GetCurrentColumn();
    s.settings = settings_;
    s.controls = controls_;
    s.current_row = current_row_;
    s.length_edit_value = length_edit_value_;
    s.repeat_edit_value = repeat_edit_value_;
    s.copies_edit_value = copies_edit_value_;
    last_chunks_ = s.chunks;
    return s;
}

void Editor::RestoreSnapshot(JobSnapshot s) {
    segments_.clear();
    current_segment_ = nullptr;
    SegmentGrid::Contents contents;
    contents.rows.reserve(s.row_count);
    contents.versions.reserve(s.row_count);
    for (const std::shared_ptr<const RowChunk>& chunk : s.chunks) {
        for (std::size_t k = 0; k < chunk->size(); ++k) {
            segments_.push_back_copy(chunk->records[k]);
            contents.rows.push_back(chunk->rows[k]);
            contents.versions.push_back(chunk->versions[k]);
        }
    }
    contents.header_states = s.header_states;
    contents.current_row = s.grid_row;
    contents.current_column = s.grid_column;
    last_chunks_ = std::move(s.chunks);
    settings_ = s.settings;
    controls_ = std::move(s.controls);
    current_row_ = s.current_row;
    length_edit_value_ = s.length_edit_value;
    repeat_edit_value_ = s.repeat_edit_value;
    copies_edit_value_ = s.copies_edit_value;
    job_.RestoreGrid(std::move(contents));
    if (current_row_ >= 0) {
        current_segment_ = segments_.at(current_row_);
    }
    AnnounceControls(nullptr);
    if (const auto height = PreviewHeightMm(settings_)) {
        view_.SetPreviewHeight(*height);
    }
}

bool Editor::SameJobAsNow(const JobSnapshot& s) const {
    if (!(s.settings == settings_) || s.header_states != grid_.header_states() ||
        s.row_count != static_cast<std::size_t>(segments_.size()) ||
        s.row_count != grid_.rows().size()) {
        return false;
    }
    const model::SegmentNode* n = segments_.head();
    for (std::size_t i = 0; i < s.row_count; ++i, n = n->next) {
        if (!SameUserFields(s.record(i), *n)) {
            return false;
        }
    }
    // The star and the row numbers follow the current row and the row count: a click that only
    // moves the current row is nothing to undo.
    for (std::size_t i = 0; i < s.row_count; ++i) {
        const SegmentGrid::Row& x = s.row(i);
        const SegmentGrid::Row& y = grid_.rows()[i];
        if (x.checked != y.checked) {
            return false;
        }
        for (int c = COL_TEXT; c < kGridColumns; ++c) {
            if (x.cells[static_cast<std::size_t>(c)] != y.cells[static_cast<std::size_t>(c)]) {
                return false;
            }
        }
    }
    return true;
}

Editor::Step::Step(Editor& e, const char* name) : e_(e), watch_(e) {
    if (e_.step_depth_++ == 0) {
        e_.step_before_ = e_.TakeSnapshot();
        e_.step_name_ = name;
    }
}

Editor::Step::~Step() {
    if (--e_.step_depth_ != 0 || !e_.step_before_) {
        return;
    }
    JobSnapshot before = std::move(*e_.step_before_);
    e_.step_before_.reset();
    if (e_.SameJobAsNow(before)) {
        return;
    }
    e_.history_.Record(std::move(before), e_.step_name_);
    e_.TellModified();
    e_.PreviewJobChanged();
}

std::function<void()> Editor::WithinStep(std::function<void()> call) {
    // The open step stays open until the posted call has run.
    ++step_depth_;
    return [this, call = std::move(call)] {
        const Step step(*this, step_name_);
        --step_depth_;
        call();
    };
}

std::string Editor::UndoName() const {
    return text::gbk(history_.UndoName());
}

std::string Editor::RedoName() const {
    return text::gbk(history_.RedoName());
}

void Editor::Undo() {
    if (step_depth_ > 0) {
        return;  // a posted part of the last command has yet to run
    }
    // An open cell editor's text is committed first, as a step of its own.
    view_.CommitCellEditor();
    if (!history_.CanUndo()) {
        return;
    }
    RestoreSnapshot(history_.Undo(TakeSnapshot()));
    TellModified();
    PreviewJobChanged();
}

void Editor::Redo() {
    if (step_depth_ > 0) {
        return;
    }
    view_.CommitCellEditor();
    if (!history_.CanRedo()) {
        return;
    }
    RestoreSnapshot(history_.Redo(TakeSnapshot()));
    TellModified();
    PreviewJobChanged();
}

void Editor::MarkSaved() {
    saved_ = TakeSnapshot();
    TellModified();
}

bool Editor::IsModified() const {
    return !saved_ || !SameJobAsNow(*saved_);
}

void Editor::TellModified() {
    const bool modified = IsModified();
    if (modified != told_modified_) {
        told_modified_ = modified;
        view_.JobModifiedChanged(modified);
    }
}

bool Editor::ConfirmClose() {
    if (!IsModified()) {
        return true;
    }
    switch (prompts_.AskYesNoCancel(text::gbk("当前内容尚未保存，是否保存？"),
                                    std::string(kAppTitle))) {
        case Answer::Yes:
            SaveProjectFile();
            return last_outcome_ == Outcome::Done;
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace qvprt::editor
