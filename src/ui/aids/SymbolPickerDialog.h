#pragma once
// The symbol picker "选择电气符号(双击选择符号)", from the toolbar's 电气符号.
// Template 164: the user double-clicks symbols in the picture, sees
// them collected in the edit box 1043, and ends with 确定 or 取消.

#include <QDialog>
#include <string>

#include "editor/symbol_picker.h"

class QLineEdit;
class QPushButton;

namespace qvprt::ui {

class SymbolPickerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SymbolPickerDialog(QWidget* parent = nullptr);

    // After 确定: the collected symbols, GBK in the edit form.
    const std::string& symbols() const { return picker_.symbols(); }

    // The picture control's outer rectangle, in the dialog's client coordinates.
    editor::PictureRect PictureRect() const;
    QWidget* picture() const { return picture_; }
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* reselectButton() const { return reselect_; }

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void ShowSymbols();
    void OnOk();

    editor::SymbolPicker picker_;
    QWidget* picture_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* reselect_ = nullptr;
};

}  // namespace qvprt::ui
