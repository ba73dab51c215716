// The editing aids that write marks into a text cell: superscript, subscript and serial numbers.
#include "editor/Editor.h"
#include "layout/measure.h"
#include "layout/segment_text.h"

namespace qvprt::editor {

using model::SegmentNode;

namespace {

// The aids write into the text cell the user is in; any other column means the first line.
int TextColumn(int column) {
    return column == COL_TEXT || column == COL_TEXT2 ? column : COL_TEXT;
}

}  // namespace

void Editor::OnSuperscript() {
    AppendScriptMark(true);
}

void Editor::OnSubscript() {
    AppendScriptMark(false);
}

void Editor::AppendScriptMark(bool superscript) {
    const Step step(*this, superscript ? "上标" : "下标");
    view_.CommitCellEditor();
    if (current_segment_ == nullptr) {
        return;
    }
    const int row = current_row_;
    int column = grid_.GetCurrentColumn();
    if (column == COL_TEXT2 && OnCanEditCell(row, COL_TEXT2) == 0) {
        return;
    }
    column = TextColumn(column);
    std::string cell = grid_.GetItemText(row, column);
    if (model::fit_text(cell).full()) {
        ShowMessage("本段内容超长！", "提示");
        return;
    }
    const std::string_view mark = superscript ? model::MARK_SUPERSCRIPT : model::MARK_SUBSCRIPT;
    const layout::MarkCount found = layout::count_marks(cell, mark);
    SegmentNode* n = &EditCurrent();
    std::uint8_t& counter = superscript ? n->superscript_count : n->subscript_count;
    counter = static_cast<std::uint8_t>(found.count);
    n->script_count = static_cast<std::uint8_t>(n->superscript_count + n->subscript_count);
    // Two marks in a row would raise nothing.
    if (found.last != std::string_view::npos && found.last + mark.size() == cell.size()) {
        return;
    }
    ++counter;
    ++n->script_count;
    const std::pair<std::string, std::string> before{grid_.GetItemText(row, COL_TEXT),
                                                     grid_.GetItemText(row, COL_TEXT2)};
    cell += mark;
    grid_.SetCellText(row, column, cell);
    // The mark raises or lowers the character typed next: the editor opens again on the cell with
    // the caret after the mark.
    view_.PostCall(WithinStep([this, row, column, before] {
        // The mark is taken back with the text when the commit refuses it.
        OnCellChanged(row, column, false, before);
        if (!commit_refused_) {
            view_.ContinueCellEditor(row, column);
        }
    }));
}

void Editor::OnSerialNumbers() {
    const Step step(*this, "设置序号");
    const SegmentNode* n = current_segment_;
    if (n == nullptr) {
        return;
    }
    SerialChoice current;
    current.natural = n->serial_natural;
    current.padded = n->serial_padded;
    current.upper = n->serial_upper;
    current.lower = n->serial_lower;
    current.start = n->serial_start;
    current.end = n->serial_end;
    const std::optional<SerialChoice> chosen = prompts_.ChooseSerial(current);
    if (!chosen) {
        return;
    }
    view_.CommitCellEditor();
    const int row = current_row_;
    const int column = TextColumn(grid_.GetCurrentColumn());
    std::string cell = grid_.GetItemText(row, column);
    if (model::fit_text(cell).full()) {
        ShowMessage("本段内容超长！", "提示");
        return;
    }
    const SegmentNode kept = *current_segment_;
    const std::pair<std::string, std::string> before{grid_.GetItemText(row, COL_TEXT),
                                                     grid_.GetItemText(row, COL_TEXT2)};
    SegmentNode* edited = &EditCurrent();
    edited->serial_start = chosen->start;
    edited->serial_end = chosen->end;
    edited->serial_natural = chosen->natural;
    edited->serial_padded = chosen->padded;
    edited->serial_upper = chosen->upper;
    edited->serial_lower = chosen->lower;
    edited->has_serial = (chosen->natural | chosen->padded | chosen->upper | chosen->lower) != 0;
    const bool marked = layout::count_marks(before.first, model::MARK_SERIAL).count > 0 ||
                        layout::count_marks(before.second, model::MARK_SERIAL).count > 0;
    if (!marked) {
        cell += model::MARK_SERIAL;
        grid_.SetCellText(row, column, cell);
    }
    // A wider range widens the row as much as a longer text: it is fitted as a typed one.
    if (!CommitCommandText(row, column, before)) {
        SegmentNode& back = EditCurrent();
        back.serial_start = kept.serial_start;
        back.serial_end = kept.serial_end;
        back.serial_natural = kept.serial_natural;
        back.serial_padded = kept.serial_padded;
        back.serial_upper = kept.serial_upper;
        back.serial_lower = kept.serial_lower;
        back.has_serial = kept.has_serial;
        layout::MeasureSegment(back, settings_);
    }
}

}  // namespace qvprt::editor
