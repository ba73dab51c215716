#pragma once
// The import dialog "导入设置", after the user chose a file for Excel导入.
// Between choosing a file and writing the grid, the user sees the
// sheet with its row numbers and column letters, says what goes into each marker, and sees the
// markers the import will make before anything changes. The dialog holds no rules: it turns its
// widgets into options, hands them to the session and shows the session's plan.

#include <QDialog>

#include "editor/import_session.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace qvprt::ui {

class ImportSheetModel;
class ImportResultModel;

class ImportDialog : public QDialog {
    Q_OBJECT
  public:
    // Works on `session` in place: on 确定 it holds the options the user chose.
    explicit ImportDialog(editor::ImportSession& session, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // For tests and the window's own checks.
    QComboBox* sheetBox() const { return m_sheet; }
    QComboBox* delimiterBox() const { return m_delimiter; }
    QComboBox* encodingBox() const { return m_encoding; }
    QSpinBox* firstRowBox() const { return m_firstRow; }
    // End 0 or 1 (两端); line 0 字段内容, 1 下行内容, 2 重复.
    QComboBox* templateBox(int end, int line) const { return m_templates[end][line]; }
    QCheckBox* bothEndsBox() const { return m_bothEnds; }
    QRadioButton* stopAtBlank() const { return m_stopBlank; }
    QRadioButton* skipBlank() const { return m_skipBlank; }
    QRadioButton* modeButton(editor::ImportMode mode) const;
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* errorLabel() const { return m_error; }
    QTableView* sheetView() const { return m_sheetView; }
    QTableView* resultView() const { return m_resultView; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    QPushButton* okButton() const { return m_ok; }

  private:
    void FillSheetList();
    void FillTemplateLists();
    void ShowOptions();
    editor::ImportOptions ReadOptions() const;
    void OptionsChanged();
    void ShowPlan();

    editor::ImportSession& m_session;
    bool m_showing = false;      // widgets being set from the options: their signals change nothing
    bool m_blankChosen = false;  // the user picked how blank rows count
    bool m_modeChosen = false;   // the user picked the write mode

    QLabel* m_file = nullptr;
    QComboBox* m_sheet = nullptr;
    QLabel* m_delimiterLabel = nullptr;
    QComboBox* m_delimiter = nullptr;
    QLabel* m_encodingLabel = nullptr;
    QComboBox* m_encoding = nullptr;
    QSpinBox* m_firstRow = nullptr;
    QTableView* m_sheetView = nullptr;
    ImportSheetModel* m_sheetModel = nullptr;
    QComboBox* m_templates[2][3] = {};
    QLabel* m_endLabels[2] = {};
    QCheckBox* m_bothEnds = nullptr;
    QRadioButton* m_stopBlank = nullptr;
    QRadioButton* m_skipBlank = nullptr;
    QButtonGroup* m_modes = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_error = nullptr;
    QTableView* m_resultView = nullptr;
    ImportResultModel* m_resultModel = nullptr;
    QLabel* m_totals = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace qvprt::ui
