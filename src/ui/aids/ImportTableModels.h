#pragma once
// The import dialog's two tables: the sheet as read and the markers the import will make. They show
// what the session read and planned and decide nothing.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <vector>

#include "files/sheet_reader.h"
#include "import/import_plan.h"

namespace qvprt::ui {

// What the import leaves out, in the tables and in the dialog's error line alike.
inline const QColor kRefusedText(190, 30, 30);

// The sheet as read, with its own row numbers and column letters: the rows above the first row
// read are grey, and the row where reading ends is marked.
class ImportSheetModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps `sheet` (null: none), not a copy: it must stay until the next Show.
    void Show(const files::Sheet* sheet, int first_row, int end_row);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const files::Sheet* sheet_ = nullptr;
    int columns_ = 0;
    int first_row_ = 1;
    int end_row_ = 0;
};

// The markers the import will make, one line each, a line for each skipped row and one for where
// reading ends.
class ImportResultModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    enum Column { SheetRow, GridRow, Line1, Line2, Repeat, Result, kColumns };

    // Keeps `plan` (null: none), not a copy: it must stay until the next Show.
    void Show(const importing::ImportPlan* plan);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Line {
        enum Kind { Marker, Skipped, End, Note } kind;
        int index;  // into the plan's markers, or its rows
    };

    QVariant MarkerData(const importing::PlannedMarker& m, int column, int role) const;

    const importing::ImportPlan* plan_ = nullptr;
    std::vector<Line> lines_;
    QString end_text_;
};

}  // namespace qvprt::ui
