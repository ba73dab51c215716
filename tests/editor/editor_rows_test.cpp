/*
 * Tests for the editor's row grid: adding and deleting rows, row clicks, the header check box, and
 * keeping each grid row paired with its segment record. Each test works on the editor, fake
 * prompts and cell helpers that EditorFixture provides. RowsTest adds a pairing check, plus a way
 * to tag records through their repeat counts, so the surviving order can be read back from the
 * record list after inserts and deletes. Table-driven tests build a fresh EditorFixture for each
 * case, so every case starts from the single startup row.
 */
#include <gtest/gtest.h>

#include "fake_ports.h"
#include "model/segment_list.h"

namespace qvprt::editor {
namespace {

using model::SegmentNode;
using testing::EditorFixture;

// RowsTest mixes the gtest base with EditorFixture, so TEST_F bodies reach editor, prompts and
// Cell directly.
class RowsTest : public ::testing::Test, public EditorFixture {
  protected:
    // Rows and records stay paired: same count, the star and numbers right, current_segment is the
    // current row's record.
    void ExpectPaired() {
        const int n = editor.grid().GetItemCount();
        // This is an ASSERT, so a count mismatch stops the check before Records().at(current_row)
        // below can index past the list.
        ASSERT_EQ(model::segment_count(editor.segments().head()), n);
        // A current row of -1, as left by MakeRowCurrent on an out-of-range row, would make the
        // at() call below fail, so it is ruled out first.
        ASSERT_GE(editor.current_row(), 0);
        EXPECT_EQ(editor.current_segment(), testing::Records(editor).at(editor.current_row()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(Cell(i, COL_CURRENT), i == editor.current_row() ? "★" : "") << i;
            // Numbers are 1-based: row 0 shows "1".
            EXPECT_EQ(Cell(i, COL_NUMBER), std::to_string(i + 1)) << i;
        }
    }
    // Tags each record through its repeat count so a test can tell which survived.
    void TagRecords() {
        int i = 0;
        for (SegmentNode* n = testing::Records(editor).head(); n; n = n->next) {
            // Tags start at 10 so they never equal the repeat of 1 a new record gets; an inserted
            // record then stands out, as the 1 in {10, 11, 12, 13, 1, 14}.
            model::set_repeat(*n, 10 + i++);
        }
    }
    std::vector<int> Tags() {
        std::vector<int> v;
        for (SegmentNode* n = testing::Records(editor).head(); n; n = n->next) {
            // The repeats are read in list order, which is the order the rows should show.
            v.push_back(n->repeat);
        }
        return v;
    }
};

TEST_F(RowsTest, StartUpShowsOneCheckedCurrentRow) {
    ASSERT_EQ(editor.grid().GetItemCount(), 1);
    EXPECT_TRUE(editor.grid().GetCheck(0));
    EXPECT_EQ(Cell(0, COL_CURRENT), "★");
    EXPECT_EQ(Cell(0, COL_NUMBER), "1");
    EXPECT_EQ(Cell(0, COL_REPEAT), "1");
    EXPECT_EQ(Cell(0, COL_FONTSIZE), "自动");
    EXPECT_EQ(Cell(0, COL_DECORATION), "无修饰");
    EXPECT_EQ(Cell(0, COL_DIRECTION), "横向打印");
    EXPECT_EQ(Cell(0, COL_SCALE), "100%");
    EXPECT_EQ(editor.grid().GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
    EXPECT_EQ(editor.current_row(), 0);
    EXPECT_EQ(editor.grid().GetCurrentColumn(), COL_NUMBER);
    EXPECT_EQ(editor.controls().density.selection, 8);  // "9", the density the job starts with
    EXPECT_TRUE(prompts.messages.empty());
    ExpectPaired();
}

TEST_F(RowsTest, AddRowInsertsAfterTheCurrentRow) {
    // Four added rows plus the startup row give five rows, tagged 10 to 14.
    AddRows(4);
    TagRecords();
    // Clicking row 3 makes tag 13 current; the new record goes right after it at index 4 and
    // becomes current, and tag 14 moves to index 5.
    editor.OnRowClicked(3, COL_TEXT);
    editor.AddRow();
    EXPECT_EQ(editor.current_row(), 4);
    EXPECT_EQ(Tags(), (std::vector<int>{10, 11, 12, 13, 1, 14}));
    ExpectPaired();
}

TEST_F(RowsTest, AddRowWithExternalFontLibraryShowsOut) {
    testing::ControlsOf(editor).external_font = true;
    editor.AddRow();
    EXPECT_EQ(Cell(1, COL_SCALE), "out");
    EXPECT_EQ(editor.current_segment()->char_scale, 2);
}

TEST_F(RowsTest, AddRowLimits) {
    // The startup row plus kMaxRows - 1 added rows reach the limit, which the next assert pins at
    // 1000.
    AddRows(model::kMaxRows - 1);
    ASSERT_EQ(editor.grid().GetItemCount(), 1000);
    editor.AddRow();
    EXPECT_EQ(editor.grid().GetItemCount(), 1000);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"已经到最大行数！"}));
    EXPECT_EQ(prompts.messages[0].caption, "提示");
}

TEST_F(RowsTest, DeleteWithOneRowClearsItWithoutAsking) {
    // With either tick state, a lone row is emptied in place rather than removed, and no question
    // is asked.
    for (bool ticked : {true, false}) {
        testing::Grid(editor).SetCellText(0, COL_TEXT, "A");
        testing::Grid(editor).SetCellText(0, COL_TEXT2, "B");
        // The record is filled by hand because SetCellText only sets the grid; the test checks
        // that both the grid and the record are cleared.
        testing::Current(editor)->text[0] = 'A';
        testing::Current(editor)->text_length = 1;
        testing::Grid(editor).SetCheck(0, ticked);
        editor.DeleteCheckedRows();
        EXPECT_EQ(Cell(0, COL_TEXT), "");
        EXPECT_EQ(Cell(0, COL_TEXT2), "");
        EXPECT_EQ(editor.segments().head()->text_length, 0);
        EXPECT_EQ(editor.segments().head()->text[0], 0);
        EXPECT_TRUE(prompts.questions.empty());
    }
}

TEST_F(RowsTest, DeleteCheckedRows) {
    // ticks gives one entry per row and so also sets the row count; answer is what the
    // confirmation returns.
    struct Case {
        std::vector<bool> ticks;
        bool answer;
        std::vector<int> tags;  // surviving records
        int current;
    };
    // Each AddRow makes its new row current, so the last row is current before the delete. {true,
    // false, true} with yes keeps only tag 11; {false, false} still asks once and keeps both rows.
    const Case cases[] = {
        {{true, false, true}, true, {11}, 0},
        {{true, true, true}, true, {10}, 0},
        {{false, true, false, true, false}, true, {10, 12, 14}, 1},
        {{false, false, true, true}, true, {10, 11}, 1},
        {{true, false, true}, false, {10, 11, 12}, 2},
        {{false, false}, true, {10, 11}, 1},
    };
    // A fresh EditorFixture per case keeps rows, answers and prompts from earlier cases out of the
    // next.
    for (const Case& c : cases) {
        EditorFixture f;
        // The loop starts at 1 because the fixture already holds one row.
        for (std::size_t i = 1; i < c.ticks.size(); ++i) {
            f.editor.AddRow();
        }
        int i = 0;
        for (SegmentNode* n = testing::Records(f.editor).head(); n; n = n->next, ++i) {
            model::set_repeat(*n, 10 + i);
            // A nonzero length lets the all-ticked case show that the record it keeps has been
            // emptied.
            n->text_length = 1;
            testing::Grid(f.editor).SetCheck(i, c.ticks[static_cast<std::size_t>(i)]);
        }
        f.prompts.answers.push_back(c.answer);
        f.editor.DeleteCheckedRows();
        // Exactly one confirmation is expected, even when no row is ticked.
        ASSERT_EQ(f.prompts.questions.size(), 1u);
        EXPECT_EQ(f.prompts.questions[0].text, "将全部删除选定行，是否继续？");
        EXPECT_EQ(f.prompts.questions[0].caption, "QvprtTest");
        std::vector<int> tags;
        for (SegmentNode* n = testing::Records(f.editor).head(); n; n = n->next) {
            tags.push_back(n->repeat);
        }
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(f.editor.current_row(), c.current);
        EXPECT_EQ(f.editor.grid().GetItemCount(), static_cast<int>(c.tags.size()));
        EXPECT_EQ(f.editor.current_segment(),
                  testing::Records(f.editor).at(f.editor.current_row()));
        for (int r = 0; r < f.editor.grid().GetItemCount(); ++r) {
            EXPECT_EQ(f.Cell(r, COL_NUMBER), std::to_string(r + 1));
            EXPECT_EQ(f.Cell(r, COL_CURRENT), r == c.current ? "★" : "");
        }
        // Deleting every row keeps one record, emptied and ticked, like the one-row case.
        if (c.ticks == std::vector<bool>{true, true, true}) {
            EXPECT_EQ(f.editor.segments().head()->text_length, 0);
            EXPECT_TRUE(f.editor.grid().GetCheck(0));
        }
    }
}

TEST_F(RowsTest, RowClickShowsTheRecordInTheBoxesOnly) {
    editor.AddRow();
    SegmentNode* n = testing::Current(editor);
    n->auto_font = 0;
    n->font_size = 3;
    n->char_scale = 2;
    n->decoration = 'L';
    n->direction = {'1', '3'};
    // Clicking row 0 and then row 1 moves the boxes away and back, so row 1's values must come
    // from its record.
    editor.OnRowClicked(0, COL_TEXT);
    editor.OnRowClicked(1, COL_TEXT);
    EXPECT_EQ(editor.current_row(), 1);
    EXPECT_EQ(editor.controls().font_size.selection, 3);
    // A char_scale of 2 leaves the scale box with no selection, while 1 selects entry 1 in the
    // next test.
    EXPECT_EQ(editor.controls().scale.selection, -1);
    // Decoration 'L' selects entry 2, and direction {'1', '3'} selects entry 1.
    EXPECT_EQ(editor.controls().decoration.selection, 2);
    EXPECT_EQ(editor.controls().direction.selection, 1);
    // The defaults stay: the next row still gets the default font size.
    editor.AddRow();
    // Showing a record in the boxes does not change the defaults that new rows get.
    EXPECT_EQ(editor.current_segment()->font_size, 0);
    EXPECT_EQ(Cell(2, COL_FONTSIZE), "自动");
    // Out-of-range rows are ignored.
    EXPECT_EQ(editor.OnRowClicked(3, 3), 0);
    EXPECT_EQ(editor.OnRowClicked(-1, 3), 0);
    EXPECT_EQ(editor.current_row(), 2);
}

// Whatever command makes another row current, the boxes show that row's values, not those of the
// row current before.
TEST_F(RowsTest, EveryNewCurrentRowShowsItsAttributesInTheBoxes) {
    enum Command { kDelete, kEnterCommit, kAddRow };
    for (Command command : {kDelete, kEnterCommit, kAddRow}) {
        SCOPED_TRACE(command);
        EditorFixture f;
        // Three rows are made; record 0 gets non-default attributes and is shown before each
        // command.
        f.AddRows(2);
        SegmentNode* n = testing::Records(f.editor).at(0);
        n->auto_font = 0;
        n->font_size = 3;
        n->char_scale = 1;
        n->decoration = 'L';
        n->direction = {'1', '3'};
        f.editor.OnRowClicked(0, COL_TEXT);
        ASSERT_EQ(f.editor.controls().font_size.selection, 3);
        ASSERT_EQ(f.editor.controls().scale.selection, 1);
        ASSERT_EQ(f.editor.controls().decoration.selection, 2);
        ASSERT_EQ(f.editor.controls().direction.selection, 1);
        switch (command) {
            case kDelete:
                // Only row 0 is ticked, so the current record n is the one deleted.
                for (int r = 0; r < 3; ++r) {
                    testing::Grid(f.editor).SetCheck(r, r == 0);
                }
                f.prompts.answers.push_back(true);
                f.editor.DeleteCheckedRows();
                break;
            case kEnterCommit:
                // The final true makes this commit act like Enter, which the test expects to move
                // the current row off record n.
                f.editor.CommitCell(0, COL_TEXT, "A", true);
                break;
            case kAddRow:
                // The new default record goes after row 0 and becomes current.
                f.editor.AddRow();
                break;
        }
        ASSERT_NE(f.editor.current_segment(), n);
        EXPECT_EQ(f.editor.controls().font_size.selection, 0);
        EXPECT_EQ(f.editor.controls().scale.selection, 0);
        EXPECT_EQ(f.editor.controls().decoration.selection, 0);
        EXPECT_EQ(f.editor.controls().direction.selection, 0);
    }
}

TEST_F(RowsTest, HeaderClickTogglesEveryRow) {
    AddRows(2);
    // With one row already clear, the header click still turns its stored state from Ticked to
    // Clear and unticks every row.
    testing::Grid(editor).SetCheck(1, false);
    editor.OnCheckColumnClick(COL_CHECK);
    EXPECT_EQ(editor.grid().GetHeaderCheckState(COL_CHECK), kHeaderCheckClear);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(editor.grid().GetCheck(i));
    }
    editor.OnCheckColumnClick(COL_CHECK);
    EXPECT_EQ(editor.grid().GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(editor.grid().GetCheck(i));
    }
    // A click on any column other than COL_CHECK leaves the stored state alone.
    editor.OnCheckColumnClick(COL_TEXT);
    EXPECT_EQ(editor.grid().GetHeaderCheckState(COL_CHECK), kHeaderCheckTicked);
}

// The box shows the rows: all ticked, none, or some; a click on a box that shows none ticks
// every row, whatever the last click left.
TEST_F(RowsTest, HeaderBoxShowsTheRowsTicks) {
    AddRows(1);
    EXPECT_EQ(editor.grid().HeaderCheckShown(COL_CHECK), kHeaderCheckTicked);
    // SetRowCheck updates what the header shows: one of two rows clear gives Some, and both clear
    // gives Clear.
    editor.SetRowCheck(0, false);
    EXPECT_EQ(editor.grid().HeaderCheckShown(COL_CHECK), kHeaderCheckSome);
    editor.SetRowCheck(1, false);
    EXPECT_EQ(editor.grid().HeaderCheckShown(COL_CHECK), kHeaderCheckClear);
    editor.OnCheckColumnClick(COL_CHECK);
    EXPECT_TRUE(editor.grid().GetCheck(0) && editor.grid().GetCheck(1));
    EXPECT_EQ(editor.grid().HeaderCheckShown(COL_CHECK), kHeaderCheckTicked);
    // Columns other than the check column show no box.
    EXPECT_EQ(editor.grid().HeaderCheckShown(COL_TEXT), kHeaderCheckNone);
}

TEST_F(RowsTest, MakeRowCurrentOutOfRange) {
    AddRows(1);
    // Row 5 does not exist: current_row becomes -1, but the star stays on row 1, the row that was
    // current before.
    editor.MakeRowCurrent(5);
    EXPECT_EQ(editor.current_row(), -1);
    EXPECT_EQ(Cell(1, COL_CURRENT), "★");
}

}  // namespace
}  // namespace qvprt::editor
