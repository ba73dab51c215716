// 32783 "Excel导入" and paste from a spreadsheet: rows of cells written into the grid and its
// records. The file is read and its rows chosen before the first row changes.
#include <string>

#include "editor/Editor.h"
#include "editor/format.h"
#include "editor/import_rows.h"
#include "files/file_messages.h"
#include "files/sheet_reader.h"
#include "layout/measure.h"
#include "printing/job_stream.h"
#include "text/bytes.h"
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
    return cursor.record;
}

void Editor::write_import_row(SegmentNode& n, int index, const std::string& line1,
                              const std::string& line2, int repeat) {
    grid_.SetCellText(index, COL_TEXT, line1);
    grid_.SetCellText(index, COL_TEXT2, line2);
    grid_.SetCellText(index, COL_REPEAT, std::to_string(repeat));
    model::set_repeat(n, repeat);
    // The plan never gives more than a record holds.
    model::set_text(n, model::join_lines(line1, line2));
    if (!line2.empty()) {
        // Two lines need a size that has room for both.
        n.auto_font = 0;
        n.font_size = model::kMaxDoubleLineFontSize;
        grid_.SetCellText(index, COL_FONTSIZE, std::to_string(model::kMaxDoubleLineFontSize));
    }

    // Fitted as a typed row would be, in both paths.
    n.char_scale = controls_.external_font ? model::kExternalFontScale : 0;
    grid_.SetCellText(index, COL_SCALE, ScaleText(n.char_scale));
    Refit(n);
    layout::MeasureSegment(n, settings_);
}

int Editor::WriteImportRows(const ImportPlan& plan, bool& size_reached) {
    size_reached = false;
    int job_bytes = segments_.empty() ? static_cast<int>(model::kStreamMinBytes)
                                      : printing::encoded_job_size(segments_.head());
    ImportCursor cursor;
    int written = 0;
    SegmentGrid::Batch batch(grid_);
    for (const ImportRow& r : plan.rows) {
        const int rows_before = grid_.GetItemCount();
        SegmentNode* n = ImportTarget(r.row, cursor);
        if (n == nullptr) {
            break;
        }
        const int index = r.row - 1;
        const bool existed = index < rows_before;
        // What the row held, to put back when it brings the job over the printer's limit.
        const SegmentNode old = *n;
        std::array<std::string, kGridColumns> old_cells;
        if (existed) {
            for (int col = COL_CURRENT; col < kGridColumns; ++col) {
                old_cells[col] = grid_.GetItemText(index, col);
            }
        }
        const int old_bytes = printing::encoded_record_size(*n);
        write_import_row(*n, index, r.line1, r.line2, r.repeat);
        job_bytes += printing::encoded_record_size(*n) - old_bytes;
        if (printing::job_full_for_editing(job_bytes)) {
            size_reached = true;
            if (existed) {
                model::SegmentList::assign_fields(*n, old);
                for (int col = COL_CURRENT; col < kGridColumns; ++col) {
                    grid_.SetCellText(index, col, old_cells[col]);
                }
            }
            while (grid_.GetItemCount() > rows_before) {
                EraseRow(grid_.GetItemCount() - 1);
            }
            break;
        }
        ++written;
    }
    return written;
}

void Editor::ReportImport(const ImportPlan& plan, int written, bool size_reached) {
    if (size_reached) {
        ShowMessage(Format("已经超出最大打印量！已导入%d段，其余未导入。", written), "提示");
    }
    if (overlong_count_ > 0) {
        ShowMessage(Format("共有%d段超长！每段最大长度%d！", overlong_count_, model::kMaxTextBytes),
                    "提示");
    }
    if (plan.refused > 0) {
        ShowMessage(Format("共有%d段含有无法打印的字符（GBK字符集中没有），未导入！", plan.refused),
                    "提示");
    }
    if (plan.past_last_row > 0) {
        ShowMessage(Format("已经到最大行数！另有%d段未导入。", plan.past_last_row), "提示");
    }
}

void Editor::OnExcelImport() {
    last_outcome_ = Outcome::Done;
    FileChooser chooser;
    chooser.filter =
        text::gbk("表格文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|所有文件(*.*)|*.*|");
    chooser.default_extension = "xls";
    chooser.must_exist = true;
    const auto chosen = prompts_.ChooseOpenFile(chooser);
    if (!chosen) {
        last_outcome_ = Outcome::Cancelled;
        return;
    }
    ImportSpreadsheet(*chosen);
}

void Editor::ImportSpreadsheet(const std::string& path) {
    const Step step(*this, "Excel导入");
    last_outcome_ = Outcome::Done;
    overlong_count_ = 0;
    view_.ShowContinueCancel(false);
    view_.SetStatusText("");
    view_.ShowStatus();
    view_.SetStatusText(text::gbk("正在导入数据，请稍候..."));

    const files::SheetResult sheet = files::read_sheet(path);
    if (!sheet.ok()) {
        view_.HideStatus();
        last_outcome_ = Outcome::FileError;
        prompts_.ShowMessage(sheet.message, text::gbk("提示"), MessageIcon::Exclamation);
        return;
    }
    const bool csv = sheet.kind == files::SheetKind::Csv;
    const ImportPlan plan =
        plan_import(sheet.sheet.rows, csv ? ImportPath::Csv : ImportPath::Workbook);
    overlong_count_ = plan.overlong;
    if (plan.rows.empty()) {
        view_.HideStatus();
        last_outcome_ = Outcome::FileError;
        prompts_.ShowMessage(
            files::gbk_for_message("文件“" + path + "”中没有可导入的行，未做任何改动。"),
            text::gbk("提示"), MessageIcon::Exclamation);
        ReportImport(plan, 0, false);
        return;
    }

    // An open cell editor ends first, so that its text cannot land on an imported row.
    view_.CommitCellEditor();
    if (csv) {
        ClearRows();
        current_row_ = -1;
    }
    bool size_reached = false;
    const int written = WriteImportRows(plan, size_reached);
    if (grid_.GetItemCount() == 0) {
        NewDefaultRow(0);  // the first row alone reached the limit
    }
    MakeRowCurrent(0);
    view_.HideStatus();
    if (size_reached) {
        last_outcome_ = Outcome::Refused;
    }
    ReportImport(plan, written, size_reached);
}

void Editor::PasteValue(const std::string& utf8) {
    const int row = current_row_;
    if (row < 0) {
        return;
    }
    // Into the cell the user works in: 字段内容, 下行内容 or 重复.
    const int column = CellToEdit().second;
    text::EncodeResult gbk = text::utf8_to_gbk(sanitize_cell_text(utf8));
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
    if (!is_cell_range(utf8)) {
        PasteValue(single_value(utf8));
        return;
    }
    view_.CommitCellEditor();
    overlong_count_ = 0;
    const int first = current_row_ < 0 ? 1 : current_row_ + 1;
    std::vector<files::SheetRow> rows = parse_clipboard_rows(utf8);
    // The range's first column goes into the column the user works in and the next ones to its
    // right; the cells left of it keep what the row holds, and what has no column is left out.
    const int shift = CellToEdit().second - COL_TEXT;
    int left_out = 0;
    if (shift > 0) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            files::SheetRow shifted{};
            const int grid_row = first - 1 + static_cast<int>(i);
            for (int c = 0; c < shift; ++c) {
                const std::string& kept = grid_.GetItemText(grid_row, COL_TEXT + c);
                if (!kept.empty()) {
                    shifted[c].type = files::CellType::String;
                    shifted[c].text = text::gbk_to_utf8(kept);
                }
            }
            for (int c = 0; c < files::kSheetColumns; ++c) {
                const files::SheetCell& cell = rows[i][static_cast<std::size_t>(c)];
                if (c + shift < files::kSheetColumns) {
                    shifted[static_cast<std::size_t>(c + shift)] = cell;
                } else if (cell.type != files::CellType::Empty) {
                    ++left_out;
                }
            }
            rows[i] = std::move(shifted);
        }
    }
    const ImportPlan plan = plan_import(rows, ImportPath::Workbook, first, model::kMaxRows);
    overlong_count_ = plan.overlong;
    bool size_reached = false;
    const int written = WriteImportRows(plan, size_reached);
    MakeRowCurrent(first - 1);
    if (size_reached) {
        last_outcome_ = Outcome::Refused;
    }
    ReportImport(plan, written, size_reached);
    if (left_out > 0) {
        ShowMessage(
            Format("粘贴的内容中有%d个单元格在重复列右边，没有对应的列，未粘贴。", left_out),
            "提示");
    }
}

}  // namespace qvprt::editor
