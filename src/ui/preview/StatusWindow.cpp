/*
 * A frameless tool dialog that stays on top and shows one line of blue status text while a print
 * or an import runs, with the buttons and the part display the print run asks for. The run drives
 * it and polls it: ShowContinueCancel clears the answer to ANSWER_NONE, ShowCancelOnly sets
 * ANSWER_AUTO, and the button handlers set ANSWER_CONTINUE or ANSWER_CANCEL for GetAnswer to read.
 * ShowProgress calls Arrange whenever its part text turns empty or non-empty, which resizes the
 * window and moves the buttons. Text and progress changes repaint at once because the run blocks
 * the event loop, and Escape, Enter and reject are swallowed, so the window goes away only through
 * OnCancel or CloseStatus.
 */
#include "ui/preview/StatusWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include "ui/style.h"

namespace qvprt::ui {

namespace {
// Template sizes in dialog units of 1.5 pixels.
constexpr int kWidth = 525;  // 350 units
constexpr int kHeight = 81;  // 54 units
// With a print in parts: the part line and the bar take this much more.
constexpr int kPartsHeight = 44;
// One settings key, read by the constructor with false as its default and written on each click of
// the check box.
const QString kAutoKey = QStringLiteral("print/autoContinue");
}  // namespace

StatusWindow::StatusWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      status_text_(QStringLiteral("正在处理打印数据...")) {
    setObjectName(QStringLiteral("StatusWindow"));
    // Only the starting size: Arrange below sets the height again, to 81 pixels or to 81 + 44 when
    // a print goes in parts.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kWindowColor);
    setPalette(p);
    // The type selector matches this window and not its children, so only the window gets the grey
    // frame.
    setStyleSheet(QStringLiteral("StatusWindow { border: 1px solid #808080; }"));

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("1041"));
    label_->setGeometry(8, 8, 509, 27);  // 339 x 18 units
    label_->setAlignment(Qt::AlignCenter);
    QFont status_font(QStringLiteral("宋体"));
    status_font.setPixelSize(16);
    label_->setFont(status_font);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label_->setPalette(lp);

    // Black text that turns red while the button is held down.
    const QString button_style =
        QStringLiteral(
            "QPushButton { background: %1; color: black; border: 1px solid #808080; "
            "padding: 2px; } QPushButton:pressed { color: red; }")
            .arg(WindowColorCss());
    continue_ = new QPushButton(QStringLiteral("继续打印"), this);
    continue_->setObjectName(QStringLiteral("1045"));
    cancel_ = new QPushButton(QStringLiteral("取消打印"), this);
    cancel_->setObjectName(QStringLiteral("1046"));
    // Both buttons start hidden. With autoDefault off, a focused button does not become the
    // dialog's default, so Enter cannot click it; keyPressEvent also swallows Enter.
    for (QPushButton* b : {continue_, cancel_}) {
        b->setStyleSheet(button_style);
        b->setAutoDefault(false);
        b->hide();
    }
    part_label_ = new QLabel(this);
    part_label_->setObjectName(QStringLiteral("parts"));
    part_label_->setAlignment(Qt::AlignCenter);
    // This geometry stays fixed: Arrange only shows or hides the part line, the bar and the box,
    // and moves the buttons below them.
    part_label_->setGeometry(8, 38, kWidth - 16, 18);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setGeometry(16, 60, kWidth - 32, 16);
    // Value over maximum: 3 parts of 10 done reads "3/10".
    progress_->setFormat(QStringLiteral("%v/%m"));
    auto_ = new QCheckBox(QStringLiteral("自动继续"), this);
    auto_->setObjectName(QStringLiteral("autoContinue"));
    auto_->setToolTip(QStringLiteral("打印机准备好后自动传输下一部分"));
    auto_->setChecked(QSettings().value(kAutoKey, false).toBool());
    // Kept for the next print, and the next run of the program.
    connect(auto_, &QCheckBox::clicked, this,
            [](bool checked) { QSettings().setValue(kAutoKey, checked); });
    // Arrange touches the buttons, the part line, the bar and the box, so it has to run after all
    // of them exist. It hides the part widgets and sets the 81-pixel height.
    Arrange(false);
    connect(continue_, &QPushButton::clicked, this, &StatusWindow::OnContinue);
    connect(cancel_, &QPushButton::clicked, this, &StatusWindow::OnCancel);

    label_->setText(status_text_);
    // Set last: SetStatusText ignores any call made before the constructor has finished.
    ready_ = true;
}

void StatusWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        // Recentred on every show. On a 1920 × 1080 screen the screen's centre is (959, 539) and
        // the window's own is (262, 40), so the window moves to (697, 499).
        move(screen->geometry().center() - rect().center());
    }
    raise();
}

void StatusWindow::SetStatusText(const QString& text) {
    if (!ready_) {
        return;
    }
    status_text_ = text;
    label_->setText(text);
    // The print run blocks the event loop between its texts.
    if (isVisible()) {
        // repaint() paints at once, whereas update() would wait for an event loop that the run
        // does not give back.
        label_->repaint();
    }
}

void StatusWindow::ShowContinueCancel(bool show) {
    // Repeating the same state returns before the answer is touched, so a click already made is
    // not cleared by a second ShowContinueCancel(true).
    if (show == both_shown_) {
        return;
    }
    both_shown_ = show;
    if (show) {
        // A new question starts with no answer, so a click made for an earlier one is not read as
        // the reply.
        answer_ = ANSWER_NONE;
    }
    continue_->setVisible(show);
    cancel_->setVisible(show);
}

void StatusWindow::ShowCancelOnly(bool show) {
    if (show == cancel_only_shown_) {
        return;
    }
    cancel_only_shown_ = show;
    if (show) {
        // With only Cancel shown, the run reads ANSWER_AUTO until Cancel is pressed.
        answer_ = ANSWER_AUTO;
    }
    continue_->setVisible(false);
    cancel_->setVisible(show);
}

void StatusWindow::Arrange(bool parts) {
    // Without parts the buttons sit at y 44 in an 81-pixel window; with parts they sit at 88 in a
    // 125-pixel window, below the part line and the bar.
    const int top = parts ? 44 + kPartsHeight : 44;
    setFixedSize(kWidth, parts ? kHeight + kPartsHeight : kHeight);
    // Centred around x 262: Continue spans 152–242 and Cancel 282–372. The box at x 16 ends at
    // 106, left of both.
    continue_->setGeometry(kWidth / 2 - 110, top, 90, 26);
    cancel_->setGeometry(kWidth / 2 + 20, top, 90, 26);
    auto_->setGeometry(16, top + 3, 90, 20);
    for (QWidget* w : {static_cast<QWidget*>(part_label_), static_cast<QWidget*>(progress_),
                       static_cast<QWidget*>(auto_)}) {
        w->setVisible(parts);
    }
}

void StatusWindow::ShowProgress(const QString& text, int done, int total) {
    const bool parts = !text.isEmpty();
    // isVisibleTo(this) asks about visibility relative to the dialog, so the test holds while the
    // dialog itself is hidden. Arrange runs only when the mode changes.
    if (parts != part_label_->isVisibleTo(this)) {
        Arrange(parts);
    }
    part_label_->setText(text);
    // The maximum is kept at 1 or more. A total of 0 gives the range 0..1, since QProgressBar
    // shows a busy indicator when minimum and maximum are both 0.
    progress_->setRange(0, total > 0 ? total : 1);
    progress_->setValue(done);
    if (isVisible()) {
        repaint();
    }
}

bool StatusWindow::AutoContinue() const {
    return auto_->isChecked();
}

// The window stays open; the run picks up ANSWER_CONTINUE through GetAnswer.
void StatusWindow::OnContinue() {
    continue_->hide();
    cancel_->hide();
    answer_ = ANSWER_CONTINUE;
}

// Clearing both flags lets the next ShowContinueCancel(true) or ShowCancelOnly(true) show the
// buttons again. The signal lets the run stop at once rather than at its next poll.
void StatusWindow::OnCancel() {
    continue_->hide();
    cancel_->hide();
    answer_ = ANSWER_CANCEL;
    both_shown_ = false;
    cancel_only_shown_ = false;
    hide();
    emit cancelled();
}

void StatusWindow::CloseStatus() {
    // The window is hidden, not destroyed; the run learns of the close through closed().
    closed_ = true;
    hide();
}

void StatusWindow::keyPressEvent(QKeyEvent* event) {
    // The print run keeps using the window: Enter and Escape neither close nor destroy it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // Accepting the event keeps QDialog from handling it: Escape would call reject() and Enter
        // would click a default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Empty, so no reject() call, QDialog's own included, takes the window down.
void StatusWindow::reject() {}

}  // namespace qvprt::ui
