#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_access.h"
#include "fake_ports.h"
#include "text/bytes.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;

TEST(PreviewCommand, HeightFromMaterialAndParameter) {
    struct Case {
        std::array<char, 4> material;
        int param_index;
        std::vector<double> heights;  // empty: the strip keeps its height
    };
    const Case cases[] = {
        {{'L', 'A', 'B', 0}, 0, {6.0}},  {{'L', 'A', 'B', 0}, 1, {9.0}},
        {{'L', 'A', 'B', 0}, 2, {12.0}}, {{'L', 'A', 'B', 0}, 3, {}},
        {{'T', 'U', 'B', 0}, 0, {5.0}},  {{'T', 'U', 'B', 0}, 1, {6.5}},
        {{'S', 'T', 'U', 0}, 2, {8.0}},  {{'T', 'U', 'B', 0}, 3, {10.0}},
        {{'T', 'U', 'B', 0}, 4, {}},     {{'T', 'U', 'B', 0}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material.data()) + " " + std::to_string(c.param_index));
        EditorFixture f;
        testing::Settings(f.editor).material_code = c.material;
        testing::Settings(f.editor).material_param_index = c.param_index;
        f.editor.OnPreview();
        EXPECT_EQ(f.view.preview_heights, c.heights);
        EXPECT_EQ(f.view.previews, 1);
    }
}

// The strip draws what the grid shows: the open editor is committed first, and the records are
// compiled in the edit form with their check marks and the current row.
TEST(PreviewCommand, CommitsAndCompilesBeforeShowing) {
    EditorFixture f;
    f.AddRows(2);
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A1");
    testing::Grid(f.editor).SetCellText(1, COL_TEXT, "B2");
    testing::Grid(f.editor).SetCellText(2, COL_TEXT, "C3");
    testing::Grid(f.editor).SetCheck(2, false);
    f.editor.MakeRowCurrent(1);
    const int commits = f.view.commits;
    f.editor.OnPreview();
    EXPECT_EQ(f.view.commits, commits + 1);
    // The unticked row is not drawn; the current one is marked.
    EXPECT_EQ(f.view.shown, (std::vector<std::string>{"A1", "*B2"}));
    EXPECT_EQ(f.view.previews, 1);
    EXPECT_TRUE(f.prompts.messages.empty());
}

// Once 打印预览 has shown the strip, it follows the job: every command that changes it lays the
// strip out again when the command has returned, from the records as they are then.
TEST(PreviewCommand, StripFollowsTheJobAfterEachCommand) {
    struct Case {
        const char* name;
        std::function<void(EditorFixture&)> command;
        std::vector<std::string> shown;  // empty: the strip keeps what it showed
    };
    const Case cases[] = {
        {"cell commit",
         [](EditorFixture& f) { f.editor.CommitCell(1, COL_TEXT, "X9", false); },
         {"A1", "*X9", "C3"}},
        {"row unticked", [](EditorFixture& f) { f.editor.SetRowCheck(0, false); }, {"*B2", "C3"}},
        {"rows deleted",
         [](EditorFixture& f) {
             f.editor.SetRowCheck(0, false);
             f.editor.SetRowCheck(2, false);
             f.prompts.answers = {true};
             f.editor.DeleteCheckedRows();
             f.editor.SetRowCheck(0, true);
             f.editor.SetRowCheck(1, true);
         },
         {"A1", "*C3"}},
        {"row added at the end", [](EditorFixture& f) { f.editor.AddRow(); }, {"A1", "B2", "C3"}},
        {"undo of a commit",
         [](EditorFixture& f) {
             f.editor.CommitCell(1, COL_TEXT, "X9", false);
             f.view.RunPosted();
             f.editor.Undo();
         },
         {"A1", "*B2", "C3"}},
        {"paste of a range",
         [](EditorFixture& f) { f.editor.PasteText("P1\tQ1\nP2\n"); },
         {"A1", "*P1" + text::gbk_to_utf8(std::string(1, model::CODE_LINE_BREAK)) + "Q1", "P2"}},
        {"superscript mark and its posted commit",
         [](EditorFixture& f) { f.editor.OnSuperscript(); },
         {"A1", "*B2" + text::gbk_to_utf8(model::MARK_SUPERSCRIPT), "C3"}},
        {"copies typed (the summary line counts them)",
         [](EditorFixture& f) { f.editor.OnCopiesChanged("3"); },
         {"A1", "*B2", "C3"}},
        {"a click that only moves the current row",
         [](EditorFixture& f) { f.editor.OnRowClicked(2, COL_TEXT); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.TypeRows({"A1", "B2", "C3"});
        f.editor.OnRowClicked(1, COL_TEXT);
        f.editor.OnPreview();
        ASSERT_EQ(f.view.shown, (std::vector<std::string>{"A1", "*B2", "C3"}));
        const int previews = f.view.previews;
        c.command(f);
        f.view.RunPosted();
        if (c.shown.empty()) {
            EXPECT_EQ(f.view.previews, previews);
        } else {
            EXPECT_EQ(f.view.shown, c.shown);
            EXPECT_GT(f.view.previews, previews);
            // What the command itself would show now.
            f.editor.OnPreview();
            EXPECT_EQ(f.view.shown, c.shown);
        }
    }
}

TEST(PreviewCommand, StripStaysEmptyUntilThePreviewCommand) {
    EditorFixture f;
    f.TypeRows({"A1", "B2"});
    f.view.RunPosted();
    EXPECT_EQ(f.view.previews, 0);
}

// The strip is laid out from a compiled job: a refresh leaves the rows' records as they were.
TEST(PreviewCommand, RefreshLeavesRecordsAlone) {
    EditorFixture f;
    f.TypeRows({"A1", "x"});
    f.editor.OnPreview();
    f.editor.CommitCell(0, COL_TEXT, "B7", false);
    // Cells as a refused two-line commit leaves them: longer than a record holds.
    testing::Grid(f.editor).SetCellText(1, COL_TEXT, std::string(40, 'x'));
    testing::Grid(f.editor).SetCellText(1, COL_TEXT2, std::string(20, 'y'));
    ASSERT_GT(f.editor.Compile(layout::Form::Printer).cut_count, 0);
    std::vector<model::SegmentNode> records;
    for (const model::SegmentNode* n = f.editor.segments().head(); n != nullptr; n = n->next) {
        records.push_back(*n);
    }
    f.view.RunPosted();
    EXPECT_EQ(f.view.shown.front(), "B7");
    std::size_t i = 0;
    for (const model::SegmentNode* n = f.editor.segments().head(); n != nullptr; n = n->next, ++i) {
        EXPECT_TRUE(*n == records[i]) << "record " << i;
    }
}

}  // namespace
}  // namespace qvprt::editor

#include "editor/preview_scroll.h"

namespace qvprt::editor {
namespace {

TEST(PreviewScroll, RequestsStayInTheRange) {
    using R = ScrollRequest;
    struct Case {
        const char* name;
        std::int64_t start;
        R request;
        std::int64_t thumb;
        std::int64_t end;  // width 1800, window 800: range 0 .. 1000, page 80
    };
    const Case cases[] = {
        {"line right", 10, R::LineRight, 0, 11},
        {"line left", 10, R::LineLeft, 0, 9},
        {"line left at 0 does nothing", 0, R::LineLeft, 0, 0},
        {"line right at the end does nothing", 1000, R::LineRight, 0, 1000},
        {"page right", 100, R::PageRight, 0, 180},
        {"page right past the end does nothing", 950, R::PageRight, 0, 950},
        {"page left past 0 does nothing", 50, R::PageLeft, 0, 50},
        {"to the right end", 3, R::ToRight, 0, 1000},
        {"to the left end", 700, R::ToLeft, 0, 0},
        {"thumb", 0, R::Thumb, 612, 612},
        {"thumb beyond the end", 0, R::Thumb, 5000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewScroll s;
        s.Set(1800, 800, c.start);
        EXPECT_EQ(s.Apply(c.request, c.thumb), c.start != c.end);
        EXPECT_EQ(s.position(), c.end);
        EXPECT_EQ(s.page(), 80);
    }
}

// A picture of 10^8 copies is wider than the toolkit's int: its end is still reachable.
TEST(PreviewScroll, WiderThanAnIntReachesItsEnd) {
    PreviewScroll s;
    const std::int64_t width = 6'236'000'020;  // the range: the picture less the window
    s.Set(width + 1920, 1920, width - 500);
    EXPECT_GT(s.unit(), 1);
    EXPECT_EQ(s.position(), width - 500);
    EXPECT_LE(static_cast<std::int64_t>(s.BarValue(width)) * s.unit(), width + s.unit());
    EXPECT_TRUE(s.Apply(ScrollRequest::ToRight));
    EXPECT_EQ(s.position(), width);
    EXPECT_EQ(s.FromBar(s.BarValue(width)), width);
    EXPECT_TRUE(s.Apply(ScrollRequest::LineLeft));
    EXPECT_EQ(s.position(), width - s.unit());
    EXPECT_FALSE(s.Apply(ScrollRequest::PageRight));
}

// A wide picture follows the marker; one that fits starts at the left edge, even after a wider one
// had been scrolled far to the right (else the strip would show an empty band).
TEST(PreviewAdjuster, FollowsTheMarkerOrStartsAtTheLeftEdge) {
    struct Step {
        std::int64_t width, mark, window;
        std::optional<std::int64_t> scroll_to;
    };
    const Step steps[] = {
        {0, 0, 800, std::nullopt},        // not painted yet
        {500, -10, 800, 0},               // fits the window: the left edge
        {5000, 300, 800, 300},            // wider: follow the marker
        {5000, 300, 800, std::nullopt},   // nothing moved
        {5000, 4900, 800, 4900},          // another row previewed, same width
        {5000, 4900, 400, std::nullopt},  // a narrower window alone does not scroll
        {6000, 900, 800, 900},
        {300, 200, 800, 0},  // rows deleted: back to the left edge
        {800, 10, 800, 0},   // as wide as the window
    };
    PreviewAdjuster a;
    for (const Step& s : steps) {
        EXPECT_EQ(a.Adjust(s.width, s.mark, s.window), s.scroll_to) << s.width << " " << s.mark;
    }
    EXPECT_EQ(a.last_width(), 800);
    EXPECT_EQ(a.last_mark_x(), 10);
}

}  // namespace
}  // namespace qvprt::editor
