#pragma once
// The segment grid as a Qt item model. It reads the editor's SegmentGrid on every request and
// turns the grid's notifications into the model's signals; it keeps no copy of the rows.

#include <QAbstractTableModel>
#include <functional>
#include <utility>

#include "editor/SegmentGrid.h"

namespace qvprt::ui {

class GridModel : public QAbstractTableModel, public editor::SegmentGridListener {
    Q_OBJECT
  public:
    // The model reads `grid`; whoever owns it registers the model as its listener. A check box the
    // user clicks goes to `check_handler`, which decides.
    GridModel(const editor::SegmentGrid& grid,
              std::function<bool(int row, bool checked)> check_handler, QObject* parent = nullptr);
    ~GridModel() override;

    const editor::SegmentGrid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // SegmentGridListener
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void EndRemoveRows() override;
    void CellsChanged(int top, int left, int bottom, int right) override;
    void CurrentRowChanged(int row, bool ensure_visible) override;
    void HeaderCheckStateChanged(int column) override;

  signals:
    void currentRowSet(int row, bool ensureVisible);

  private:
    const editor::SegmentGrid& grid_;
    std::function<bool(int, bool)> check_handler_;
};

}  // namespace qvprt::ui
