/*
 * Line edits that keep only the characters their mode allows, whether typed as keys or committed
 * by an input method. A mode setter picks digits or letters and may set the maximum length, and
 * letters mode may force each ASCII letter to one case. Filter applies the case first and then
 * tests each character, so both event handlers drop the same characters.
 */
#include "ui/grid/FilteredEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace qvprt::ui {

namespace {
bool IsLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
}  // namespace

FilteredEdit::FilteredEdit(QWidget* parent) : QLineEdit(parent) {}

void FilteredEdit::SetDigitsMode(int limit) {
    filter_ = FILTER_DIGITS;
    // A limit of 0 leaves the current maximum length as it is.
    if (limit != 0) {
        setMaxLength(limit);
    }
}

void FilteredEdit::SetLettersMode(int limit, int letter_case) {
    filter_ = FILTER_LETTERS;
    if (limit != 0) {
        setMaxLength(limit);
    }
    // Any case value outside the three known ones falls back to CASE_ANY.
    case_ = (letter_case >= CASE_ANY && letter_case <= CASE_UPPER) ? letter_case : CASE_ANY;
}

QString FilteredEdit::Filter(const QString& typed) const {
    QString accepted;
    for (QChar c : typed) {
        char16_t u = c.unicode();
        // Only ASCII letters are converted and tested; for example, in letters mode with
        // CASE_UPPER, "a1b" comes back as "AB".
        if (IsLetter(u) && case_ == CASE_LOWER) {
            u = QChar(u).toLower().unicode();
        } else if (IsLetter(u) && case_ == CASE_UPPER) {
            u = QChar(u).toUpper().unicode();
        }
        const bool ok = filter_ == FILTER_NONE ||
                        (filter_ == FILTER_DIGITS && u >= u'0' && u <= u'9') ||
                        (filter_ == FILTER_LETTERS && IsLetter(u));
        if (ok) {
            accepted += QChar(u);
        }
    }
    return accepted;
}

void FilteredEdit::keyPressEvent(QKeyEvent* e) {
    const QString typed = e->text();
    if (typed.isEmpty() || typed.front().unicode() < 0x20 || typed.front().unicode() == 0x7f ||
        (e->modifiers() & Qt::ControlModifier)) {
        // Backspace, cursor keys and shortcuts.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString accepted = Filter(typed);
    // When some characters are dropped, the key is replayed with only the accepted text. When none
    // are left, the key is accepted without reaching the line edit, so nothing is inserted.
    if (accepted == typed) {
        QLineEdit::keyPressEvent(e);
    } else if (!accepted.isEmpty()) {
        QKeyEvent changed(e->type(), e->key(), e->modifiers(), accepted, e->isAutoRepeat());
        QLineEdit::keyPressEvent(&changed);
    }
    e->accept();
}

void FilteredEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (e->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // The pre-edit string passes through as it is; only the committed text is filtered, and it
    // keeps its replacement range.
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(Filter(e->commitString()), e->replacementStart(),
                             e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

}  // namespace qvprt::ui
