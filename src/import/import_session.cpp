/*
 * Keeps one import's bytes, the sheet parsed from them and the plan made from that sheet in step.
 * The constructor reads and then plans; SetOptions plans again, reading again first only when the
 * read options changed. Plan leaves either a plan or an error message, never both, and copies the
 * sheet's notes into the plan. summary describes in words what the plan does to the grid.
 */
#include "import/import_session.h"

#include <algorithm>
#include <utility>

#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::importing {

namespace {

// Only these three fields decide whether the bytes must be parsed again.
bool same_read(const files::ReadOptions& a, const files::ReadOptions& b) {
    return a.sheet == b.sheet && a.delimiter == b.delimiter && a.encoding == b.encoding;
}

}  // namespace

ImportSession::ImportSession(std::string path, std::vector<std::uint8_t> bytes,
                             ImportOptions options, GridShape grid)
    : path_(std::move(path)),
      bytes_(std::move(bytes)),
      options_(std::move(options)),
      grid_(std::move(grid)) {
    // Read must come first, since Plan works on sheet_.
    Read();
    Plan();
}

void ImportSession::SetOptions(const ImportOptions& options) {
    // Compared before options_ is replaced, because afterwards the two would always match.
    const bool read_again = !same_read(options.read, options_.read);
    options_ = options;
    if (read_again) {
        Read();
    }
    Plan();
}

void ImportSession::Read() {
    sheet_ = files::parse_sheet(bytes_, path_, options_.read);
}

void ImportSession::Plan() {
    // Both are cleared first so that a failed plan leaves no earlier plan or message behind.
    plan_.reset();
    error_.clear();
    if (!sheet_.ok()) {
        error_ = sheet_.message;
        return;
    }
    PlanError e;
    // Whether the sheet is a text file is taken from sheet_.kind, as last read.
    plan_ = plan_sheet_import(sheet_.sheet, text_file(), options_, grid_, &e);
    if (!plan_) {
        error_ = e.message;
    } else {
        plan_->notes = sheet_.notes;
    }
}

std::string ImportSession::summary() const {
    if (!plan_) {
        return {};
    }
    const ImportPlan& p = *plan_;
    const int existing = static_cast<int>(grid_.row_bytes.size());
    if (p.written == 0) {
        return text::gbk("没有可导入的行，表格不变");
    }
    std::string s;
    switch (p.mode) {
        case ImportMode::Overwrite:
            // Example: with a grid of 10 rows and rows 8..15 written, rows 8..10 are reported as
            // 覆盖 and 11..15 as 新增. rows_kept is reported only when the write ends inside the grid.
            if (p.first_grid_row <= existing) {
                s = "覆盖" + rows_text(p.first_grid_row, std::min(p.last_grid_row, existing));
                if (p.last_grid_row > existing) {
                    s += "，新增" + rows_text(existing + 1, p.last_grid_row);
                } else if (p.rows_kept > 0) {
                    s += text::Format("，保留其后%d行", p.rows_kept);
                }
            } else {
                // The write starts past the grid's end, so every written row is new, counted from
                // existing + 1.
                s = "新增" + rows_text(existing + 1, p.last_grid_row);
            }
            break;
        case ImportMode::Replace:
            // Replace reports the grid's whole current row count and the plan's rows_after.
            s = text::Format("替换全部%d行，导入后共%d行", existing, p.rows_after);
            break;
        case ImportMode::Append:
            s = "追加为" + rows_text(p.first_grid_row, p.last_grid_row);
            break;
    }
    return text::gbk(s);
}

}  // namespace qvprt::importing
