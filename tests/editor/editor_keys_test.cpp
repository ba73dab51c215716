// The grid from the keyboard: Tab through the cells, the cell F2 opens, Delete, Ctrl+C, 新建, and
// the editor reopened after a mark.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor_access.h"
#include "fake_ports.h"
#include "text/gbk.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;

// Tab commits and opens the next editable cell (字段内容 -> 下行内容 -> 重复 -> the next row's
// 字段内容, a row added after the last one); Shift+Tab goes back; a second line that may not be
// opened is passed over without a message; a refused commit stays where it is.
TEST(GridKeys, TabWalksTheEditableCells) {
    struct Case {
        const char* name;
        int rows, row, column;
        bool backwards;
        std::pair<int, int> opened;  // {-1, -1}: none
        int rows_after;
    };
    const Case cases[] = {
        {"line 1 to line 2", 2, 0, COL_TEXT, false, {0, COL_TEXT2}, 2},
        {"line 2 to repeat", 2, 0, COL_TEXT2, false, {0, COL_REPEAT}, 2},
        {"repeat to the next row", 2, 0, COL_REPEAT, false, {1, COL_TEXT}, 2},
        {"repeat of the last row adds one", 2, 1, COL_REPEAT, false, {2, COL_TEXT}, 3},
        {"back from line 1 to the previous repeat", 2, 1, COL_TEXT, true, {0, COL_REPEAT}, 2},
        {"back from the first cell", 1, 0, COL_TEXT, true, {-1, -1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.AddRows(c.rows - 1);
        f.editor.OnRowClicked(c.row, c.column);
        f.view.opened.clear();
        const std::string text = c.column == COL_REPEAT ? "2" : "A1";
        f.editor.CommitCellAndTab(c.row, c.column, text, c.backwards);
        EXPECT_EQ(f.Cell(c.row, c.column), text);
        EXPECT_EQ(f.editor.grid().GetItemCount(), c.rows_after);
        if (c.opened.first < 0) {
            EXPECT_TRUE(f.view.opened.empty());
        } else {
            ASSERT_EQ(f.view.opened.size(), 1u);
            EXPECT_EQ(f.view.opened[0], c.opened);
            EXPECT_EQ(f.editor.current_row(), c.opened.first);
        }
        EXPECT_TRUE(f.prompts.messages.empty());
        // The commit and the row it added are one step.
        f.editor.Undo();
        EXPECT_EQ(f.editor.grid().GetItemCount(), c.rows);
    }

    // A label at a size too large for two lines: Tab goes from line 1 straight to 重复.
    EditorFixture label;
    label.editor.OnMaterialChanged(1);
    label.editor.OnFontSizeChanged(4);
    label.view.opened.clear();
    label.editor.CommitCellAndTab(0, COL_TEXT, "A", false);
    ASSERT_EQ(label.view.opened.size(), 1u);
    EXPECT_EQ(label.view.opened[0], std::make_pair(0, static_cast<int>(COL_REPEAT)));
    EXPECT_TRUE(label.prompts.messages.empty());

    // A refused commit (a repeat out of range) opens nothing.
    EditorFixture refused;
    refused.view.opened.clear();
    refused.editor.CommitCellAndTab(0, COL_REPEAT, "500", false);
    EXPECT_TRUE(refused.view.opened.empty());
    EXPECT_EQ(refused.prompts.messages.size(), 1u);
}

TEST(GridKeys, DeleteCopyAndTheCellToEdit) {
    EditorFixture f;
    f.TypeRows({"W1", "W2", "W3"});
    f.editor.CommitCell(1, COL_TEXT2, text::gbk("下"), false);
    f.editor.OnGridCursor(1, COL_DECORATION);
    EXPECT_EQ(f.editor.CellToEdit(), std::make_pair(1, static_cast<int>(COL_TEXT)));
    f.editor.OnGridCursor(1, COL_REPEAT);
    EXPECT_EQ(f.editor.CellToEdit(), std::make_pair(1, static_cast<int>(COL_REPEAT)));

    // Ctrl+C: the current row when none is ticked, else the ticked rows, as our paste takes them.
    for (int i = 0; i < 3; ++i) {
        f.editor.SetRowCheck(i, false);
    }
    f.editor.OnRowClicked(1, COL_TEXT);
    EXPECT_EQ(f.editor.CopyRowsText(), "W2\t下\t1\r\n");
    f.editor.SetRowCheck(0, true);
    f.editor.SetRowCheck(2, true);
    const std::string copied = f.editor.CopyRowsText();
    EXPECT_EQ(copied, "W1\t\t1\r\nW3\t\t1\r\n");
    EditorFixture other;
    other.editor.PasteText(copied);
    EXPECT_EQ(other.Cell(0, COL_TEXT), "W1");
    EXPECT_EQ(other.Cell(1, COL_TEXT), "W3");

    // Delete empties the text cell the user is in, through the commit: one step.
    f.editor.OnGridCursor(1, COL_TEXT2);
    f.editor.ClearCurrentTextCell();
    EXPECT_EQ(f.Cell(1, COL_TEXT2), "");
    EXPECT_EQ(std::string(testing::Records(f.editor).at(1)->text.data()), "W2");
    EXPECT_EQ(text::gbk_to_utf8(f.editor.UndoName()), "输入");
    f.editor.Undo();
    EXPECT_EQ(f.Cell(1, COL_TEXT2), "下");
}

// 新建: the question while the job differs, then the start-up job as one step.
TEST(GridKeys, NewJobAsksThenStartsOver) {
    EditorFixture f;
    f.TypeRows({"W1", "W2"});
    f.editor.OnDensityChanged(2);
    f.prompts.three_way = {Answer::Cancel};
    f.editor.NewJob();
    EXPECT_EQ(f.editor.grid().GetItemCount(), 2);

    f.prompts.three_way = {Answer::No};
    f.editor.NewJob();
    EXPECT_EQ(f.editor.grid().GetItemCount(), 1);
    EXPECT_EQ(f.Cell(0, COL_TEXT), "");
    EXPECT_EQ(f.editor.settings(), model::JobSettings{});
    EXPECT_EQ(f.editor.controls().density.selection, model::JobSettings{}.density - 1);
    EXPECT_FALSE(f.editor.IsModified());
    EXPECT_EQ(text::gbk_to_utf8(f.editor.UndoName()), "新建");
    f.editor.Undo();
    EXPECT_EQ(f.Cell(1, COL_TEXT), "W2");
    EXPECT_TRUE(f.editor.IsModified());
    EXPECT_FALSE(f.prompts.unexpected);
}

// After 上标 the editor opens again on the cell, to type the character the mark raises.
TEST(GridKeys, ScriptMarkKeepsTheUserTyping) {
    EditorFixture f;
    f.TypeRows({"X"});
    f.editor.OnGridCursor(0, COL_TEXT);
    f.editor.OnSuperscript();
    EXPECT_TRUE(f.view.continued.empty());
    f.view.RunPosted();
    ASSERT_EQ(f.view.continued.size(), 1u);
    EXPECT_EQ(f.view.continued[0], std::make_pair(0, static_cast<int>(COL_TEXT)));
}

// Ctrl+V follows the column the user works in: one value into that cell, a range's first column
// into it and the next ones to its right; cells with no column to go to are left out, and said so.
TEST(GridKeys, PasteGoesIntoTheCurrentColumn) {
    struct Case {
        const char* name;
        int column;
        const char* pasted;
        std::vector<std::vector<std::string>> rows;  // 字段内容, 下行内容, 重复 of rows 0 and 1
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"one value into 下行内容",
         COL_TEXT2,
         "X1:1\r\n",
         {{"W1", "X1:1", "1"}, {"W2", "", "1"}},
         {}},
        {"one value into 重复", COL_REPEAT, "5\r\n", {{"W1", "", "5"}, {"W2", "", "1"}}, {}},
        {"a range from 下行内容",
         COL_TEXT2,
         "A\t3\r\nB\t4\r\n",
         {{"W1", "A", "3"}, {"W2", "B", "4"}},
         {}},
        {"a range from 重复 leaves its other columns out",
         COL_REPEAT,
         "2\tx\ty\r\n7\t\tz\r\n",
         {{"W1", "", "2"}, {"W2", "", "7"}},
         {"粘贴的内容中有3个单元格在重复列右边，没有对应的列，未粘贴。"}},
        {"a range from 字段内容 as before",
         COL_TEXT,
         "A\tB\t2\r\n",
         {{"A", "B", "2"}, {"W2", "", "1"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.TypeRows({"W1", "W2"});
        f.editor.OnRowClicked(0, c.column);
        f.editor.OnGridCursor(0, c.column);
        f.editor.PasteText(c.pasted);
        for (int row = 0; row < 2; ++row) {
            const std::vector<std::string> got = {f.Cell(row, COL_TEXT), f.Cell(row, COL_TEXT2),
                                                  f.Cell(row, COL_REPEAT)};
            EXPECT_EQ(got, c.rows[static_cast<std::size_t>(row)]) << row;
            EXPECT_EQ(testing::Records(f.editor).at(row)->repeat,
                      std::stoi(c.rows[static_cast<std::size_t>(row)][2]));
        }
        EXPECT_EQ(f.prompts.Texts(), c.messages);
    }
}

}  // namespace
}  // namespace qvprt::editor
