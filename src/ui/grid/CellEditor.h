#pragma once
// The cell editor: the box the user types a cell's text or repeat into, over the grid's cell.
// Laid over one grid cell while the user types into it. It ends on Enter, Escape or the
// loss of the keyboard focus, reports to the grid once and then deletes itself.

#include <QLineEdit>
#include <string>

namespace qvprt::ui {

class SegmentGridView;

// What ended a cell editor.
enum class EditEnd { Other, Enter, Tab, BackTab };

class CellEditor : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kControlId = 1036;

    CellEditor(int row, int column, const QString& initial_text, SegmentGridView* grid);

    void SetDigitsOnly(bool on) { digits_only_ = on; }
    bool digitsOnly() const { return digits_only_; }
    int row() const { return row_; }
    int column() const { return column_; }

    // Reports the result to the grid (once) and goes away.
    void EndEdit();

    // The bytes the row's text would take with this cell as typed (both lines and the break), and
    // what the editor shows of it in its right corner; only on the two text cells.
    bool showsCount() const { return counted_; }
    int joinedBytes() const;
    QString countText() const;
    // The row's text is at its limit or past it: the count is drawn in red.
    bool full() const;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString Filter(const QString& typed) const;
    void Widen();
    int CountWidth() const;

    int row_;
    int column_;
    QString initial_text_;
    bool digits_only_ = false;
    bool counted_ = false;
    // The other line of the row, as the grid holds it (GBK).
    std::string other_line_;
    bool cancelled_ = false;
    EditEnd end_ = EditEnd::Other;
    bool ended_ = false;
    SegmentGridView* grid_;
};

}  // namespace qvprt::ui
