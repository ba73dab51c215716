// Undo, redo and the unsaved-job question. A step is a copy of the whole job: at most 1000 rows of
// short cells, so copying beats recording each command's inverse.
#include <algorithm>
#include <tuple>
#include <utility>

#include "editor/Editor.h"
#include "text/gbk.h"

namespace qvprt::editor {

EditorState Editor::State() const {
    EditorState s;
    s.settings = settings_;
    s.controls = controls_;
    s.current_row = current_row_;
    s.length_edit_value = length_edit_value_;
    s.repeat_edit_value = repeat_edit_value_;
    s.copies_edit_value = copies_edit_value_;
    return s;
}

// Attributes are shown on the job before every snapshot and every comparison with one (the step's
// end does the same), so a snapshot and the state it is compared with are taken alike.
JobSnapshot Editor::TakeSnapshot() {
    job_.ShowAttributes();
    return history_.Take(job_, State());
}

bool Editor::SameJobAsNow(const JobSnapshot& s) const {
    return history_.SameAsNow(s, job_, State());
}

// The current segment pointer is dropped before the job is replaced, then looked up again by row;
// a row of -1 leaves it null.
void Editor::RestoreSnapshot(JobSnapshot s) {
    current_segment_ = nullptr;
    EditorState state = history_.Restore(std::move(s), job_);
    settings_ = state.settings;
    controls_ = std::move(state.controls);
    current_row_ = state.current_row;
    length_edit_value_ = state.length_edit_value;
    repeat_edit_value_ = state.repeat_edit_value;
    copies_edit_value_ = state.copies_edit_value;
    if (current_row_ >= 0) {
        current_segment_ = segments_.at(current_row_);
    }
    job_.ShowCurrentRow(current_row_);
    AnnounceControls(nullptr);
    if (const auto height = PreviewHeightMm(settings_)) {
        view_.SetPreviewHeight(*height);
    }
}

// Only the outermost step takes the snapshot and name, so nested steps become one undo entry:
// CommitCellAndTab opens depth 0→1, CommitTyped's own step goes 1→2 and back, and one "输入" is
// recorded.
Editor::Step::Step(Editor& e, const char* name) : e_(e), watch_(e) {
    if (e_.step_depth_++ == 0) {
        e_.step_before_ = e_.TakeSnapshot();
        e_.step_name_ = name;
    }
}

// A step that left the job as it found it records nothing and leaves the modified flag alone.
Editor::Step::~Step() {
    if (--e_.step_depth_ != 0 || !e_.step_before_) {
        return;
    }
    e_.job_.ShowAttributes();
    JobSnapshot before = std::move(*e_.step_before_);
    e_.step_before_.reset();
    if (e_.SameJobAsNow(before)) {
        return;
    }
    e_.history_.Record(std::move(before), e_.step_name_);
    e_.TellModified();
    e_.PreviewJobChanged();
}

// Trace: the outer step is at depth 1, and this call raises it to 2. The outer step's end brings
// it to 1 without recording. The posted call opens at 2, drops to 1, runs, then closes to 0. It
// then compares against the snapshot taken when the command began.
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
    // The current state goes into history so that Redo can return to it.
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

// A job never saved counts as modified.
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
            // Save may be cancelled or fail, leaving the outcome not Done, so the close is
            // refused.
            Save();
            return last_outcome_ == Outcome::Done;
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

}  // namespace qvprt::editor
