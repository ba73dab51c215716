// A committed cell: the typed text or repeat count goes into the current record, is checked
// against the segment, and Enter moves the editor on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "editor/Editor.h"
#include "layout/measure.h"
#include "layout/segment_text.h"
#include "model/coded_values.h"
#include "printing/job_stream.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::editor {

using model::SegmentNode;

namespace {

// The cell read as a decimal integer from its leading digits; an empty cell reads 0.
long LeadingInteger(const std::string& s) {
    return std::strtol(s.c_str(), nullptr, 10);
}

// Why a text was refused, so that the user knows what to shorten or change.
std::string TooManyBytesMessage(std::size_t bytes) {
    return text::Format("输入内容超长！共%d字节，每段最多%d字节，请缩短。", static_cast<int>(bytes),
                        model::kMaxTextBytes);
}
std::string TooWideMessage(const SegmentNode& n) {
    const int mm = (n.feed_dots + model::dots_per_mm / 2) / model::dots_per_mm;
    if (n.auto_font != 0) {
        return text::Format("输入内容超长！1号字时%d毫米的段长也放不下，请缩短内容或加大段长。",
                            mm);
    }
    return text::Format(
        "输入内容超长！%d号字时%d毫米的段长放不下，请缩短内容、改小字号或加大段长。",
        static_cast<int>(n.font_size), mm);
}

}  // namespace

bool Editor::CanEditSecondLine(const SegmentNode& n) const {
    return !(n.double_line == 0 && settings_.material_index == model::kLabelPosition &&
             n.auto_font == 0 && n.font_size > model::kMaxDoubleLineFontSize);
}

int Editor::OnCanEditCell(int /*row*/, int column) {
    const SegmentNode* n = current_segment_;
    if (n != nullptr && column == COL_TEXT2 && !CanEditSecondLine(*n)) {
        ShowMessage(text::Format("字体太大，不适合双行，请先选择1-%d号字体！",
                                 model::kMaxDoubleLineFontSize),
                    "提示");
        return 0;
    }
    return 1;
}

int Editor::CommitCell(int row, int column, std::string_view text, bool ended_by_enter) {
    return CommitTyped(row, column, text, ended_by_enter, ended_by_enter);
}

int Editor::CommitTyped(int row, int column, std::string_view text, bool ended_by_enter,
                        bool keep_refused) {
    const Step step(*this, "输入");
    std::pair<std::string, std::string> before{grid_.GetItemText(row, COL_TEXT),
                                               grid_.GetItemText(row, COL_TEXT2)};
    if (grid_.SetCellText(row, column, text) == 0) {
        return 0;
    }
    const std::string typed = model::join_lines(column == COL_TEXT ? text : before.first,
                                                column == COL_TEXT2 ? text : before.second);
    const int answer = OnCellChanged(row, column, ended_by_enter, before);
    // A text refused for its length (the record kept the old one) goes back into the editor, so
    // the user shortens it rather than typing it again.
    if (commit_refused_ && keep_refused && column != COL_REPEAT && current_segment_ != nullptr &&
        model::record_text(*current_segment_) != typed) {
        view_.RetypeCellEditor(row, column, text);
    }
    return answer;
}

// A refused commit answers 0 before the Enter is looked at: the edit does not move on.
int Editor::OnCellChanged(int row, int column, bool ended_by_enter,
                          const std::pair<std::string, std::string>& before) {
    commit_refused_ = true;
    const SegmentNode* n = current_segment_;
    if (n == nullptr) {
        return 0;
    }
    if (column == COL_REPEAT) {
        const long value = LeadingInteger(grid_.GetItemText(row, COL_REPEAT));
        if (value > model::kMaxRepeat || value < model::kMinRepeat) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "重复次数应在[%d-%d]之间，设置无效！", model::kMinRepeat,
                          model::kMaxRepeat);
            ShowMessage(buf, "提示");
            grid_.SetCellText(row, COL_REPEAT, AttributeCell(*n, COL_REPEAT));
            return 0;
        }
        model::set_repeat(EditCurrent(), static_cast<int>(value));
    } else {
        const std::string s =
            model::join_lines(grid_.GetItemText(row, COL_TEXT), grid_.GetItemText(row, COL_TEXT2));
        if (!model::fit_text(s).fits()) {
            ShowMessage(TooManyBytesMessage(s.size()), "提示");
            return 0;
        }
        // The counters are taken from the text being stored, not left from the previous text: a
        // stale count would measure a new text as wider or narrower than it is. A font size that
        // the refit changed stays changed when the text is put back.
        const bool fits = ChangeIfFits(EditCurrent(), model::text_fields, [&](SegmentNode& r) {
            model::set_text(r, s);
            Refit(r);
        });
        if (!fits) {
            // The cells as they were: the record's text is only a measure of them.
            grid_.SetCellText(current_row_, COL_TEXT, before.first);
            grid_.SetCellText(current_row_, COL_TEXT2, before.second);
            // Measured with the refused text: the size and length it did not fit.
            SegmentNode tried = *current_segment_;
            model::set_text(tried, s);
            ShowMessage(TooWideMessage(tried), "提示");
            return 0;
        }
    }

    commit_refused_ = false;
    if (!ended_by_enter) {
        return 0;
    }
    const int rows = grid_.GetItemCount();
    if (row < rows - 1) {
        int next = row + 1;
        int next_column = column;
        if (column == COL_TEXT2) {
            int found = -1;
            const SegmentNode* r = segments_.at(next);
            for (int i = next; i < rows && r != nullptr; ++i, r = r->next) {
                if (r->auto_font == 0 && r->font_size <= model::kMaxDoubleLineFontSize) {
                    found = i;
                    break;
                }
            }
            if (found >= 0) {
                next = found;
            } else {
                next_column = COL_TEXT;
            }
        }
        MakeRowCurrent(next);
        view_.OpenCellEditor(next, next_column);
    } else if (row < model::kMaxRows) {
        AddRow();
        if (grid_.GetItemCount() > rows) {
            view_.OpenCellEditor(row + 1, COL_TEXT);
        }
    }
    return 0;
}

void Editor::CommitCellAndTab(int row, int column, std::string_view text, bool backwards) {
    const Step step(*this, "输入");
    CommitTyped(row, column, text, false, true);
    if (commit_refused_) {
        return;  // the user stays with the text the commit refused, as after Enter
    }
    // The cells Tab goes through, in the row and across rows.
    constexpr int kOrder[] = {COL_TEXT, COL_TEXT2, COL_REPEAT};
    constexpr int kCells = static_cast<int>(std::size(kOrder));
    const auto at = std::find(std::begin(kOrder), std::end(kOrder), column);
    int index = row * kCells + static_cast<int>(at == std::end(kOrder) ? 0 : at - kOrder);
    for (;;) {
        index += backwards ? -1 : 1;
        if (index < 0) {
            return;
        }
        const int next_row = index / kCells;
        const int next_column = kOrder[index % kCells];
        if (next_row >= grid_.GetItemCount()) {
            // Past the last row: a new row, as Enter on the last row adds one.
            if (next_row >= model::kMaxRows) {
                return;
            }
            MakeRowCurrent(next_row - 1);
            AddRow();
            if (grid_.GetItemCount() <= next_row) {
                return;
            }
        }
        if (next_row != current_row_) {
            MakeRowCurrent(next_row);
        }
        // A second line that may not be opened is passed over without its message.
        if (next_column == COL_TEXT2 && current_segment_ != nullptr &&
            !CanEditSecondLine(*current_segment_)) {
            continue;
        }
        view_.OpenCellEditor(next_row, next_column);
        return;
    }
}

bool Editor::CommitCommandText(int row, int column,
                               const std::pair<std::string, std::string>& before) {
    OnCellChanged(row, column, false, before);
    if (!commit_refused_) {
        return true;
    }
    // No editor holds the refused text for the user to shorten: the cells show what the record
    // holds, unless the refusal kept the new text (a full job).
    if (current_segment_ != nullptr && model::record_text(*current_segment_) !=
                                           model::join_lines(grid_.GetItemText(row, COL_TEXT),
                                                             grid_.GetItemText(row, COL_TEXT2))) {
        grid_.SetCellText(row, COL_TEXT, before.first);
        grid_.SetCellText(row, COL_TEXT2, before.second);
    }
    return false;
}

int Editor::KeyRow() const {
    for (const int row : {grid_.GetCurrentRowOfGrid(), current_row_}) {
        if (row >= 0 && row < grid_.GetItemCount()) {
            return row;
        }
    }
    return -1;
}

std::pair<int, int> Editor::TabCell(bool backwards) const {
    constexpr int kOrder[] = {COL_TEXT, COL_TEXT2, COL_REPEAT};
    constexpr int kCells = static_cast<int>(std::size(kOrder));
    const int row = KeyRow();
    if (row < 0) {
        return {-1, COL_TEXT};
    }
    const int column = grid_.GetCurrentColumn();
    int index = 0;
    if (const auto at = std::find(std::begin(kOrder), std::end(kOrder), column);
        at != std::end(kOrder)) {
        index = row * kCells + static_cast<int>(at - kOrder) + (backwards ? -1 : 1);
    } else if (column < COL_TEXT) {
        // Left of the typed cells: Tab goes to the row's first, Shift+Tab to the row above's last.
        index = row * kCells + (backwards ? -1 : 0);
    } else {
        index = row * kCells + (backwards ? kCells - 1 : kCells);
    }
    if (index < 0 || index >= grid_.GetItemCount() * kCells) {
        return {-1, COL_TEXT};
    }
    return {index / kCells, kOrder[index % kCells]};
}

std::pair<int, int> Editor::CellToEdit() const {
    const int row = KeyRow();
    if (row < 0) {
        return {-1, COL_TEXT};
    }
    const int column = grid_.GetCurrentColumn();
    const bool editable = column == COL_TEXT || column == COL_TEXT2 || column == COL_REPEAT;
    return {row, editable ? column : COL_TEXT};
}

void Editor::ClearCurrentTextCell() {
    const auto [row, column] = CellToEdit();
    if (row < 0) {
        return;
    }
    const int text_column = column == COL_TEXT2 ? COL_TEXT2 : COL_TEXT;
    if (grid_.GetItemText(row, text_column).empty()) {
        return;
    }
    if (row != current_row_) {
        MakeRowCurrent(row);
    }
    CommitCell(row, text_column, "", false);
}

std::string Editor::CopyRowsText() const {
    std::vector<int> rows;
    for (int i = 0; i < grid_.GetItemCount(); ++i) {
        if (grid_.GetCheck(i)) {
            rows.push_back(i);
        }
    }
    if (rows.empty() && current_row_ >= 0) {
        rows.push_back(current_row_);
    }
    std::string out;
    for (const int row : rows) {
        out += text::gbk_to_utf8(grid_.GetItemText(row, COL_TEXT));
        out += '\t';
        out += text::gbk_to_utf8(grid_.GetItemText(row, COL_TEXT2));
        out += '\t';
        out += text::gbk_to_utf8(grid_.GetItemText(row, COL_REPEAT));
        out += "\r\n";
    }
    return out;
}

}  // namespace qvprt::editor
