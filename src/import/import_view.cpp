/*
 * Builds the texts the import dialog shows for an ImportPlan and a sheet: the word for a skipped
 * row, the totals sentence, each cell's shown text and the number of columns to offer.
 * plan_totals_text joins its clauses first and converts the result with text::gbk only once, at
 * the end.
 */
#include "import/import_view.h"

#include <algorithm>

#include "import/import_rows.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::importing {

std::string skipped_row_text() {
    return text::gbk("空行跳过");
}

std::string plan_totals_text(const ImportPlan& plan) {
    std::string s = text::Format("导入%d段", plan.written);
    // Each clause is appended only when its count is positive, in this order. For example, written
    // 12 and overlong 1 with every other count 0 gives 导入12段，超长1段.
    const struct {
        int count;
        const char* format;
    } parts[] = {
        {plan.too_wide, "（其中超出段长%d段）"},
        {plan.overlong, "，超长%d段"},
        {plan.unprintable, "，含无法打印的字符%d段"},
        {plan.past_last_row, "，超出最大行数%d段"},
    };
    for (const auto& p : parts) {
        if (p.count > 0) {
            s += text::Format(p.format, p.count);
        }
    }
    // Kept rows are counted in 行 rather than 段, so this clause comes last, after every segment
    // count.
    if (plan.rows_kept_as_were > 0) {
        s += text::Format("，保留原内容%d行", plan.rows_kept_as_were);
    }
    return text::gbk(s);
}

std::string cell_shown_text(const files::SheetCell& cell) {
    switch (cell.type) {
        case files::CellType::Empty:
            return {};
        case files::CellType::String:
        case files::CellType::Error:
            return cell.text;
        case files::CellType::Bool:
            return cell.boolean ? "TRUE" : "FALSE";
        // Numbers and dates take their text from cell_text, so the dialog shows the value the
        // import reads rather than a separate rendering.
        case files::CellType::Number:
        case files::CellType::Date:
            // ASCII, the same in GBK and UTF-8.
            return cell_text(cell).gbk;
    }
    return {};
}

int sheet_columns(const files::Sheet& sheet) {
    // Starting at 3 keeps columns A to C even for an empty sheet. For example, rows of 2 and 5
    // cells give 5, and the result is capped at kMaxSheetColumns.
    std::size_t widest = 3;
    for (const files::SheetRow& row : sheet.rows) {
        widest = std::max(widest, row.size());
    }
    return static_cast<int>(std::min<std::size_t>(widest, files::kMaxSheetColumns));
}

}  // namespace qvprt::importing
