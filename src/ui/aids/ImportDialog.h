#pragma once
// The import dialog "导入设置", after the user chose a file for Excel导入.
// Between choosing a file and writing the grid, the user sees the
// sheet with its row numbers and column letters, says what goes into each marker, and sees the
// markers the import will make before anything changes. The dialog holds no rules: it turns its
// widgets into options, hands them to the session and shows the session's plan.

#include <QDialog>
#include <vector>

#include "import/import_preset_store.h"
#include "import/import_session.h"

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
    // Works on `session` in place: on 确定 it holds the options the user chose. Presets are
    // saved in `store`'s file.
    explicit ImportDialog(importing::ImportSession& session, QWidget* parent = nullptr,
                          importing::PresetStore store = importing::PresetStore());
    ~ImportDialog() override;

    // For tests and the window's own checks.
    QComboBox* sheetBox() const { return sheet_box_; }
    QComboBox* delimiterBox() const { return delimiter_; }
    QComboBox* encodingBox() const { return encoding_; }
    QSpinBox* firstRowBox() const { return first_row_box_; }
    // End 0 or 1 (两端); line 0 字段内容, 1 下行内容, 2 重复.
    QComboBox* templateBox(int end, int line) const { return templates_[end][line]; }
    QCheckBox* bothEndsBox() const { return both_ends_; }
    QCheckBox* sortBox() const { return sort_; }
    QCheckBox* mergeBox() const { return merge_; }
    QComboBox* presetBox() const { return preset_box_; }
    // Saves the dialog's settings as a preset; the button asks for the name.
    bool SavePreset(const QString& name);
    void RestoreDefaults();
    // Takes a preset's settings, or settings last used: the file stays read as it is, except the
    // sheet a preset names on a QElectroTech project.
    void ApplyPreset(const importing::ImportPreset& preset);
    QLabel* noteLabel() const { return note_; }
    QRadioButton* stopAtBlank() const { return stop_blank_; }
    QRadioButton* skipBlank() const { return skip_blank_; }
    QRadioButton* modeButton(importing::ImportMode mode) const;
    QLabel* summaryLabel() const { return summary_; }
    QLabel* totalsLabel() const { return totals_; }
    QLabel* errorLabel() const { return error_; }
    QTableView* sheetView() const { return sheet_view_; }
    QTableView* resultView() const { return result_view_; }
    QDialogButtonBox* buttons() const { return buttons_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void FillPresetList();
    void FillSheetList();
    void FillTemplateLists();
    void ShowOptions();
    importing::ImportOptions ReadOptions() const;
    void OptionsChanged();
    void ShowPlan();

    importing::ImportSession& session_;
    importing::PresetStore store_;
    std::vector<importing::ImportPreset> presets_;  // as the preset box lists them
    bool showing_ = false;       // widgets being set from the options: their signals change nothing
    bool blank_chosen_ = false;  // the user picked how blank rows count
    bool mode_chosen_ = false;   // the user picked the write mode

    QLabel* file_ = nullptr;
    QComboBox* sheet_box_ = nullptr;
    QLabel* delimiter_label_ = nullptr;
    QComboBox* delimiter_ = nullptr;
    QLabel* encoding_label_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QSpinBox* first_row_box_ = nullptr;
    QTableView* sheet_view_ = nullptr;
    ImportSheetModel* sheet_model_ = nullptr;
    QComboBox* templates_[2][3] = {};
    QLabel* end_labels_[2] = {};
    QCheckBox* both_ends_ = nullptr;
    QCheckBox* sort_ = nullptr;
    QCheckBox* merge_ = nullptr;
    QComboBox* preset_box_ = nullptr;
    QLabel* note_ = nullptr;
    QRadioButton* stop_blank_ = nullptr;
    QRadioButton* skip_blank_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* error_ = nullptr;
    QTableView* result_view_ = nullptr;
    ImportResultModel* result_model_ = nullptr;
    QLabel* totals_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace qvprt::ui
