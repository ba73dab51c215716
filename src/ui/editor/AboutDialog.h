#pragma once
// The about box "关于 QvprtTest", from the main window's context menu.
// The program's icon, name and version, and "确定".

#include <QDialog>

namespace qvprt::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace qvprt::ui
