// 32783 "Excel导入" and paste from a spreadsheet: rows of cells written into the grid and its
// records. The file is read and its rows chosen before the first row changes.
#include <memory>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "files/file_messages.h"
#include "files/read_whole_file.h"
#include "files/sheet_reader.h"
#include "import/import_plan.h"
#include "import/import_presets.h"
#include "import/import_rows.h"
#include "import/import_session.h"
#include "layout/measure.h"
#include "printing/job_stream.h"
#include "text/bytes.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::editor {

using model::SegmentNode;

SegmentNode* Editor::ImportTarget(int row, ImportCursor& cursor) {
    while (grid_.GetItemCount() < row && grid_.GetItemCount() < model::kMaxRows) {
        NewDefaultRow(grid_.GetItemCount());
    }
    const int index = row - 1;
    if (index >= grid_.GetItemCount()) {
        return nullptr;
    }
    // Rows only go down within one import: walk on from the last one instead of from the head.
    if (cursor.record == nullptr || cursor.index > index) {
        cursor.record = segments_.at(index);
        cursor.index = index;
    }
    while (cursor.index < index) {
        cursor.record = cursor.record->next;
        ++cursor.index;
    }
    return &job_.Edit(index, *cursor.record);
}

void Editor::WriteImportedRow(SegmentNode& n, int index, const std::string& line1,
                              const std::string& line2, int repeat) {
    grid_.SetCellText(index, COL_TEXT, line1);
    grid_.SetCellText(index, COL_TEXT2, line2);
    model::set_repeat(n, repeat);
    TakeImportedText(n, line1, line2);
}

void Editor::TakeImportedText(SegmentNode& n, std::string_view line1,
                              std::string_view line2) const {
    // The plan never gives more than a record holds.
    model::set_text(n, model::join_lines(line1, line2));
    if (!line2.empty()) {
        // Two lines need a size that has room for both.
        n.auto_font = 0;
        n.font_size = model::kMaxDoubleLineFontSize;
    }
    FitImported(n);
}

void Editor::FitImported(SegmentNode& n) const {
    n.char_scale = controls_.external_font ? model::kExternalFontScale : 0;
    Refit(n);
    layout::MeasureSegment(n, settings_);
}

importing::GridShape Editor::ImportGridShape() const {
    importing::GridShape g;
    for (int row = 0; row < job_.size(); ++row) {
        g.row_bytes.push_back(job_.RowBytes(row));
        g.row_enabled.push_back(grid_.GetCheck(row) ? 1 : 0);
    }
    // A row the import adds is ticked, as every new row is.
    g.new_row_enabled = true;
    g.max_rows = model::kMaxRows;
    // The plan asks row by row; the records are looked up once.
    auto records = std::make_shared<std::vector<const SegmentNode*>>();
    for (const SegmentNode* n = segments_.head(); n != nullptr; n = n->next) {
        records->push_back(n);
    }
    g.too_wide = [this, records](int row, std::string_view line1, std::string_view line2) {
        SegmentNode n;
        if (row >= 1 && row <= static_cast<int>(records->size())) {
            n = model::SegmentList::unlinked_copy(*(*records)[static_cast<std::size_t>(row - 1)]);
        } else {
            model::init_segment_defaults(n, settings_);
        }
        TakeImportedText(n, line1, line2);
        return layout::SegmentOverflows(n, settings_);
    };
    return g;
}

int Editor::WriteImportRows(const importing::ImportPlan& plan, int fallback_row) {
    ImportCursor cursor;
    int written = 0;
    SegmentNode* last = nullptr;
    int last_index = -1;
    SegmentGrid::Batch batch(grid_);
    for (const importing::PlannedRow& row : plan.rows) {
        bool refused = row.marker_count > 0;
        for (int k = 0; k < row.marker_count; ++k) {
            const importing::PlannedMarker& m =
                plan.markers[static_cast<std::size_t>(row.first_marker + k)];
            refused = refused && (m.status == importing::MarkerStatus::Overlong ||
                                  m.status == importing::MarkerStatus::Unprintable);
            if (m.status != importing::MarkerStatus::Written) {
                continue;
            }
            SegmentNode* n = ImportTarget(m.grid_row, cursor);
            if (n == nullptr) {
                return written;
            }
            const int index = m.grid_row - 1;
            WriteImportedRow(*n, index, m.line1, m.line2, m.repeat);
            ++written;
            last = n;
            last_index = index;
        }
        // After a row left out as too long (or unprintable), the record written last is fitted
        // again, or, before any, the row that was current.
        if (refused) {
            if (last != nullptr) {
                FitImported(job_.Edit(last_index, *last));
            } else if (fallback_row >= 0 && fallback_row < job_.size()) {
                FitImported(job_.Edit(fallback_row));
            }
        }
    }
    return written;
}

void Editor::ReportImport(const importing::ImportPlan& plan) {
    if (overlong_count_ > 0) {
        ShowMessage(
            text::Format("共有%d段超长！每段最大长度%d！", overlong_count_, model::kMaxTextBytes),
            "提示");
    }
    if (plan.unprintable > 0) {
        ShowMessage(text::Format("共有%d段含有无法打印的字符（GBK字符集中没有），未导入！",
                                 plan.unprintable),
                    "提示");
    }
    if (plan.past_last_row > 0) {
        ShowMessage(text::Format("已经到最大行数！另有%d段未导入。", plan.past_last_row), "提示");
    }
    // Rows the import never read are told, so that a cut list is not taken for the whole one.
    if (plan.end == importing::ReadEnd::LastRow && plan.past_last_row == 0) {
        ShowMessage(text::Format("已经到最大行数！表格第%d行起未导入。", plan.end_row), "提示");
    }
    if (plan.end == importing::ReadEnd::RowsCut) {
        ShowMessage(text::Format("表格第%d行以下还有内容，未读入。", plan.end_row), "提示");
    }
}

void Editor::OnExcelImport() {
    last_outcome_ = Outcome::Done;
    if (RefuseWhilePrinting()) {
        return;
    }
    FileChooser chooser;
    chooser.filter = text::gbk(
        "表格文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|"
        "QElectroTech项目(*.qet)|*.qet|EPLAN标签(*.xml)|*.xml|所有文件(*.*)|*.*|");
    chooser.default_extension = "xls";
    chooser.must_exist = true;
    const auto chosen = prompts_.ChooseOpenFile(chooser);
    if (!chosen) {
        last_outcome_ = Outcome::Cancelled;
        return;
    }
    ImportSpreadsheet(*chosen);
}

void Editor::SetImportOptions(const importing::ImportOptions& options) {
    import_options_ = options;
    import_options_file_.clear();
    import_options_kind_.reset();
}

void Editor::ImportSpreadsheet(const std::string& path) {
    // The import shows its progress in the status window, which a print in parts still needs.
    if (RefuseWhilePrinting()) {
        return;
    }
    // An open cell editor ends first, as a change of its own: its text cannot land on an imported
    // row, and the plan sees the grid it is written into.
    view_.CommitCellEditor();
    const Step step(*this, "Excel导入");
    last_outcome_ = Outcome::Done;
    overlong_count_ = 0;
    auto refuse = [this](const std::string& gbk_message) {
        status_.HideStatus();
        last_outcome_ = Outcome::FileError;
        prompts_.ShowMessage(gbk_message, text::gbk("提示"), MessageIcon::Exclamation);
    };

    files::WholeFile file =
        files::read_whole_file(path, static_cast<std::size_t>(files::kMaxSheetFileBytes));
    switch (file.failure) {
        case files::WholeFile::Failure::None:
            break;
        case files::WholeFile::Failure::Open:
            return refuse(
                files::sheet_error_message(files::SheetError::OpenFailed, path, file.reason));
        case files::WholeFile::Failure::Read:
            return refuse(
                files::sheet_error_message(files::SheetError::ReadFailed, path, file.reason));
        case files::WholeFile::Failure::TooLarge:
            return refuse(
                files::sheet_error_message(files::SheetError::TooLarge, path,
                                           std::to_string(files::kMaxSheetFileBytes >> 20)));
    }

    // The sheet and a text file's delimiter and encoding belong to the file they were chosen for.
    importing::ImportOptions options = import_options_;
    if (!import_options_file_.empty() && import_options_file_ != path) {
        options.read = files::ReadOptions{};
    }
    importing::ImportSession session(path, std::move(file.bytes), options, ImportGridShape());
    if (!session.sheet().ok()) {
        return refuse(session.sheet().message);
    }
    const files::SheetKind kind = session.sheet().kind;
    if (import_options_kind_ && !importing::same_defaults(*import_options_kind_, kind)) {
        importing::ImportOptions defaults = importing::kind_defaults(kind);
        defaults.read = session.options().read;
        session.SetOptions(defaults);
    }
    if (!prompts_.ConfigureImport(session)) {
        last_outcome_ = Outcome::Cancelled;
        return;
    }
    if (!session.plan()) {
        return refuse(session.error());
    }
    import_options_ = session.options();
    import_options_file_ = path;
    if (import_options_kind_) {
        import_options_kind_ = kind;
    }
    last_import_plan_ = session.plan();
    const importing::ImportPlan& plan = *last_import_plan_;
    overlong_count_ = plan.overlong;
    if (plan.written == 0) {
        status_.HideStatus();
        last_outcome_ = Outcome::FileError;
        // What was left out first: the reason the file gave nothing.
        ReportImport(plan);
        prompts_.ShowMessage(
            files::gbk_for_message("文件“" + path + "”中没有可导入的行，未做任何改动。"),
            text::gbk("提示"), MessageIcon::Exclamation);
        return;
    }

    status_.ShowContinueCancel(false);
    status_.SetStatusText("");
    status_.ShowStatus();
    status_.SetStatusText(text::gbk("正在导入数据，请稍候..."));
    int before = current_row_;
    if (plan.mode == importing::ImportMode::Replace) {
        ClearRows();
        current_row_ = -1;
        before = -1;
    }
    WriteImportRows(plan, before);
    if (grid_.GetItemCount() == 0) {
        NewDefaultRow(0);  // the grid never goes without a row
    }
    // An appended list is shown from its first row; otherwise the grid's first row is current.
    MakeRowCurrent(plan.mode == importing::ImportMode::Append ? plan.first_grid_row - 1 : 0);
    status_.HideStatus();
    ReportImport(plan);
}

void Editor::PasteValue(const std::string& utf8) {
    const int row = current_row_;
    if (row < 0) {
        return;
    }
    // Into the cell the user works in: 字段内容, 下行内容 or 重复.
    const int column = CellToEdit().second;
    text::EncodeResult gbk = text::utf8_to_gbk(importing::sanitize_cell_text(utf8));
    if (!gbk.ok) {
        OnCellTextRefused(row, column);
        return;
    }
    const std::string old = grid_.GetItemText(row, column);
    CommitCell(row, column, gbk.bytes, false);
    // A refused commit leaves the record as it was; the cell must not show what it refused (a
    // refused repeat is written back by the commit itself).
    if (column != COL_REPEAT && current_segment_ != nullptr) {
        const std::string stored =
            model::join_lines(grid_.GetItemText(row, COL_TEXT), grid_.GetItemText(row, COL_TEXT2));
        if (text::field_text(current_segment_->text) != stored) {
            grid_.SetCellText(row, column, old);
        }
    }
}

void Editor::PasteText(std::string_view utf8) {
    const Step step(*this, "粘贴");
    last_outcome_ = Outcome::Done;
    if (!importing::is_cell_range(utf8)) {
        PasteValue(importing::single_value(utf8));
        return;
    }
    view_.CommitCellEditor();
    overlong_count_ = 0;
    const int first = current_row_ < 0 ? 1 : current_row_ + 1;
    std::vector<files::SheetRow> rows = importing::parse_clipboard_rows(utf8);
    // The range's first column goes into the column the user works in and the next ones to its
    // right; the cells left of it keep what the row holds, and what has no column is left out.
    const int shift = CellToEdit().second - COL_TEXT;
    int left_out = 0;
    if (shift > 0) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            files::SheetRow shifted{};
            const int grid_row = first - 1 + static_cast<int>(i);
            for (int c = 0; c < importing::kPasteColumns; ++c) {
                files::SheetCell cell;
                if (c < shift) {
                    const std::string& kept = grid_.GetItemText(grid_row, COL_TEXT + c);
                    if (!kept.empty()) {
                        cell.type = files::CellType::String;
                        cell.text = text::gbk_to_utf8(kept);
                    }
                } else {
                    cell = files::cell_at(rows[i], c - shift);
                }
                importing::set_cell(shifted, c, std::move(cell));
            }
            for (int c = importing::kPasteColumns - shift; c < importing::kPasteColumns; ++c) {
                if (files::cell_at(rows[i], c).type != files::CellType::Empty) {
                    ++left_out;
                }
            }
            rows[i] = std::move(shifted);
        }
    }
    const importing::ImportPlan plan = importing::plan_paste(rows, first, ImportGridShape());
    overlong_count_ = plan.overlong;
    WriteImportRows(plan, current_row_);
    MakeRowCurrent(first - 1);
    ReportImport(plan);
    if (left_out > 0) {
        ShowMessage(
            text::Format("粘贴的内容中有%d个单元格在重复列右边，没有对应的列，未粘贴。", left_out),
            "提示");
    }
}

}  // namespace qvprt::editor
