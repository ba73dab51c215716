/*
 * Presents editor::SegmentGrid to Qt views as a flat table of kGridColumns columns. Each data call
 * reads the grid directly and converts cell text from GBK for display; column COL_CHECK shows only
 * a check state. The SegmentGridListener callbacks are forwarded as the matching begin/end row
 * calls, dataChanged and headerDataChanged. The grid must therefore call each Begin before it
 * changes its rows and the matching End after. A change of the current row leaves as the
 * currentRowSet signal.
 */
#include "ui/grid/GridModel.h"

#include "ui/qt_text.h"

namespace qvprt::ui {

using editor::COL_CHECK;
using editor::kGridColumns;

namespace {
const char* const kTitles[kGridColumns] = {"",     "",     "段号", "字段内容", "下行内容",
                                           "重复", "字号", "修饰", "方向",     "缩放"};
}

GridModel::GridModel(const editor::SegmentGrid& grid,
                     std::function<bool(int row, bool checked)> check_handler, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), check_handler_(std::move(check_handler)) {}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : grid_.GetItemCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumns;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == COL_CHECK) {
                return {};
            }
            return FromGbk(grid_.GetItemText(index.row(), index.column()));
        case Qt::CheckStateRole:
            if (index.column() != COL_CHECK) {
                return {};
            }
            return grid_.GetCheck(index.row()) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // Every cell is centred, the check column included.
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the row's check box is set through the view; cell texts go through the grid's commit.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != Qt::CheckStateRole || index.column() != COL_CHECK) {
        return false;
    }
    // Without a handler the click is refused, and a partially checked value counts as unchecked.
    // The view reads the return value as whether the change took place.
    return check_handler_ && check_handler_(index.row(), value.toInt() == Qt::Checked);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kGridColumns) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(kTitles[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // No cell gets ItemIsEditable, so the view never opens Qt's own editor; only the check column
    // can be ticked by the user.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == COL_CHECK) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

void GridModel::BeginInsertRows(int first, int last) {
    beginInsertRows(QModelIndex(), first, last);
}

void GridModel::EndInsertRows() {
    endInsertRows();
}

void GridModel::BeginRemoveRows(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
}

void GridModel::EndRemoveRows() {
    endRemoveRows();
}

void GridModel::CellsChanged(int top, int left, int bottom, int right) {
    // Both corners are inclusive, as dataChanged expects.
    emit dataChanged(index(top, left), index(bottom, right));
}

void GridModel::CurrentRowChanged(int row, bool ensure_visible) {
    emit currentRowSet(row, ensure_visible);
}

void GridModel::HeaderCheckStateChanged(int column) {
    // Repaints just that header section, which is how GridHeader's check box picks up the new
    // state.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace qvprt::ui
