#pragma once
// The print status window, over everything while a print or an import runs.
// One line of blue text, on top of everything, and the two buttons the
// print run asks for when it needs a decision.

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qvprt::ui {

class StatusWindow : public QDialog {
    Q_OBJECT
  public:
    enum { ANSWER_NONE = 0, ANSWER_CONTINUE = 1, ANSWER_CANCEL = 2, ANSWER_AUTO = 3 };

    explicit StatusWindow(QWidget* parent = nullptr);

    void SetStatusText(const QString& text);
    QString statusText() const { return status_text_; }
    void ShowContinueCancel(bool show);
    void ShowCancelOnly(bool show);
    int GetAnswer() const { return answer_; }
    // A print in parts: the part line, the bar and the box 自动继续 below the text; an empty
    // text takes them away again.
    void ShowProgress(const QString& text, int done, int total);
    bool AutoContinue() const;
    void CloseStatus();
    bool closed() const { return closed_; }

    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* label() const { return label_; }
    QLabel* partLabel() const { return part_label_; }
    QProgressBar* progressBar() const { return progress_; }
    QCheckBox* autoContinueBox() const { return auto_; }

  signals:
    // 取消打印 was pressed: the run should stop now rather than at its next look.
    void cancelled();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    void OnContinue();
    void OnCancel();
    // Places the buttons below the text, or below the part line and bar when they show.
    void Arrange(bool parts);

    bool ready_ = false;
    int answer_ = ANSWER_NONE;
    bool both_shown_ = false;
    bool cancel_only_shown_ = false;
    QString status_text_;
    QLabel* label_;
    QPushButton* continue_;
    QPushButton* cancel_;
    QLabel* part_label_;
    QProgressBar* progress_;
    QCheckBox* auto_;
    bool closed_ = false;
};

}  // namespace qvprt::ui
