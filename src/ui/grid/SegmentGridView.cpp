/*
 * A QTableView over GridModel that replaces most of Qt's own editing and navigation with the
 * grid's spreadsheet-like behaviour. Mouse clicks, keys and Tab become calls on the GridParent,
 * which decides the current row, whether a cell may be edited and what a committed text does. The
 * grid's SegmentGrid holds the current row and column, which this view only draws as a double
 * outline. Editing goes through one CellEditor at a time, laid over its cell; the editor reports
 * back through EditEnded, which converts the text to GBK before handing it to the parent. SetGrid
 * must come before any of this, and Detach cuts the view off from its parent, editor and model.
 */
#include "ui/grid/SegmentGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "compat/qt_gui.h"
#include "ui/grid/CellEditor.h"
#include "ui/qt_text.h"

namespace qvprt::ui {

using namespace editor;

namespace {
// The current cell's outline.
const QColor kCurrentCellOutline(20, 20, 20);
}  // namespace

SegmentGridView::SegmentGridView(QWidget* parent) : QTableView(parent) {
    // Whole rows are selected, one at a time. Qt's edit triggers are off because cell editors are
    // opened only by OpenCellEditor.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    // One tab stop: Tab and Shift+Tab move between the cells as in a spreadsheet (event()),
    // Ctrl+Tab leaves the grid for the window's other controls.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    ShowFocus(false);
    // The scroll bars take the focus first, which ends an open editor with its text committed.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int) { TakeFocusForScroll(); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int) { TakeFocusForScroll(); });
}

SegmentGridView::~SegmentGridView() = default;

void SegmentGridView::SetGrid(GridModel* model, GridParent* parent) {
    model_ = model;
    parent_ = parent;
    // The header is created only once; a later SetGrid only changes the model.
    if (!header_hooked_) {
        header_ = new GridHeader(this);
        header_->SetGrid(this);
        setHorizontalHeader(header_);
        header_hooked_ = true;
    }
    setModel(model);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    // Header clicks, including those on the check box column, go to the parent as a section
    // number.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
        if (parent_ != nullptr) {
            parent_->GridHeaderClicked(section);
        }
    });
    connect(model, &GridModel::currentRowSet, this,
            [this](int row, bool ensure_visible) { SelectRow(row, ensure_visible); });
}

int SegmentGridView::CellFromPoint(const QPoint& point, int* column) const {
    if (column != nullptr) {
        *column = 0;
    }
    const int row = rowAt(point.y());
    if (row < 0 || model_ == nullptr) {
        return -1;
    }
    // Walk the columns from the row's left edge; a point on a boundary belongs to the left column.
    int left = columnViewportPosition(0);
    for (int c = 0; c < kGridColumns; ++c) {
        const int w = columnWidth(c);
        // For example, with columns 30 and 40 pixels wide starting at x 0, x = 30 falls in column
        // 0 and x = 31 in column 1.
        if (point.x() >= left && point.x() <= left + w) {
            if (column != nullptr) {
                *column = c;
            }
            return row;
        }
        left += w;
    }
    // Right of the last column: no cell, no row.
    return -1;
}

void SegmentGridView::EnsureRowVisible(int row, bool fully) {
    const int top = rowViewportPosition(row);
    const int h = rowHeight(row);
    const int page = viewport()->height();
    // Fully visible means the whole row lies inside the viewport; otherwise, any pixel of the row
    // showing is enough.
    const bool visible = fully ? (top >= 0 && top + h <= page) : (top + h > 0 && top < page);
    if (!visible) {
        // The target cell is taken from the column at the viewport's left edge, or from column 0
        // when columnAt(0) finds none, so the call aims at the row without picking a distant
        // column.
        scrollTo(model_->index(row, columnAt(0) < 0 ? 0 : columnAt(0)),
                 QAbstractItemView::EnsureVisible);
    }
}

void SegmentGridView::SelectRow(int row, bool ensure_visible) {
    if (model_ == nullptr || row < 0 || row >= model_->rowCount()) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // ClearAndSelect with Rows makes this the only selected row and puts the current index on its
    // column 0.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (ensure_visible) {
        EnsureRowVisible(row, true);
    }
}

void SegmentGridView::SetGridColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
    // The header gets the same colours, so its face matches the grid's background.
    header_->SetHeaderColors(background, text);
}

int SegmentGridView::GetHeaderCheckState(int column) const {
    return segments().GetHeaderCheckState(column);
}

int SegmentGridView::GetCurrentColumn() const {
    return segments().GetCurrentColumn();
}

void SegmentGridView::MoveCursor(int row, int column) {
    if (parent_ != nullptr) {
        parent_->GridCursorMoved(row, column);
    }
    // Repaints so the current-cell outline follows the new cell at once.
    viewport()->update();
}

void SegmentGridView::SetColumnWidthPadded(int column, int width) {
    setColumnWidth(column, width);
    setColumnWidth(column, width + 2 * GridHeader::kMargin);
}

CellEditor* SegmentGridView::OpenCellEditor(int row, int column) {
    if (model_ == nullptr || row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    EnsureRowVisible(row, false);
    // Columns narrower than 5 pixels count as hidden and get no editor.
    if (column < 0 || column >= header_->count() || columnWidth(column) < 5) {
        return nullptr;
    }
    // offset is the cell's distance from the row's left edge: the sum of the widths of the columns
    // before it.
    int offset = 0;
    for (int c = 0; c < column; ++c) {
        offset += columnWidth(c);
    }
    int left = columnViewportPosition(0);
    const int client_right = viewport()->width();
    // When the cell's left edge is outside the viewport, the bar moves by that distance, which
    // puts the edge at the viewport's left. For example, left + offset = -30 lowers the bar value
    // by 30.
    if (left + offset < 0 || left + offset > client_right) {
        const int scroll = left + offset;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + scroll);
        left = columnViewportPosition(0);
    }
    // For example, a 100-pixel column starting at x 80 gives an editor spanning x 84 to 180, and
    // the right end is clipped to the viewport width.
    const int x = left + offset + 4;
    const int right = std::min(x + columnWidth(column) - 3, client_right);
    const QRect rect(QPoint(x, rowViewportPosition(row)),
                     QPoint(right - 1, rowViewportPosition(row) + rowHeight(row) - 1));

    auto* edit = new CellEditor(row, column, FromGbk(segments().GetItemText(row, column)), this);
    edit->setGeometry(rect);
    // The grid's current cell moves to the edited cell before the editor takes the focus.
    MoveCursor(row, column);
    // Only the repeat column restricts typing to digits.
    edit->SetDigitsOnly(column == COL_REPEAT);
    editor_ = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    // All the text starts selected, so the first typed character replaces it; keyPressEvent relies
    // on this.
    edit->selectAll();
    return edit;
}

CellEditor* SegmentGridView::ContinueCellEditor(int row, int column) {
    CellEditor* edit = OpenCellEditor(row, column);
    if (edit != nullptr) {
        // Continuing an edit puts the cursor after the last character with nothing selected, so
        // typing appends.
        edit->deselect();
        edit->end(false);
    }
    return edit;
}

CellEditor* SegmentGridView::OpenCurrentCell() {
    if (parent_ == nullptr || model_ == nullptr) {
        return nullptr;
    }
    const auto [row, column] = parent_->GridCellToEdit();
    if (row < 0) {
        return nullptr;
    }
    // As a click on the cell: the row becomes current, then the editor may refuse the cell.
    MoveCursor(row, column);
    parent_->GridRowClicked(row, column);
    // parent_ is tested again after the callback, because Detach clears it.
    if (parent_ == nullptr || parent_->GridCanEditCell(row, column) == 0) {
        return nullptr;
    }
    return OpenCellEditor(row, column);
}

bool SegmentGridView::event(QEvent* e) {
    // Tab is caught in event() because QWidget::event uses Tab for focus changes before
    // keyPressEvent sees it.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Shift+Tab may arrive either as Key_Backtab or as Key_Tab with Shift, and both go
            // backwards.
            const bool back =
                k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier) != 0;
            if ((k->modifiers() & Qt::ControlModifier) != 0) {
                LeaveGrid(back);
            } else if (parent_ != nullptr && model_ != nullptr && openEditor() == nullptr) {
                // The parent picks the next cell; a negative row means there is none, and the key
                // is still swallowed.
                const auto [row, column] = parent_->GridTabCell(back);
                if (row >= 0) {
                    const int before = segments().GetCurrentRowOfGrid();
                    MoveCursor(row, column);
                    // GridRowClicked runs only when the row changes, so moving between cells of
                    // one row does not repeat the row's click handling.
                    if (row != before && parent_ != nullptr) {
                        parent_->GridRowClicked(row, column);
                    }
                    SelectRow(row, true);
                    scrollTo(model_->index(row, column));
                    viewport()->update();
                }
            }
            // Tab never reaches the base class, even while an editor is open.
            return true;
        }
    }
    return QTableView::event(e);
}

void SegmentGridView::LeaveGrid(bool backwards) {
    // QWidget's version is called directly, skipping the item view's own handling, to move to the
    // window's next or previous control.
    QWidget::focusNextPrevChild(!backwards);
}

QRect SegmentGridView::CurrentCellRect() const {
    if (model_ == nullptr) {
        return {};
    }
    const int row = segments().GetCurrentRowOfGrid();
    const int column = segments().GetCurrentColumn();
    // An out-of-range current cell gives an empty rect, and paintEvent then draws nothing.
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= model_->columnCount()) {
        return {};
    }
    return visualRect(model_->index(row, column));
}

void SegmentGridView::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    const QRect cell = CurrentCellRect();
    if (cell.isEmpty()) {
        return;
    }
    // Two dark lines inside the cell's edges, drawn over the row's colour, whatever it is (the
    // window's grey, the selection's blue or grey).
    QPainter painter(viewport());
    // The outer square lies on the cell's border pixels and the inner one lies one pixel inside
    // them.
    const QRect outer = cell.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(kCurrentCellOutline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer);
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

void SegmentGridView::Detach() {
    // parent_ is cleared first, so an EditEnded call that still arrives commits nothing.
    parent_ = nullptr;
    if (editor_ != nullptr) {
        delete editor_.data();
    }
    setModel(nullptr);
    model_ = nullptr;
}

void SegmentGridView::CommitEditor() {
    if (editor_ != nullptr) {
        editor_->EndEdit();
    }
}

void SegmentGridView::EditEnded(CellEditor* editor, int row, int column,
                                const std::optional<QString>& text, EditEnd how) {
    // A newer editor may already have replaced this one, so only a matching pointer is cleared.
    if (editor_ == editor) {
        editor_ = nullptr;
    }
    if (!text.has_value() || parent_ == nullptr || model_ == nullptr) {
        return;
    }
    const std::optional<std::string> gbk = ToGbk(*text);
    // Text that GBK cannot encode is refused as a whole, and the parent is told which cell it came
    // from.
    if (!gbk.has_value()) {
        parent_->GridTextRefused(row, column);
        return;
    }
    parent_->GridCellCommitted(row, column, *gbk, how);
}

void SegmentGridView::mousePressEvent(QMouseEvent* event) {
    // The base class handles the selection first; the grid's own cursor and editor follow.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || model_ == nullptr) {
        return;
    }
    int column = 0;
    const int row = CellFromPoint(event_position(*event).toPoint(), &column);
    // MoveCursor runs even when the click misses every cell, in which case it passes row -1 to the
    // parent.
    MoveCursor(row, column);
    if (row < 0) {
        return;
    }
    if (parent_ != nullptr) {
        parent_->GridRowClicked(row, column);
    }
    // Only the two text columns and the repeat column open an editor on a single click; other
    // columns just select the row.
    if (column != COL_TEXT && column != COL_TEXT2 && column != COL_REPEAT) {
        SelectRow(row, false);
        return;
    }
    if (parent_ == nullptr || parent_->GridCanEditCell(row, column) == 0) {
        return;
    }
    OpenCellEditor(row, column);
}

void SegmentGridView::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (parent_ != nullptr && !text.isEmpty()) {
        parent_->GridPaste(text);
    }
}

void SegmentGridView::keyPressEvent(QKeyEvent* event) {
    // While an editor is open, or before SetGrid, keys go to the base class unchanged.
    if (openEditor() != nullptr || parent_ == nullptr || model_ == nullptr) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(parent_->GridCopyText());
        event->accept();
        return;
    }
    const int key = event->key();
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    // F2, Return and Enter open the current cell, but only when Ctrl and Alt are not held.
    if (plain && (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        OpenCurrentCell();
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Delete) {
        parent_->GridClearCell();
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Insert) {
        parent_->GridAddRow();
        event->accept();
        return;
    }
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const int row = segments().GetCurrentRowOfGrid();
        // Left and Right step across columns but stay within COL_TEXT to COL_REPEAT; for example,
        // Left on COL_TEXT stays on COL_TEXT.
        const int column = std::clamp(GetCurrentColumn() + (key == Qt::Key_Left ? -1 : 1),
                                      static_cast<int>(COL_TEXT), static_cast<int>(COL_REPEAT));
        MoveCursor(row, column);
        if (row >= 0) {
            // setCurrentIndex also moves Qt's current index, so the view's own cursor follows the
            // grid's column.
            setCurrentIndex(model_->index(row, column));
        }
        event->accept();
        return;
    }
    // A printable character opens the editor on the current cell with that character in place of
    // the text, as in a spreadsheet.
    const QString typed = event->text();
    if (plain && !typed.isEmpty() && typed.front().isPrint()) {
        if (CellEditor* edit = OpenCurrentCell()) {
            // The same key event goes to the new editor, whose text is all selected, so the
            // character replaces the cell's text. If the cell is refused, the key is dropped.
            QApplication::sendEvent(edit, event);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void SegmentGridView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (parent_ != nullptr) {
        parent_->GridMenuItems(menu);
    }
    QAction* paste = menu.addAction(QStringLiteral("粘贴(&P)"));
    paste->setShortcut(QKeySequence::Paste);
    // Paste is enabled only when no editor is open and the clipboard holds text; the parent's
    // items come before it in the menu.
    paste->setEnabled(openEditor() == nullptr && !QGuiApplication::clipboard()->text().isEmpty());
    if (menu.exec(event->globalPos()) == paste) {
        Paste();
    }
    event->accept();
}

void SegmentGridView::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // Up and Down are acted on at release, once per press, because auto-repeated releases are
    // skipped.
    if (model_ == nullptr || event->isAutoRepeat() ||
        (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)) {
        return;
    }
    // The new row is one step from the grid's current row, kept within 0 to rowCount() - 1; at
    // either end the same row is clicked again.
    int row = segments().GetCurrentRowOfGrid();
    if (event->key() == Qt::Key_Up && row > 0) {
        --row;
    } else if (event->key() == Qt::Key_Down && row < model_->rowCount() - 1) {
        ++row;
    }
    const int column = GetCurrentColumn();
    MoveCursor(row, column);
    if (parent_ != nullptr) {
        parent_->GridRowClicked(row, column);
    }
    SelectRow(row, true);
}

QModelIndex SegmentGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as Page Up and Page Down go a page; they move the
    // list's selection only, not the grid's current row.
    if (model_ != nullptr && model_->rowCount() > 0 && (action == MoveHome || action == MoveEnd)) {
        // currentIndex() may be invalid, with column -1, so the column falls back to 0.
        const int column = std::max(currentIndex().column(), 0);
        return model_->index(action == MoveHome ? 0 : model_->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void SegmentGridView::ShowFocus(bool focused) {
    // The selected row is drawn in the highlight colour only while the grid has the keyboard
    // focus, so the user sees where the keys go.
    static const QColor kUnfocusedSelection(214, 217, 223);
    QPalette p = palette();
    const QPalette system = QApplication::palette();
    // Both the Active and the Inactive groups are set, so the colour does not change when the
    // window is activated or deactivated.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(
            group, QPalette::Highlight,
            focused ? system.color(QPalette::Active, QPalette::Highlight) : kUnfocusedSelection);
        p.setColor(group, QPalette::HighlightedText,
                   focused ? system.color(QPalette::Active, QPalette::HighlightedText)
                           : system.color(QPalette::Active, QPalette::Text));
    }
    setPalette(p);
}

void SegmentGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    ShowFocus(true);
}

void SegmentGridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    ShowFocus(false);
}

void SegmentGridView::AlignTopRow() {
    // At the end of its range the table view lines the last row up with the bottom edge, which
    // leaves the top row half under the header; keep the top row whole, as a list control does.
    QScrollBar* bar = verticalScrollBar();
    // Acts only in per-item mode, when the bar is at its end and its value is a valid row index.
    if (verticalScrollMode() != ScrollPerItem || bar->maximum() <= 0 ||
        bar->value() != bar->maximum() || bar->value() >= verticalHeader()->count()) {
        return;
    }
    const int offset = verticalHeader()->offset();
    const int top = verticalHeader()->sectionPosition(verticalHeader()->logicalIndex(bar->value()));
    // For example, a header offset of 312 with the top row starting at 300 sets the offset to 300
    // and scrolls the viewport's contents 12 pixels down.
    if (offset != top) {
        verticalHeader()->setOffset(top);
        viewport()->scroll(0, offset - top);
    }
}

void SegmentGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Runs after each scroll and each layout update, since either can leave the view at its bottom
    // end.
    AlignTopRow();
}

void SegmentGridView::updateGeometries() {
    QTableView::updateGeometries();
    AlignTopRow();
}

void SegmentGridView::TakeFocusForScroll() {
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        // In a window without the focus, setFocus sends no focus-out; end the editor directly.
        CommitEditor();
    }
}

void SegmentGridView::wheelEvent(QWheelEvent* event) {
    // The focus is taken before the base class scrolls, so an open editor ends before its cell
    // moves away.
    TakeFocusForScroll();
    QTableView::wheelEvent(event);
}

}  // namespace qvprt::ui
