#pragma once
// 主窗口 "QvprtTest": the window the user works in from start to exit.
// The toolbar, the job setting boxes, the segment attribute panel, the grid and
// the bottom strip. It owns the editor, turns widget events into its calls and mirrors its state.

#include <QDialog>
#include <map>
#include <memory>

#include "editor/Editor.h"
#include "editor/ports.h"
#include "printing/ch375_driver.h"
#include "printing/clock.h"
#include "ui/grid/SegmentGridView.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace qvprt::ui {

class StatusWindow;
class PreviewStrip;
class GridModel;

// Toolbar commands.
enum Command {
    ID_FILE_SAVE = 32775,
    ID_FILE_OPEN = 32776,
    ID_EXIT = 32777,
    ID_PRINT = 32779,
    ID_ADD_ROW = 32780,
    ID_DELETE_ROW = 32781,
    ID_PREVIEW = 32782,
    ID_EXCEL_IMPORT = 32783,
    ID_SYMBOL = 32784,
    ID_UDISK = 32785,
    ID_SUPERSCRIPT = 32773,
    ID_SUBSCRIPT = 32774,
};

// Controls without a counterpart in editor::Control.
enum OtherControl {
    IDC_SET_REPEAT = 1031,
    IDC_SERIAL = 1033,
    IDC_GRID = 1017,
    IDC_PICTURE = 1018,
    IDC_FONT_LIBRARY = 1023,
    IDC_HIDDEN_DEFAULT = 1029,
    IDC_BOTTOM_STRIP = 1035,
};

class MainWindow : public QDialog,
                   public editor::EditorView,
                   public editor::StatusWindowPort,
                   public GridParent {
    Q_OBJECT
  public:
    // Template sizes: one dialog unit is 1.5 pixels with the 12-pixel dialog font.
    static constexpr int kToolbarBand = 76;
    // The job summary's line below the bottom strip.
    static constexpr int kSummaryLine = 18;

    // `prompts` replaces the message boxes and file dialogs (tests); null: the window's own.
    // `clock` null: the real one.
    explicit MainWindow(printing::Ch375Driver& driver, editor::Prompts* prompts = nullptr,
                        printing::Clock* clock = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    editor::Editor& editor() { return *editor_; }
    SegmentGridView* grid() const { return grid_; }
    StatusWindow* statusWindow() const { return status_window_.get(); }
    PreviewStrip* previewWindow() const { return preview_window_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* command(int id) const;
    // Any control by its template identifier.
    QWidget* control(int id) const;
    void ShowAbout();
    QLabel* summaryLine() const { return summary_; }
    // A window manager may ignore the maximise request, and a bare X server has none: then the
    // window takes the screen's free area itself rather than stay at its template size.
    void FillScreenUnlessMaximised();

    // EditorView
    void CommitCellEditor() override;
    void OpenCellEditor(int row, int column) override;
    void ContinueCellEditor(int row, int column) override;
    void RetypeCellEditor(int row, int column, std::string_view gbk_text) override;
    void PostCall(std::function<void()> call) override;
    void ControlChanged(editor::Control control) override;
    void FocusControl(editor::Control control) override;
    void JobModifiedChanged(bool modified) override;
    void JobFileChanged(std::string_view utf8_path) override;
    void ShowNote(std::string_view text) override;
    void SetPreviewHeight(double millimetres) override;
    void ShowSegments(const layout::CompiledJob& job) override;
    void StartPrintTimer(int ms) override;
    void StopPrintTimer() override;

    // StatusWindowPort
    void SetStatusText(std::string_view text) override;
    void ShowStatus() override;
    void HideStatus() override;
    void CloseStatus() override;
    bool StatusExists() override;
    void ShowContinueCancel(bool show) override;
    void ShowCancelOnly(bool show) override;
    int GetAnswer() override;
    void ShowProgress(std::string_view text, int done, int total) override;
    bool AutoContinue() override;

    // GridParent
    void GridRowClicked(int row, int column) override;
    int GridCanEditCell(int row, int column) override;
    void GridCursorMoved(int row, int column) override;
    void GridCellCommitted(int row, int column, const std::string& gbk, EditEnd how) override;
    std::pair<int, int> GridCellToEdit() override;
    std::pair<int, int> GridTabCell(bool backwards) override;
    void GridClearCell() override;
    void GridAddRow() override;
    QString GridCopyText() override;
    void GridHeaderClicked(int column) override;
    void GridTextRefused(int row, int column) override;
    void GridPaste(const QString& text) override;
    void GridMenuItems(QMenu& menu) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public slots:
    void reject() override;

  private:
    void BuildToolbar();
    void BuildControls();
    void PlaceSummary();
    void SetUpGrid();
    void SetTabOrder();
    void OnCommand(int id);
    void UndoOrRedo(bool undo);
    void MirrorControl(editor::Control control);
    void OnBoxActivated(editor::Control control, int position);
    void OnRadioClicked(editor::Control control);
    void OnEditEdited(editor::Control control, const QString& text);

    std::unique_ptr<editor::Prompts> own_prompts_;
    editor::Prompts* prompts_;
    std::unique_ptr<editor::Editor> editor_;
    std::unique_ptr<StatusWindow> status_window_;
    QToolBar* toolbar_ = nullptr;
    std::map<int, QAction*> commands_;
    std::map<int, QWidget*> controls_;
    SegmentGridView* grid_ = nullptr;
    GridModel* model_ = nullptr;
    QFrame* bottom_strip_ = nullptr;
    PreviewStrip* preview_window_ = nullptr;  // a child panel over the bottom strip
    QLabel* summary_ = nullptr;
    // What the summary line says of the job; a note takes the line for a while, then this returns.
    QString summary_text_;
    QTimer* note_timer_ = nullptr;
    QTimer* print_timer_ = nullptr;
    // 打印's menu: which rows, and a range of 段号.
    void BuildPrintMenu(QAction* print);
    void PrintSegmentRange();
    bool layout_ready_ = false;
};

}  // namespace qvprt::ui
