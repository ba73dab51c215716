/*
 * Two read-only table models feed the import dialog. ImportSheetModel shows a files::Sheet with
 * 1-based row numbers and column letters, greys the rows above the first row read and tints the
 * end row. ImportResultModel turns an ImportPlan into a flat list of lines (markers, skipped rows,
 * an end line, notes) when Show is called, and data() answers from that list and the plan. Both
 * keep pointers, not copies, so Show must be called again whenever the sheet or plan changes or
 * goes away; each Show resets the model so the views reload.
 */
#include "ui/aids/ImportTableModels.h"

#include <QBrush>

#include "import/import_view.h"
#include "ui/qt_text.h"

namespace qvprt::ui {

using importing::MarkerStatus;
using importing::RowStatus;

namespace {

// Grey is used for rows above the first row read and for result lines other than markers and the
// end line.
const QColor kGreyText(150, 150, 150);
const QColor kEndRow(252, 228, 214);

}  // namespace

// The change is wrapped in a model reset so views drop their cached rows and columns; a null sheet
// makes both counts 0.
void ImportSheetModel::Show(const files::Sheet* sheet, int first_row, int end_row) {
    beginResetModel();
    sheet_ = sheet;
    columns_ = sheet == nullptr ? 0 : importing::sheet_columns(*sheet);
    first_row_ = first_row;
    end_row_ = end_row;
    endResetModel();
}

int ImportSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || sheet_ == nullptr ? 0 : static_cast<int>(sheet_->rows.size());
}

int ImportSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ImportSheetModel::data(const QModelIndex& index, int role) const {
    if (sheet_ == nullptr || !index.isValid()) {
        return {};
    }
    // Rows are numbered from 1, as in the vertical header: table row 0 is sheet row 1. So with
    // first_row_ 3, table rows 0 and 1 are grey, and the default end_row_ of 0 marks no row.
    const int row = index.row() + 1;
    if (role == Qt::DisplayRole) {
        const files::SheetRow& cells = sheet_->rows[static_cast<std::size_t>(index.row())];
        // One line in the table: a cell's line breaks would make rows of uneven height.
        QString s = QString::fromStdString(
            importing::cell_shown_text(files::cell_at(cells, index.column())));
        // Each break is replaced by the arrow U+21B5, so the break stays visible.
        s.replace(QLatin1Char('\n'), QChar(0x21B5));
        return s;
    }
    if (role == Qt::ForegroundRole && row < first_row_) {
        return QBrush(kGreyText);
    }
    if (role == Qt::BackgroundRole && row == end_row_) {
        return QBrush(kEndRow);
    }
    return {};
}

QVariant ImportSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Columns take letters from column_letters, starting at section 0; rows take the 1-based
    // number that data() uses.
    return orientation == Qt::Horizontal
               ? QString::fromStdString(importing::column_letters(section))
               : QVariant(section + 1);
}

void ImportResultModel::Show(const importing::ImportPlan* plan) {
    beginResetModel();
    plan_ = plan;
    lines_.clear();
    end_text_.clear();
    if (plan != nullptr) {
        // Room is reserved for every marker, for every row as a possible skipped line and for the
        // end line; notes may grow the vector beyond that.
        lines_.reserve(plan->markers.size() + plan->rows.size() + 1);
        // Lines follow the plan's row order: a skipped row's line, then that row's markers. For
        // example, row 0 with markers 0 and 1, skipped row 1, and row 2 with marker 2 give Marker
        // 0, Marker 1, Skipped 1, Marker 2, then the end line if its text is not empty, then one
        // line per note.
        for (std::size_t r = 0; r < plan->rows.size(); ++r) {
            const importing::PlannedRow& row = plan->rows[r];
            if (row.status == RowStatus::Skipped) {
                lines_.push_back({Line::Skipped, static_cast<int>(r)});
            }
            for (int m = 0; m < row.marker_count; ++m) {
                lines_.push_back({Line::Marker, row.first_marker + m});
            }
        }
        end_text_ = FromGbk(importing::read_end_text(*plan));
        if (!end_text_.isEmpty()) {
            lines_.push_back({Line::End, 0});
        }
        for (std::size_t n = 0; n < plan->notes.size(); ++n) {
            lines_.push_back({Line::Note, static_cast<int>(n)});
        }
    }
    endResetModel();
}

int ImportResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ImportResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ImportResultModel::data(const QModelIndex& index, int role) const {
    if (plan_ == nullptr || !index.isValid()) {
        return {};
    }
    // Marker lines pass every role to MarkerData. Other kinds are grey, except the end line in
    // kRefusedText, and show text only in the Result column, plus the sheet row for a skipped row.
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    if (line.kind == Line::Marker) {
        return MarkerData(plan_->markers[static_cast<std::size_t>(line.index)], index.column(),
                          role);
    }
    if (role == Qt::ForegroundRole) {
        return QBrush(line.kind == Line::End ? kRefusedText : kGreyText);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (line.kind == Line::Note) {
        return index.column() == Result
                   ? FromGbk(plan_->notes[static_cast<std::size_t>(line.index)])
                   : QVariant();
    }
    if (line.kind == Line::Skipped) {
        const int row = plan_->rows[static_cast<std::size_t>(line.index)].sheet_row;
        if (index.column() == SheetRow) {
            return row;
        }
        return index.column() == Result ? FromGbk(importing::skipped_row_text()) : QVariant();
    }
    return index.column() == Result ? end_text_ : QVariant();
}

QVariant ImportResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    static const char* const kTitles[kColumns] = {"表格行",   "写入行", "字段内容",
                                                  "下行内容", "重复",   "结果"};
    return QString::fromUtf8(kTitles[section]);
}

QVariant ImportResultModel::MarkerData(const importing::PlannedMarker& m, int column,
                                       int role) const {
    if (role == Qt::ForegroundRole) {
        return importing::marker_needs_attention(m) ? QVariant(QBrush(kRefusedText)) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case SheetRow:
            // Sorted or merged markers no longer follow their rows: each names its own.
            return m.marker == 0 || plan_->ordered ? QVariant(m.sheet_row) : QVariant();
        case GridRow:
            // A grid_row of 0 or less leaves the cell blank.
            return m.grid_row > 0 ? QVariant(m.grid_row) : QVariant();
        case Line1:
            return QString::fromStdString(m.shown1);
        case Line2:
            return QString::fromStdString(m.shown2);
        case Repeat:
            return m.repeat;
        case Result:
            return FromGbk(importing::marker_result_text(m));
        default:
            return {};
    }
}

}  // namespace qvprt::ui
