// What the import dialog says of a plan: where and why reading ended, the totals, and the sheet's
// cells as the dialog shows them.
#include "import/import_view.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace qvprt::importing {
namespace {

// Converts the GBK bytes the view functions return into UTF-8, so they can be compared with the
// UTF-8 literals in this file.
std::string Utf8(const std::string& gbk) {
    return text::gbk_to_utf8(gbk);
}

// Each case fills only the end kind, row and value flag of a fresh plan. A plan that ran to the
// sheet's end says nothing at all.
TEST(ImportView, WhereAndWhyReadingEnded) {
    struct Case {
        ReadEnd end;
        int row;
        bool on_value;
        const char* said;
    } cases[] = {
        {ReadEnd::SheetEnd, 0, false, ""},
        {ReadEnd::BlankRow, 14, false, "第14行：空行结束"},
        // A row of TRUE and #N/A looks full: the reason must be given.
        {ReadEnd::BlankRow, 3, true, "第3行：空行结束（所用的列中是逻辑值或错误值）"},
        {ReadEnd::LastRow, 1001, false, "第1001行：已到最大行数，其后各行未导入"},
        {ReadEnd::RowsCut, 1000, false, "第1000行以下还有内容，未读入"},
    };
    // Streaming the row on failure names the case that broke.
    for (const Case& c : cases) {
        ImportPlan plan;
        plan.end = c.end;
        plan.end_row = c.row;
        plan.end_on_value = c.on_value;
        EXPECT_EQ(Utf8(read_end_text(plan)), c.said) << c.row;
    }
}

// Counts at zero are left out of the totals, but the written count appears even when it is 0.
TEST(ImportView, TotalsLeaveOutWhatDidNotHappen) {
    ImportPlan plan;
    plan.written = 12;
    EXPECT_EQ(Utf8(plan_totals_text(plan)), "导入12段");
    plan.overlong = 1;
    plan.past_last_row = 3;
    EXPECT_EQ(Utf8(plan_totals_text(plan)), "导入12段，超长1段，超出最大行数3段");
    // Resetting to a default plan clears the written, overlong and past-last-row counts, so only
    // the unprintable count is added to "导入0段".
    plan = ImportPlan{};
    plan.unprintable = 2;
    EXPECT_EQ(Utf8(plan_totals_text(plan)), "导入0段，含无法打印的字符2段");
}

TEST(ImportView, CellsAsTheSheetShowsThem) {
    // Builds a cell with only its type set, leaving every other field at its default.
    auto cell = [](files::CellType type) {
        files::SheetCell c;
        c.type = type;
        return c;
    };
    files::SheetCell text = cell(files::CellType::String);
    text.text = "线号\n①";
    files::SheetCell number = cell(files::CellType::Number);
    number.number = 7;
    // With the "000" format, 7 is shown as 007. The unformatted 2.5 below stays 2.5.
    number.format = "000";
    files::SheetCell fraction = cell(files::CellType::Number);
    fraction.number = 2.5;
    files::SheetCell yes = cell(files::CellType::Bool);
    yes.boolean = true;
    files::SheetCell error = cell(files::CellType::Error);
    error.text = "#N/A";
    files::SheetCell date = cell(files::CellType::Date);
    // The fields are filled in aggregate order, and the expected text keeps only the date,
    // 2024-03-09.
    date.date = {true, false, 2024, 3, 9, 0, 0, 0};
    const struct {
        files::SheetCell cell;
        const char* shown;
    } cases[] = {
        {files::SheetCell{}, ""}, {text, "线号\n①"}, {number, "007"},
        {fraction, "2.5"},        {yes, "TRUE"},     {error, "#N/A"},
        {date, "2024-03-09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell_shown_text(c.cell), c.shown);
    }
}

// An empty sheet still offers 3 columns. Once row 1 holds 5 cells, the widest row sets the count,
// even though row 0 is empty.
TEST(ImportView, ColumnsOfferedReachTheWidestRow) {
    files::Sheet sheet;
    EXPECT_EQ(sheet_columns(sheet), 3);
    sheet.rows.resize(2);
    sheet.rows[1].resize(5);
    EXPECT_EQ(sheet_columns(sheet), 5);
}

}  // namespace
}  // namespace qvprt::importing
