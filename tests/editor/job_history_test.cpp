#include "editor/JobHistory.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/Job.h"
#include "text/gbk.h"

namespace qvprt::editor {
namespace {

// A snapshot told apart by its current row.
JobSnapshot At(int row) {
    JobSnapshot s;
    s.state.current_row = row;
    return s;
}

// Names travel with their steps between the two stacks; a new step drops what was undone; the
// oldest step goes past the limit.
TEST(JobHistory, StepsKeepTheirNamesBothWays) {
    JobHistory h;
    EXPECT_EQ(h.UndoName(), "");
    EXPECT_EQ(h.RedoName(), "");
    h.Record(At(1), "a");
    h.Record(At(2), "b");
    EXPECT_EQ(h.UndoName(), "b");

    EXPECT_EQ(h.Undo(At(3)).current_row(), 2);
    EXPECT_EQ(h.UndoName(), "a");
    EXPECT_EQ(h.RedoName(), "b");
    EXPECT_EQ(h.Redo(At(2)).current_row(), 3);
    EXPECT_EQ(h.UndoName(), "b");
    EXPECT_FALSE(h.CanRedo());

    h.Undo(At(3));
    h.Record(At(2), "c");
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.UndoName(), "c");

    JobHistory full;
    for (int i = 0; i < static_cast<int>(JobHistory::kMaxSteps) + 5; ++i) {
        full.Record(At(i), std::to_string(i));
    }
    int undone = 0;
    int oldest = -1;
    while (full.CanUndo()) {
        oldest = full.Undo(At(-1)).current_row();
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(JobHistory::kMaxSteps));
    EXPECT_EQ(oldest, 5);
}

// Rows and records come and go together, in the same places.
TEST(Job, RowsAndRecordsStayPaired) {
    Job job;
    const model::JobSettings s;
    job.InsertRow(0, s);
    job.Edit(0).repeat = 1;
    job.InsertRow(1, s);
    job.Edit(1).repeat = 3;
    job.InsertRow(1, s);
    job.Edit(1).repeat = 2;
    job.grid().SetCellText(2, COL_TEXT, "C");
    auto repeats = [&job] {
        std::string v;
        for (const model::SegmentNode* n = job.records().head(); n != nullptr; n = n->next) {
            v += std::to_string(n->repeat);
        }
        return v;
    };
    EXPECT_EQ(repeats(), "123");
    EXPECT_EQ(job.size(), 3);
    EXPECT_EQ(job.EraseRow(1)->repeat, 3);
    EXPECT_EQ(repeats(), "13");
    EXPECT_EQ(job.grid().GetItemText(1, COL_TEXT), "C");

    model::SegmentList read;
    read.push_back(s)->repeat = 7;
    EXPECT_EQ(job.AppendRows(std::move(read)), 2);
    EXPECT_EQ(repeats(), "137");
    EXPECT_EQ(job.size(), 3);
    EXPECT_EQ(job.EraseRow(2)->repeat, 3);  // the last one: the previous takes its place
    job.Clear();
    EXPECT_EQ(job.size(), 0);
    EXPECT_TRUE(job.records().empty());
}

// A record changes only through Edit: its row moves on to a new version, as a cell change moves it,
// and the row's attribute cells show the record once the command ends.
TEST(Job, EditMovesTheRowOnAndShowsItsCells) {
    Job job;
    model::JobSettings s;
    job.InsertRow(0, s);
    job.InsertRow(1, s);
    job.ShowAttributes();
    EXPECT_EQ(job.grid().GetItemText(1, COL_REPEAT), "1");
    EXPECT_EQ(job.grid().GetItemText(1, COL_FONTSIZE), text::gbk("自动"));  // not yet chosen
    EXPECT_EQ(job.grid().GetItemText(1, COL_NUMBER), "2");
    const std::uint64_t first = job.grid().RowVersion(0);
    const std::uint64_t second = job.grid().RowVersion(1);

    model::SegmentNode& n = job.Edit(1);
    model::set_repeat(n, 12);
    n.auto_font = 0;
    n.font_size = 4;
    n.decoration = model::kDecorations.code_at(1);
    n.char_scale = model::kExternalFontScale;
    EXPECT_NE(job.grid().RowVersion(1), second);
    EXPECT_EQ(job.grid().RowVersion(0), first);
    EXPECT_EQ(job.grid().GetItemText(1, COL_REPEAT), "1");  // until the command ends
    job.ShowAttributes();
    const SegmentGrid& g = job.grid();
    EXPECT_EQ(g.GetItemText(1, COL_REPEAT), "12");
    EXPECT_EQ(g.GetItemText(1, COL_FONTSIZE), "4");
    EXPECT_EQ(g.GetItemText(1, COL_DECORATION), DecorationText(n.decoration));
    EXPECT_FALSE(g.GetItemText(1, COL_DECORATION).empty());
    EXPECT_EQ(g.GetItemText(1, COL_SCALE), "out");
    EXPECT_EQ(g.GetItemText(0, COL_REPEAT), "1");
}

}  // namespace
}  // namespace qvprt::editor
