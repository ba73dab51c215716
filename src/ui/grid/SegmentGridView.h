#pragma once
// The segment grid in the main window, where the user types and ticks the markers' rows.
// A table view over GridModel with check boxes in column 0, the "★" column and
// the in-place editor on the text and repeat cells. It tells its parent window what the user did
// and lets the parent decide.

#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <optional>
#include <utility>

#include "ui/grid/CellEditor.h"
#include "ui/grid/GridHeader.h"
#include "ui/grid/GridModel.h"

namespace qvprt::ui {

// The grid's messages to its parent window, sent synchronously.
class GridParent {
  public:
    virtual ~GridParent() = default;
    // The user put the grid's current cell here: a click (row -1 when it hit no row), an arrow
    // key, an opened editor. Sent before GridRowClicked.
    virtual void GridCursorMoved(int row, int column) = 0;
    virtual void GridRowClicked(int row, int column) = 0;  // UWM_ROW_CLICKED
    virtual int GridCanEditCell(int row, int column) = 0;  // UWM_CAN_EDIT_CELL
    // UWM_CELL_CHANGED: the editor ended with `gbk`, by Enter, Tab, Shift+Tab or otherwise.
    virtual void GridCellCommitted(int row, int column, const std::string& gbk, EditEnd how) = 0;
    // Keys on the grid while no editor is open: the cell F2 or Enter opens (-1 row: none);
    // Delete empties the current text cell; Insert adds a row; Ctrl+C the rows to copy.
    virtual std::pair<int, int> GridCellToEdit() = 0;
    // Tab and Shift+Tab without an editor: the cell to move to (-1 row: stay).
    virtual std::pair<int, int> GridTabCell(bool backwards) = 0;
    virtual void GridClearCell() = 0;
    virtual void GridAddRow() = 0;
    virtual QString GridCopyText() = 0;
    virtual void GridHeaderClicked(int column) = 0;  // column click
    // A committed text held a character without a GBK code; the cell was left as it was.
    virtual void GridTextRefused(int row, int column) = 0;
    // Ctrl+V or the menu's 粘贴 with no cell editor open: the clipboard's text.
    virtual void GridPaste(const QString& text) = 0;
    // The items the window puts at the top of the grid's context menu.
    virtual void GridMenuItems(QMenu& menu) = 0;
};

class SegmentGridView : public QTableView {
    Q_OBJECT
  public:
    explicit SegmentGridView(QWidget* parent = nullptr);
    ~SegmentGridView() override;

    // Attaches the model and the header painter; once.
    void SetGrid(GridModel* model, GridParent* parent);
    GridModel* gridModel() const { return model_; }
    const editor::SegmentGrid& segments() const { return model_->grid(); }

    CellEditor* OpenCellEditor(int row, int column);
    // Row under a point in viewport coordinates, or -1; the column goes to *column (0 on a miss).
    int CellFromPoint(const QPoint& point, int* column = nullptr) const;
    void SelectRow(int row, bool ensure_visible);
    void SetGridColors(const QColor& background, const QColor& text);
    int GetHeaderCheckState(int column) const;
    int GetCurrentColumn() const;
    virtual void SetColumnWidthPadded(int column, int width);

    // The parent and the model are going: an open editor ends without a report.
    void Detach();

    // Ends an open editor as a focus loss would: its text is committed.
    void CommitEditor();
    CellEditor* openEditor() const { return editor_.data(); }

    // From the editor when it ends: no text when it was cancelled.
    void EditEnded(CellEditor* editor, int row, int column, const std::optional<QString>& text,
                   EditEnd how);
    // Opens the editor on the cell with the caret after its text, nothing selected.
    CellEditor* ContinueCellEditor(int row, int column);
    // Ctrl+Tab (Ctrl+Shift+Tab: `backwards`): the keyboard focus goes to the window's next (or
    // previous) control; Tab itself moves between the cells.
    void LeaveGrid(bool backwards);
    // The grid's current cell, outlined: row -1 when there is none.
    QRect CurrentCellRect() const;
    static constexpr int kCurrentCellPen = 2;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

  private:
    // The editor on the current cell, as a click on it would open it; nothing when it may not.
    CellEditor* OpenCurrentCell();
    void MoveCursor(int row, int column);
    void Paste();
    void TakeFocusForScroll();
    void EnsureRowVisible(int row, bool fully);
    void ShowFocus(bool focused);
    void AlignTopRow();

    GridModel* model_ = nullptr;
    GridParent* parent_ = nullptr;
    GridHeader* header_ = nullptr;
    bool header_hooked_ = false;
    QPointer<CellEditor> editor_;
};

}  // namespace qvprt::ui
