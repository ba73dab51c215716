/*
 * A dialog that shows the electrical symbols from the program's font in a 16 by 5 grid and
 * collects them, by double-click, into a read-only edit box. Hit testing, the collected text and
 * the tooltip names come from editor::SymbolPicker, editor::SymbolAt and editor::SymbolName. The
 * dialog gives them the picture's rectangle in its own coordinates and paints and places tooltips
 * on the same grid division, so a click lands on the symbol drawn there. 重新选择 calls the picker's
 * Reselect and shows its symbols again, 确定 writes the edit's text back to the picker and accepts,
 * and 取消 rejects.
 */
#include "ui/aids/SymbolPickerDialog.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "compat/qt_gui.h"
#include "layout/symbol_table.h"
#include "ui/qt_text.h"
#include "ui/style.h"
#include "ui/symbol_font.h"

namespace qvprt::ui {
namespace {

// The template's dialog units, converted as the main window's are.
int Px(int units) {
    return static_cast<int>(std::lround(units * 1.5));
}
QRect UnitRect(int x, int y, int w, int h) {
    return QRect(Px(x), Px(y), Px(w), Px(h));
}

// 16 columns by 5 rows give 80 cells; the painting and tooltip code both divide the picture by
// these counts.
constexpr int kColumns = 16;
constexpr int kRows = 5;

// The symbol picture, drawn from our font: one symbol centred in each cell of the grid the hit
// test divides the control into, so a symbol is collected where it is seen.
class SymbolPicture : public QWidget {
  public:
    explicit SymbolPicture(QWidget* parent) : QWidget(parent) {
        // Clicks and tooltips are the dialog's, as on a static control.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // This is integer division. The picture's 417 by 141 units become 626 by 212 pixels, so
        // cells are 39 by 42. That leaves 2 pixels at the right and 2 at the bottom that only the
        // outer frame covers.
        const int cw = width() / kColumns;
        const int ch = height() / kRows;
        p.fillRect(rect(), Qt::white);
        QFont font;
        font.setFamilies({kSymbolFamily});
        // The glyph is 10 pixels smaller than the shorter cell side (29 for 39 by 42 cells) and at
        // least 1 pixel on very small pictures.
        font.setPixelSize(std::max(1, std::min(cw, ch) - 10));
        p.setFont(font);
        for (int i = 0; i < layout::SYMBOL_COUNT; ++i) {
            const QRect cell((i % kColumns) * cw, (i / kColumns) * ch, cw, ch);
            p.setPen(QColor(192, 192, 192));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            // Symbol i is drawn as character U+E000 + i in row i / 16 and column i % 16, so symbol
            // 17 sits in row 1, column 1.
            p.drawText(cell, Qt::AlignCenter, QString(QChar(0xE000 + i)));
        }
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

SymbolPickerDialog::SymbolPickerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    // Registers the symbol font before the picture first paints with it.
    RegisterSymbolFont();
    setObjectName(QStringLiteral("164"));
    setWindowTitle(QStringLiteral("选择电气符号(双击选择符号)"));
    setFixedSize(Px(419), Px(179));
    QPalette palette = this->palette();
    // Base is set too, so the read-only edit's background matches the window.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(QPalette::All, role, kWindowColor);
    }
    setPalette(palette);
    setAutoFillBackground(true);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setGeometry(UnitRect(267, 149, 33, 13));
    ok_->setDefault(true);
    picture_ = new SymbolPicture(this);
    picture_->setObjectName(QStringLiteral("1042"));
    picture_->setGeometry(UnitRect(2, 2, 417, 141));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("1043"));
    edit_->setGeometry(UnitRect(2, 147, 181, 17));
    edit_->setReadOnly(true);
    edit_->setFont(SegmentTextFont(20));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    cancel_->setGeometry(UnitRect(303, 149, 33, 13));
    reselect_ = new QPushButton(QStringLiteral("重新选择"), this);
    reselect_->setObjectName(QStringLiteral("1044"));
    reselect_->setGeometry(UnitRect(186, 149, 46, 13));
    auto* note =
        new QLabel(QStringLiteral("注意：如何电气符号无法正常显示，请重启电脑再试！"), this);
    note->setGeometry(UnitRect(2, 168, 268, 10));
    // Mouse events on the note pass through to the dialog beneath it.
    note->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(ok_, &QPushButton::clicked, this, &SymbolPickerDialog::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(reselect_, &QPushButton::clicked, this, [this] {
        picker_.Reselect();
        ShowSymbols();
    });
}

editor::PictureRect SymbolPickerDialog::PictureRect() const {
    // geometry() is relative to the parent, here the dialog, which is the coordinate space that
    // double-click and tooltip positions arrive in.
    const QRect r = picture_->geometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

void SymbolPickerDialog::ShowSymbols() {
    edit_->setText(FromGbk(picker_.symbols()));
}

void SymbolPickerDialog::OnOk() {
    // The edit box is read-only, so what it shows came from the picker and always has a code.
    if (std::optional<std::string> shown = ToGbk(edit_->text())) {
        picker_.SetSymbols(std::move(*shown));
    }
    accept();
}

void SymbolPickerDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    // The picture is transparent for the mouse, so double-clicks on it arrive here in dialog
    // coordinates. The edit is refreshed only when the picker reports a change.
    const QPoint pos = event_position(*event).toPoint();
    if (picker_.OnDoubleClick(PictureRect(), pos.x(), pos.y())) {
        ShowSymbols();
    }
    QDialog::mouseDoubleClickEvent(event);
}

bool SymbolPickerDialog::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int entry = editor::SymbolAt(PictureRect(), help->pos().x(), help->pos().y());
        // Outside any symbol the tooltip is hidden and the event is still consumed, so the base
        // class shows no tooltip of its own.
        if (entry < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const editor::PictureRect r = PictureRect();
        const int cw = r.width / kColumns;
        const int ch = r.height / kRows;
        // The cell rectangle matches the painted grid; passing it to showText hides the tooltip
        // once the pointer leaves that cell.
        const QRect cell(r.left + (entry % kColumns) * cw, r.top + (entry / kColumns) * ch, cw, ch);
        QToolTip::showText(help->globalPos(), FromGbk(editor::SymbolName(entry)), this, cell);
        return true;
    }
    return QDialog::event(event);
}

}  // namespace qvprt::ui
