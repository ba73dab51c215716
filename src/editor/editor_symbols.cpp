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
    const std::string text = grid_.GetItemText(row, column);
    // The test is on the text before appending: compilation cuts what passes the limit.
    if (model::fit_text(text).full()) {
        ShowMessage("本段内容超长！", "提示");
        return;
    }
    // The cell commit is not run (the symbols are not refused for the segment's length), but the
    // record's text follows the cells, so the size checks see the symbols.
    grid_.SetCellText(row, column, text + *symbols);
    StoreRowText(row);
}

}  // namespace qvprt::editor
