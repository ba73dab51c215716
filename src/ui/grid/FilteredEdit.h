#pragma once
// The edit boxes that refuse other characters: the main window's length and repeat, the serial
// number dialog's start and end.
// Only digits or only letters, optionally forcing the letters' case.

#include <QLineEdit>

namespace qvprt::ui {

class FilteredEdit : public QLineEdit {
    Q_OBJECT
  public:
    enum { FILTER_NONE = 0, FILTER_DIGITS = 1, FILTER_LETTERS = 2 };
    enum { CASE_ANY = 0, CASE_LOWER = 1, CASE_UPPER = 2 };

    explicit FilteredEdit(QWidget* parent = nullptr);

    void SetDigitsMode(int limit);
    void SetLettersMode(int limit, int letter_case);
    QString GetEditText() const { return text(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    QString Filter(const QString& typed) const;

    int filter_ = FILTER_NONE;
    int case_ = CASE_ANY;
};

}  // namespace qvprt::ui
