#pragma once
// The serial number dialog "设置序号", from the main window's button of that name.
// A type and a start and end value, with the values the range
// gives shown under the edits as the user types.

#include <QDialog>

#include "editor/serial_numbers.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace qvprt::ui {

class FilteredEdit;

class SerialNumberDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens on the caller's type and range.
    explicit SerialNumberDialog(const editor::SerialChoice& current, QWidget* parent = nullptr);

    // After 确定: the chosen type and range.
    const editor::SerialChoice& choice() const { return choice_; }

    QRadioButton* radio(editor::SerialType type) const;
    FilteredEdit* startEdit() const { return start_edit_; }
    FilteredEdit* endEdit() const { return end_edit_; }
    QLabel* rangeLabel() const { return range_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

  private:
    editor::SerialType CheckedType() const;
    void ApplyType(editor::SerialType type);
    void ShowRange();
    void OnOk();

    editor::SerialChoice choice_;
    QRadioButton* natural_ = nullptr;     // 1023
    QRadioButton* padded_ = nullptr;      // 1021
    QRadioButton* lower_ = nullptr;       // 1022
    QRadioButton* upper_ = nullptr;       // 1024
    FilteredEdit* start_edit_ = nullptr;  // 1032
    FilteredEdit* end_edit_ = nullptr;    // 1033
    QLabel* range_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace qvprt::ui
