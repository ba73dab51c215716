// The electrical symbol command.
#include "editor/Editor.h"
#include "model/text_codes.h"

namespace qvprt::editor {

void Editor::InsertSymbol() {
    const Step step(*this, "电气符号");
    const std::optional<std::string> symbols = prompts_.ChooseSymbols();
    if (!symbols) {
        return;
    }
    view_.CommitCellEditor();
    const int row = current_row_;
    int column = grid_.GetCurrentColumn();
    if (column != COL_TEXT && column != COL_TEXT2) {
        column = COL_TEXT;
    }
    const std::pair<std::string, std::string> before{grid_.GetItemText(row, COL_TEXT),
                                                     grid_.GetItemText(row, COL_TEXT2)};
    const std::string& text = column == COL_TEXT ? before.first : before.second;
    if (model::fit_text(text).full()) {
        ShowMessage("本段内容超长！", "提示");
        return;
    }
    // Symbols widen the row as typed characters do: the row is fitted and checked as a commit
    // does it, so a text that no longer fits (or passes the byte limit) is refused, not cut.
    grid_.SetCellText(row, column, text + *symbols);
    CommitCommandText(row, column, before);
}

}  // namespace qvprt::editor
