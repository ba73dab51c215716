/*
 * A modal dialog for picking the type and range of serial numbers, laid out at fixed positions in
 * dialog units scaled by 1.5. Clicking a radio button switches both edits to digits or letters
 * with the type's limit and clears them, and every text change rebuilds the preview label from
 * editor::SerialPreview. On 确定, the type and both texts, converted to GBK, go to
 * editor::AcceptSerial. A refusal is shown in a message box and the dialog stays open; otherwise
 * the returned choice replaces choice_ and the dialog is accepted. The rules live in the editor
 * functions, and this code only moves text between them and the widgets.
 */
#include "ui/aids/SerialNumberDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "compat/qt.h"
#include "ui/grid/FilteredEdit.h"
#include "ui/qt_text.h"
#include "ui/style.h"

namespace qvprt::ui {
namespace {

using editor::SerialType;

// The template's dialog units, converted as the main window's are.
int Px(int units) {
    // This rounds half away from zero: 41 units give 61.5, shown as 62 pixels, and the dialog's
    // 238 units give 357.
    return static_cast<int>(std::lround(units * 1.5));
}
QRect UnitRect(int x, int y, int w, int h) {
    return QRect(Px(x), Px(y), Px(w), Px(h));
}

constexpr int kWidth = 238;  // dialog units

// Takes the field's characters up to the first NUL, or all four when none is NUL, and decodes them
// from GBK.
QString FieldText(const std::array<char, 4>& field) {
    std::string s;
    for (char c : field) {
        if (c == '\0') {
            break;
        }
        s += c;
    }
    return FromGbk(s);
}

}  // namespace

SerialNumberDialog::SerialNumberDialog(const editor::SerialChoice& current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      choice_(current) {
    setWindowTitle(QStringLiteral("设置序号"));
    // Wider than the template: at its width "0-999" ran into the next radio button.
    setFixedSize(Px(kWidth), Px(106));
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, kWindowColor);
    palette.setColor(QPalette::All, QPalette::Button, kWindowColor);
    setPalette(palette);
    setAutoFillBackground(true);

    // The group boxes only draw frames. The radios are created later as the dialog's own children,
    // so they paint above the boxes, and because they share one parent they are mutually
    // exclusive.
    auto* types = new QGroupBox(QStringLiteral("选择序号类型"), this);
    types->setGeometry(UnitRect(5, 4, kWidth - 8, 40));
    auto add_radio = [this](const char* id, const char* text, QRect r) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(id));
        b->setGeometry(r);
        // Never narrower than its text.
        b->resize(std::max(b->width(), b->sizeHint().width()), b->height());
        return b;
    };
    natural_ = add_radio("1023", "自然数字序号：  0-999", UnitRect(9, 15, 110, 11));
    padded_ = add_radio("1021", "格式数字序号：000-999", UnitRect(123, 15, 108, 11));
    lower_ = add_radio("1022", "小写字母序号：a-z", UnitRect(9, 29, 110, 11));
    upper_ = add_radio("1024", "大写字母序号：A-Z", UnitRect(123, 29, 108, 11));

    auto* range = new QGroupBox(QStringLiteral("序号"), this);
    range->setGeometry(UnitRect(5, 47, 152, 54));
    auto* start_label = new QLabel(QStringLiteral("开始序号："), this);
    start_label->setGeometry(UnitRect(14, 60, 40, 10));
    start_edit_ = new FilteredEdit(this);
    start_edit_->setObjectName(QStringLiteral("1032"));
    start_edit_->setGeometry(UnitRect(52, 58, 24, 13));
    auto* end_label = new QLabel(QStringLiteral("结束序号："), this);
    end_label->setGeometry(UnitRect(84, 60, 40, 10));
    end_edit_ = new FilteredEdit(this);
    end_edit_->setObjectName(QStringLiteral("1033"));
    end_edit_->setGeometry(UnitRect(122, 58, 24, 13));
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("range"));
    range_->setGeometry(UnitRect(14, 78, 138, 18));
    range_->setWordWrap(true);

    ok_ = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setGeometry(UnitRect(kWidth - 48, 56, 41, 14));
    ok_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close_->setObjectName(QStringLiteral("2"));
    close_->setGeometry(UnitRect(kWidth - 48, 80, 41, 14));

    for (SerialType t :
         {SerialType::Natural, SerialType::Padded, SerialType::Lower, SerialType::Upper}) {
        connect(radio(t), &QRadioButton::clicked, this, [this, t] { ApplyType(t); });
    }
    connect(start_edit_, &QLineEdit::textChanged, this, &SerialNumberDialog::ShowRange);
    connect(end_edit_, &QLineEdit::textChanged, this, &SerialNumberDialog::ShowRange);
    connect(ok_, &QPushButton::clicked, this, &SerialNumberDialog::OnOk);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    // Order matters here. The radio is checked first so that CheckedType agrees with it. ApplyType
    // then sets the filters and clears the edits. Only after that are the caller's values written,
    // since ApplyType would erase them. setChecked does not emit clicked, so ApplyType is called
    // directly.
    const SerialType initial = editor::InitialSerialType(current);
    radio(initial)->setChecked(true);
    ApplyType(initial);
    start_edit_->setText(FieldText(current.start));
    end_edit_->setText(FieldText(current.end));
}

// Maps a type to its radio button; Natural, and any value not named in the switch, gives natural_.
QRadioButton* SerialNumberDialog::radio(SerialType type) const {
    switch (type) {
        case SerialType::Padded:
            return padded_;
        case SerialType::Lower:
            return lower_;
        case SerialType::Upper:
            return upper_;
        case SerialType::Natural:
            break;
    }
    return natural_;
}

SerialType SerialNumberDialog::CheckedType() const {
    // The radios are read in the dialog's own order: 1023, 1021, 1024, 1022.
    if (natural_->isChecked())
        return SerialType::Natural;
    if (padded_->isChecked())
        return SerialType::Padded;
    if (upper_->isChecked())
        return SerialType::Upper;
    if (lower_->isChecked())
        return SerialType::Lower;
    // With no radio checked, Natural is assumed.
    return SerialType::Natural;
}

void SerialNumberDialog::ApplyType(SerialType type) {
    const editor::SerialEditMode mode = editor::EditModeFor(type);
    // Both edits always share one mode; clearing them discards values that may not fit the new
    // type's filter.
    for (FilteredEdit* e : {start_edit_, end_edit_}) {
        if (mode.digits) {
            e->SetDigitsMode(mode.limit);
        } else {
            e->SetLettersMode(
                mode.limit, mode.upper_case ? FilteredEdit::CASE_UPPER : FilteredEdit::CASE_LOWER);
        }
        e->clear();
    }
    ShowRange();
}

void SerialNumberDialog::ShowRange() {
    // The edits' text is converted to GBK, losing characters that have no GBK code, and the
    // preview comes back as UTF-8 text.
    range_->setText(
        QString::fromUtf8(editor::SerialPreview(CheckedType(), ToGbkLossy(start_edit_->text()),
                                                ToGbkLossy(end_edit_->text()))
                              .c_str()));
}

void SerialNumberDialog::OnOk() {
    const editor::SerialAccept r = editor::AcceptSerial(
        CheckedType(), ToGbkLossy(start_edit_->text()), ToGbkLossy(end_edit_->text()));
    // A refusal is a message to show. The dialog stays open with the user's input so it can be
    // corrected.
    if (const auto* refusal = std::get_if<std::string_view>(&r)) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                        QString::fromUtf8(refusal->data(), static_cast<qt_size>(refusal->size())),
                        QMessageBox::NoButton, this);
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    // Only an accepted choice replaces choice_.
    choice_ = std::get<editor::SerialChoice>(r);
    accept();
}

}  // namespace qvprt::ui
