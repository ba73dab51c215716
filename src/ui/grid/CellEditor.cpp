#include "ui/grid/CellEditor.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include "compat/qt_gui.h"
#include "model/segment_list.h"
#include "model/text_codes.h"
#include "text/gbk.h"
#include "ui/grid/SegmentGridView.h"

namespace qvprt::ui {

using editor::COL_TEXT;
using editor::COL_TEXT2;

namespace {

// Bytes a text takes in GBK; a character without a code (only pasted text can hold one) counts as
// one byte, as the '?' it would never be written as.
int GbkBytes(const QString& s) {
    return static_cast<int>(text::gbk(s.toStdString()).size());
}

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

}  // namespace

CellEditor::CellEditor(int row, int column, const QString& initial_text, SegmentGridView* grid)
    : QLineEdit(grid->viewport()),
      row_(row),
      column_(column),
      initial_text_(initial_text),
      grid_(grid) {
    setObjectName(QStringLiteral("CellEditor"));
    setFont(grid->font());
    setAlignment(Qt::AlignCenter);
    setFrame(true);
    setText(initial_text_);
    counted_ = column == COL_TEXT || column == COL_TEXT2;
    if (counted_) {
        other_line_ = grid->segments().GetItemText(row, column == COL_TEXT ? COL_TEXT2 : COL_TEXT);
        setTextMargins(0, 0, CountWidth(), 0);
    }
    connect(this, &QLineEdit::textEdited, this, [this] { Widen(); });
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

int CellEditor::joinedBytes() const {
    const std::string typed = text::gbk(text().toStdString());
    return static_cast<int>(column_ == COL_TEXT ? model::joined_length(typed, other_line_)
                                                : model::joined_length(other_line_, typed));
}

QString CellEditor::countText() const {
    return QStringLiteral("%1/%2").arg(joinedBytes()).arg(model::kMaxTextBytes);
}

bool CellEditor::full() const {
    return model::fit_text(static_cast<std::size_t>(joinedBytes())).full();
}

int CellEditor::CountWidth() const {
    // Room for the widest count, so the text does not move as the count grows.
    return fontMetrics().horizontalAdvance(QStringLiteral("100/50")) + 6;
}

void CellEditor::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (!counted_) {
        return;
    }
    QPainter painter(this);
    painter.setPen(full() ? QColor(210, 0, 0)
                          : palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, countText());
}

bool CellEditor::event(QEvent* e) {
    // Tab and Shift+Tab commit and move to the next editable cell; they never take the focus to
    // the window's next control, where the next typed characters would change a setting.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            // Ctrl+Tab commits as a click elsewhere does and leaves the grid.
            const bool leave = (k->modifiers() & Qt::ControlModifier) != 0;
            if (!leave) {
                end_ = back ? EditEnd::BackTab : EditEnd::Tab;
            }
            SegmentGridView* grid = grid_;
            grid->setFocus(Qt::OtherFocusReason);
            EndEdit();
            if (leave) {
                grid->LeaveGrid(back);
            }
            return true;
        }
    }
    // Enter, Escape, Delete and the Ctrl shortcuts belong to the editor, not to the dialog's
    // buttons or the window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Undo and redo go to the window's job history once the edit has none of its own left.
        const QKeyCombination keys = key_combination(*k);
        const bool undo = keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
        const bool redo =
            keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
            keys == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        if ((undo && !isUndoAvailable()) || (redo && !isRedoAvailable())) {
            e->ignore();
            return true;
        }
        // The window's file and print commands (Ctrl+O, S, P, N, Ctrl+Shift+S) stay the
        // window's: a save commits this editor first.
        const bool window_command =
            (k->modifiers() == Qt::ControlModifier &&
             (k->key() == Qt::Key_O || k->key() == Qt::Key_S || k->key() == Qt::Key_P ||
              k->key() == Qt::Key_N)) ||
            (k->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && k->key() == Qt::Key_S);
        if (!window_command &&
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
             k->key() == Qt::Key_Escape || k->key() == Qt::Key_Delete ||
             k->key() == Qt::Key_Clear || (k->modifiers() & Qt::ControlModifier))) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

QString CellEditor::Filter(const QString& typed) const {
    QString accepted;
    int bytes = GbkBytes(text());
    for (QChar c : typed) {
        if (IsControl(c)) {
            accepted += c;
            continue;
        }
        if (digits_only_ && !(c.isDigit() && c.unicode() < 0x80) && c != QLatin1Char('.')) {
            continue;
        }
        const std::optional<std::string> gbk = [&]() -> std::optional<std::string> {
            text::EncodeResult r = text::encode_gbk(std::u16string(1, c.unicode()));
            return r.ok ? std::optional(r.bytes) : std::nullopt;
        }();
        if (!gbk.has_value() || model::fit_text(static_cast<std::size_t>(bytes)).full()) {
            continue;
        }
        bytes += static_cast<int>(gbk->size());
        accepted += c;
    }
    return accepted;
}

void CellEditor::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancelled_ = true;
        grid_->setFocus(Qt::OtherFocusReason);
        EndEdit();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        end_ = EditEnd::Enter;
        grid_->setFocus(Qt::OtherFocusReason);
        EndEdit();
        return;
    }
    const QString typed = e->text();
    const bool is_text =
        !typed.isEmpty() && !IsControl(typed.front()) && !(e->modifiers() & Qt::ControlModifier);
    if (!is_text) {
        QLineEdit::keyPressEvent(e);
        // Keys the edit has no use for (Up, Down, Page Up...) would otherwise move the grid's
        // row under the open editor.
        e->accept();
        return;
    }
    const QString accepted = Filter(typed);
    if (accepted == typed) {
        QLineEdit::keyPressEvent(e);
    } else if (!accepted.isEmpty()) {
        insert(accepted);
        Widen();
    }
    e->accept();
}

void CellEditor::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    // The grid moves its current row on the release of Up and Down; not while a cell is edited.
    e->accept();
}

void CellEditor::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    const QString accepted = Filter(commit);
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(accepted, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    Widen();
}

void CellEditor::Widen() {
    const int needed = fontMetrics().horizontalAdvance(text()) + 5 + (counted_ ? CountWidth() : 0);
    if (width() >= needed) {
        return;
    }
    const int right_limit = grid_->viewport()->width();
    const int new_width = std::min(needed, right_limit - x());
    if (new_width > width()) {
        resize(new_width, height());
    }
}

void CellEditor::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A popup menu (the editor's own copy/paste menu) does not take the keyboard focus from the
    // editor; the focus comes back when the menu closes.
    if (e->reason() == Qt::PopupFocusReason) {
        return;
    }
    EndEdit();
}

void CellEditor::EndEdit() {
    if (ended_) {
        return;
    }
    ended_ = true;
    std::optional<QString> result;
    if (!cancelled_) {
        result = text();
    }
    // The grid may open the next editor from inside this call; this one goes right after.
    grid_->EditEnded(this, row_, column_, result, end_);
    hide();
    deleteLater();
}

}  // namespace qvprt::ui
