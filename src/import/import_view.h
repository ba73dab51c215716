#pragma once
// What the import dialog says about a plan, made here rather than in the widgets so that the
// words and the numbers in them are tested with the plan they describe. Texts are GBK.

#include <string>

#include "files/sheet_reader.h"
#include "import/import_plan.h"

namespace qvprt::importing {

// The word for a row the plan gives no marker: 空行跳过.
std::string skipped_row_text();

// The totals, e.g. "导入12段，超长1段"; counts of 0 are left out.
std::string plan_totals_text(const ImportPlan& plan);

// A cell as the dialog's copy of the sheet shows it (UTF-8): texts as written, numbers and dates
// as the import takes them, TRUE/FALSE, an error's text.
std::string cell_shown_text(const files::SheetCell& cell);

// Columns the dialog shows and offers: up to the widest row's last cell, at least A to C.
int sheet_columns(const files::Sheet& sheet);

}  // namespace qvprt::importing
