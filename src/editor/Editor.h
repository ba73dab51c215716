#pragma once
// The main window's state and behaviour, without any widget toolkit. The window owns one Editor,
// turns widget events into calls of it and mirrors its state back into the widgets.

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "editor/Job.h"
#include "editor/JobHistory.h"
#include "editor/SegmentGrid.h"
#include "editor/controls.h"
#include "editor/ports.h"
#include "editor/serial_numbers.h"
#include "import/import_plan.h"
#include "import/import_rows.h"
#include "layout/compile.h"
#include "layout/measure.h"
#include "model/job_settings.h"
#include "model/segment_list.h"
#include "printing/SerialPort.h"
#include "printing/ch375_driver.h"
#include "printing/clock.h"

namespace qvprt::files {
struct ReadResult;
struct WriteResult;
}  // namespace qvprt::files

namespace qvprt::editor {

namespace testing {
struct EditorAccess;
}

// How the last file or print command ended, so that callers can act on it without reading the
// texts of its messages.
enum class Outcome { Done, Cancelled, FileError, NoPrinter, PrinterFailed, Refused };

// The application's title: captions of framework messages and questions.
inline constexpr std::string_view kAppTitle = "QvprtTest";

class Editor {
  public:
    Editor(Prompts& prompts, EditorView& view, StatusWindowPort& status,
           printing::Ch375Driver& driver, printing::Clock& clock);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Start-up without widgets: boxes and edits, grid columns, header state, the first row.
    void Initialize();
    // Exit command: asks about an unsaved job, closes what is open and answers whether the window
    // may end.
    bool OnExit();
    // The close box: asks about an unsaved job (是 saves) and answers whether the window may end.
    bool ConfirmClose();
    // Whether the job differs from the last file opened or the last project saved.
    bool IsModified() const;

    // Undo history: each changing command is one step holding the job as it was before.
    // A command still running (a posted commit of 上标 or 下标) makes both wait.
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // The names (GBK, the window's words) of the commands Undo and Redo would take back or do
    // again; empty when there is nothing.
    std::string UndoName() const;
    std::string RedoName() const;
    void Undo();
    void Redo();
    static constexpr std::size_t kMaxUndoSteps = JobHistory::kMaxSteps;
    // Bytes the history holds, roughly (rows, records and cells).
    std::size_t HistoryBytes() const { return history_.Bytes(); }
    // Rows.
    void MakeRowCurrent(int row);
    void AddRow();
    void DeleteCheckedRows();
    int OnRowClicked(int row, int column);
    void OnCheckColumnClick(int column);
    // The user ticked or cleared a row's check box.
    bool SetRowCheck(int row, bool checked);

    // Setting boxes: the user picked `position` (the box's selection is already that entry).
    void OnMaterialChanged(int position);
    void OnMaterialParamChanged(int position);
    void OnCutChanged(int position);
    void OnSpacingChanged(int position);
    void OnArrangementChanged(int position);
    void OnDensityChanged(int position);
    // The copies edit's text changed (by the user or by a write-back).
    void OnCopiesChanged(std::string_view text);
    // The user changed the text of an integer edit (1019 or 1020).
    void OnEditTextChanged(Control edit, std::string_view text);

    // Segment attribute panel. Box handlers take the box's new position.
    void OnAutoLength();
    void OnFixedLength();
    void OnSetLength();
    void OnSetRepeat();
    void OnFontSizeChanged(int position);
    void OnScaleChanged(int position);
    void OnDecorationChanged(int position);
    void OnDirectionChanged(int position);
    void OnLocalFontLibrary();
    void OnExternalFontLibrary();
    // The scope radios 1039 "当前段" and 1040 "当前段以下".
    void OnScopeChanged(bool current_only);

    // Cell editing: may the editor open on this cell (nonzero: yes).
    int OnCanEditCell(int row, int column);
    // The cell editor ended with `text` (GBK) in the cell: the cell takes it and the commit runs;
    // an edit ended by Enter moves on to the next cell when the commit is accepted, and a text it
    // refuses opens in the editor again.
    int CommitCell(int row, int column, std::string_view text, bool ended_by_enter);
    // Whether the last commit was refused (its message shown, the record kept).
    bool last_commit_refused() const { return commit_refused_; }
    // The cell editor ended by Tab (or Shift+Tab, `backwards`): the commit runs, and when it is
    // accepted the editor opens on the next editable cell of 字段内容, 下行内容, 重复, going on to
    // the next row's 字段内容 (a row is added after the last, as Enter does) or back to the
    // previous row's 重复. One undo step with the row it adds.
    void CommitCellAndTab(int row, int column, std::string_view text, bool backwards);
    // Keys on the grid while no cell editor is open. F2 or Enter: the cell to open, the current
    // cell or, when its column takes no editor, the row's 字段内容 (-1 row: none).
    std::pair<int, int> CellToEdit() const;
    // The row the keys work on: the grid's own current row, else the current row; -1 for none.
    int KeyRow() const;
    // Tab (Shift+Tab: `backwards`) on the grid while no cell editor is open: the next typed cell
    // (字段内容, 下行内容, 重复, then the next row's) from the grid's current cell, as a
    // spreadsheet moves; -1 row past either end.
    std::pair<int, int> TabCell(bool backwards) const;
    // Delete: the current text cell (字段内容, or 下行内容 when the user is in it) emptied through
    // the commit.
    void ClearCurrentTextCell();
    // Ctrl+C: the ticked rows, or the current row when none is ticked, as tab-separated text
    // (UTF-8) of 字段内容, 下行内容 and 重复, a line each, as the grid shows them; our paste takes
    // it back.
    std::string CopyRowsText() const;
    // 新建 (Ctrl+N): after the unsaved-changes question, the job as at start-up: one empty row and
    // the settings at their defaults. One undo step; the new job counts as saved.
    void NewJob();

    // The window could not hand over a committed text: it holds a character without a GBK code.
    // The cell keeps its old text.
    void OnCellTextRefused(int row, int column);

    // 32773 "上标" and 32774 "下标": a mark at the end of the text cell the user is in, committed
    // after the command has returned.
    void OnSuperscript();
    void OnSubscript();
    // Button 1033 "设置序号": the dialog's range and type into the current record, and the serial
    // mark into the text cell when neither line has one.
    void OnSerialNumbers();

    // File commands: 32775 save project, 32776 open, 32785 write the U-disk print file.
    void SaveProjectFile();
    // Ctrl+S, and 是 to the unsaved-changes question: the job's project file written again
    // without a chooser when the job was opened from or last saved to one; otherwise as
    // SaveProjectFileAs.
    void Save();
    // 另存为: the save chooser, opening on the job's project file when it has one.
    void SaveProjectFileAs();
    // The file (UTF-8 path) the job was opened from or last saved to; empty for a new job.
    const std::string& job_file() const { return job_file_; }
    bool job_file_is_project() const { return job_file_is_project_; }
    void OpenFile();
    void SaveUdiskFile();

    // 32783 "Excel导入": a workbook (.xls, .xlsx, .ods) or a CSV file, told apart by content.
    void OnExcelImport();
    // The import of a file already chosen, as the command runs it after its chooser (`path` is
    // UTF-8): the file is read once, the import settings (Prompts::ConfigureImport) shown on it,
    // and the plan they give written as one undo step. By default a workbook's rows go over the
    // grid's rows and beyond; a text file's replace them.
    void ImportSpreadsheet(const std::string& path);
    // The options the next import starts from, the sheet and the text file's delimiter and
    // encoding included (those otherwise go back to automatic for another file). The import
    // settings keep what the user chose there while the program runs.
    void SetImportOptions(const importing::ImportOptions& options);
    const importing::ImportOptions& import_options() const { return import_options_; }
    // The plan the last import worked from once its settings were accepted, written or not.
    const std::optional<importing::ImportPlan>& last_import_plan() const {
        return last_import_plan_;
    }
    // Text (UTF-8) pasted into the grid while no cell editor is open. A range of cells goes in as
    // a workbook's rows do, from the current row down; a single value into the current text cell.
    void PasteText(std::string_view utf8);

    // 32779 print: the rows of `range` (by default the ticked ones). A job longer than the
    // printer's buffer goes in parts: the first at once, each further one from OnPrintTimer once
    // the user (or the box 自动继续) says go and the printer is ready. A print that stopped between
    // parts is remembered until the job changes, and the next print of the same rows offers to
    // go on from there.
    void OnPrint(const printing::PrintRange& range = {});
    // The print timer's tick.
    void OnPrintTimer();
    // Whether a print in parts waits for its next part.
    bool printing_in_parts() const { return print_run_.has_value(); }
    bool timer_pending() const { return timer_pending_; }
    // The rows (0-based) whose printable segment in `job` is wider than its fixed length.
    static std::vector<int> OverflowingRows(const layout::CompiledJob& job);
    // Before a compiled job goes out: when segments of it overflow, asks whether to go on; 否
    // makes the first of them current and answers false (the outcome is Cancelled).
    bool ConfirmOverflow(const layout::CompiledJob& job);
    // 32782 "打印预览": compiles in the edit form and shows the job in the preview strip. From
    // then on the strip is laid out again after every command that changes the job.
    void OnPreview();
    // Printable height of the material for the preview; nothing for a parameter index the material
    // does not have, which leaves the strip's height as it was.
    static std::optional<double> PreviewHeightMm(const model::JobSettings& settings);
    // 32784 "电气符号": the picker's symbols appended to the current row's text cell.
    void InsertSymbol();
    // Opens the printer once to see whether one is there; tells the user when none answers.
    // Answers 1 when a printer was opened, else 0.
    int ProbePrinter();

    // What goes out now: every row compiled in `form` and measured. The job is not changed.
    layout::CompiledJob Compile(layout::Form form) const;
    // The records as they stand, uncompiled (what a file held once read), ticked as the rows are.
    layout::CompiledJob StoredRecords() const;

    // The three integer edits as a block, in the order 1019, 1020, 1032. Reading stops at the first
    // edit that holds no integer, with "请键入一个整数。", and answers false.
    bool ReadEdits();
    void WriteEdits();

    // The record's text as the two text cells show it: codes become the marks again.
    static std::pair<std::string, std::string> CellsFromRecordText(const model::SegmentNode& n);

    // The next print probes for a printer again, as after a start without one.
    void ForgetPrinter() { usb_ready_ = 0; }

    // --- state the window, the command-line program and the tests read ---
    const model::JobSettings& settings() const { return settings_; }
    // The records, one per grid row in grid order.
    const model::SegmentList& segments() const { return segments_; }
    const model::SegmentNode* current_segment() const { return current_segment_; }
    int current_row() const { return current_row_; }
    // The grid the window's table view shows. The view only reads it: check boxes go through
    // SetRowCheck, the cell the user moved to through OnGridCursor, texts through CommitCell.
    const SegmentGrid& grid() const { return grid_; }
    // The one listener that mirrors the grid (the window's item model).
    void SetGridListener(SegmentGridListener* listener) { grid_.SetListener(listener); }
    // The user clicked a cell, moved with the keys or opened an editor: the grid's own current row
    // and column (-1 row: a click that hit no row). This is not a change to the job.
    void OnGridCursor(int row, int column);
    // Markers the last import or paste left out as over-long.
    int overlong_count() const { return overlong_count_; }
    int usb_ready() const { return usb_ready_; }
    const printing::CSerialPort& printer_link() const { return printer_link_; }
    int printed_upto() const { return printed_upto_; }
    int length_edit_value() const { return length_edit_value_; }
    int repeat_edit_value() const { return repeat_edit_value_; }
    int copies_edit_value() const { return copies_edit_value_; }
    const Controls& controls() const { return controls_; }
    Outcome last_outcome() const { return last_outcome_; }

  private:
    friend struct testing::EditorAccess;

    JobSnapshot TakeSnapshot();
    // Restores the job and tells the view about every control, the rows and the preview height.
    void RestoreSnapshot(JobSnapshot s);
    // Whether the job now is the job of `s` (measures and the current row aside).
    bool SameJobAsNow(const JobSnapshot& s) const;
    // The settings and controls an undo step holds beside the rows.
    EditorState State() const;
    void MarkSaved();
    // The job changed: once 打印预览 has shown the strip, it is laid out again after the command.
    void PreviewJobChanged();
    // Lays the strip out from the job compiled in the edit form.
    void RefreshPreview();
    bool preview_shown_ = false;
    bool preview_refresh_posted_ = false;
    // Tells the view when the job starts or stops differing from the saved one.
    void TellModified();
    // Held for the length of anything that may change a control: when the outermost one ends, the
    // view hears of every control whose state differs from before, so no command reports its
    // changes by hand. Every Step holds one.
    class ControlsWatch {
      public:
        explicit ControlsWatch(Editor& e);
        ~ControlsWatch();
        ControlsWatch(const ControlsWatch&) = delete;
        ControlsWatch& operator=(const ControlsWatch&) = delete;

      private:
        Editor& e_;
        // The command's cell changes reach the view as one, the attribute cells shown at its end
        // among them.
        SegmentGrid::Batch batch_;
    };
    int watch_depth_ = 0;
    Controls controls_before_;
    // Reports every control whose state differs from `before` (all of them without one).
    void AnnounceControls(const Controls* before);
    // Held for the length of a command: the job before it becomes an undo step named `name` (UTF-8,
    // the window's words) when the command changed it. Nested steps belong to the outermost one.
    class Step {
      public:
        Step(Editor& e, const char* name);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        Editor& e_;
        ControlsWatch watch_;
    };
    // For a call the command posts: the command's step stays open until the call has run, so
    // both are one step.
    std::function<void()> WithinStep(std::function<void()> call);
    int step_depth_ = 0;
    std::optional<JobSnapshot> step_before_;
    const char* step_name_ = "";
    JobHistory history_;
    std::optional<JobSnapshot> saved_;
    bool told_modified_ = false;

    // Rows and records come and go through the job (Job), which keeps them paired; these also let
    // go of the current record when it goes.
    const model::SegmentNode* InsertRow(int row) { return job_.InsertRow(row, settings_); }
    const model::SegmentNode* EraseRow(int row);
    void ClearRows();
    int AppendRows(model::SegmentList&& read) { return job_.AppendRows(std::move(read)); }

    // A record with the defaults and its row at `row`, as the add-row command makes it.
    const model::SegmentNode* NewDefaultRow(int row);

    // Import: the record of 1-based `row`, rows with the defaults appended up to it; nullptr past
    // the grid's last row. The cursor remembers the last record found.
    struct ImportCursor {
        int index = -1;
        const model::SegmentNode* record = nullptr;
    };
    model::SegmentNode* ImportTarget(int row, ImportCursor& cursor);
    void WriteImportedRow(model::SegmentNode& n, int index, const std::string& line1,
                          const std::string& line2, int repeat);
    // A written row's record fitted as a typed one is: the font library's scaling, the automatic
    // font size of a fixed length, the measure.
    void FitImported(model::SegmentNode& n) const;
    // A record takes an imported marker's two lines as the written row's record does: the text,
    // a two-line size, the fit.
    void TakeImportedText(model::SegmentNode& n, std::string_view line1,
                          std::string_view line2) const;
    // What the plan needs of the open job.
    importing::GridShape ImportGridShape() const;
    // Writes the plan's markers. `fallback_row` is the row fitted after a row whose markers were
    // all refused while none is written yet (the row current before the import), or -1.
    // Answers the number written.
    int WriteImportRows(const importing::ImportPlan& plan, int fallback_row);
    void ReportImport(const importing::ImportPlan& plan);
    importing::ImportOptions import_options_;
    // The file the options' sheet, delimiter and encoding were chosen for; empty: the next file.
    std::string import_options_file_;
    // The kind of file the options were last used on; none: given for every kind (the command
    // line). A kind that starts from other settings (a QElectroTech project) gets its own.
    std::optional<files::SheetKind> import_options_kind_ = files::SheetKind::Unknown;
    std::optional<importing::ImportPlan> last_import_plan_;
    void PasteValue(const std::string& utf8);

    void ShowMessage(std::string_view utf8_text, std::string_view utf8_caption,
                     MessageIcon icon = MessageIcon::None);
    // Selection set from code: an entry out of range selects nothing.
    static void SelectEntry(ComboBox& box, int selection);
    // The current row's font size, scaling, decoration and direction in their boxes, by selection
    // only (the boxes' handlers do not run).
    void ShowRowAttributes(const model::SegmentNode& n);
    // Runs `apply(record, row)` on the current record, and on every record below it unless the
    // scope is "当前段".
    template <typename F>
    void ScopeWalk(F&& apply);
    // Refits the font size of a fixed-length segment whose size is automatic.
    void Refit(model::SegmentNode& n) const;
    // Applies `change` to `n`; when the text then no longer fits its segment, puts back the fields
    // `kept(n)` names (a std::tie of them) and answers false. Whatever else the change set stays.
    template <typename Kept, typename Change>
    bool ChangeIfFits(model::SegmentNode& n, Kept kept, Change change) {
        const auto before =
            std::apply([](const auto&... f) { return std::make_tuple(f...); }, kept(n));
        change(n);
        if (!layout::SegmentOverflows(n, settings_)) {
            return true;
        }
        kept(n) = before;
        return false;
    }
    // A command wrote into a text cell of the current row: the row is fitted, measured and
    // checked as a typed commit is. A refused text leaves the cells as `before` (the two text
    // cells); answers whether the text was taken.
    bool CommitCommandText(int row, int column, const std::pair<std::string, std::string>& before);
    void SetFontLibrary(bool external);
    void AppendScriptMark(bool superscript);
    // The commit of the text a cell now holds; `before` is what the two text cells held, put
    // back when the text is refused.
    int OnCellChanged(int row, int column, bool ended_by_enter,
                      const std::pair<std::string, std::string>& before);
    // A typed commit; `keep_refused`: the user ended the editor with a key (Enter, Tab), and a
    // text refused for its length opens in it again.
    int CommitTyped(int row, int column, std::string_view text, bool ended_by_enter,
                    bool keep_refused);
    // Whether the last commit was refused (its message shown, the record kept).
    bool commit_refused_ = false;
    // Whether the record's second line may be opened: a single-line record of a label at a font
    // size too large for two lines may not.
    bool CanEditSecondLine(const model::SegmentNode& n) const;
    // The boxes, radios and edits as at start-up.
    void ResetControls();
    void ApplyFileSettings(const files::ReadResult& file);
    // The save chooser, then the cell editor committed; nothing when the user cancels.
    std::optional<std::string> ChooseSaveTarget(const char* filter, const char* initial_name);
    // Writes the job to the project file `path` (UTF-8); it is the job's file from then on.
    void WriteProjectFile(const std::string& path);
    void SetJobFile(const std::string& path, bool project);
    std::string job_file_;
    bool job_file_is_project_ = false;
    // Shows a failed write's message; answers whether the write succeeded.
    bool ReportWrite(const files::WriteResult& r);
    // After a save, U-disk write or print: the rows its compilation cut, once.
    void ReportCutRows(int cut_count);

    // A print in parts while it runs.
    struct PrintRun {
        layout::CompiledJob job;
        std::vector<printing::PrintStream> plan;
        std::size_t next = 0;  // the stream to send next
        int done = 0;          // segments of the plan the printer has
        int total = 0;
        printing::PrintRange range;
        JobSnapshot job_then;  // the job as it was printed, to know it again
        bool offered = false;  // the buttons were shown since the last part went
    };
    // Where a print in parts stopped: the printer had every stream before `next`.
    struct PrintStop {
        enum class Kind { Cancelled, Failed, Gone };
        JobSnapshot job;
        printing::PrintRange range;
        std::size_t next = 0;
        int last_segment = 0;  // 段号 of the last segment the printer has, and of the next
        int next_segment = 0;
    };
    // The stream to begin with: 0, or where the last print of the same job and rows stopped when
    // the user says so; nothing when the user cancels.
    std::optional<std::size_t> AskResumePoint(const printing::PrintRange& range);
    // A print in parts waits for its next part: says so, and answers true.
    bool RefuseWhilePrinting();
    void SendNextPart(bool first);
    void StopPrintRun(PrintStop::Kind kind);
    // "第2/3部分：第413-824段", with the copy when there are several.
    std::string PartText(std::size_t index) const;
    std::optional<PrintRun> print_run_;
    std::optional<PrintStop> print_stop_;
    bool timer_pending_ = false;

    model::JobSettings settings_;
    Job job_;
    // The job's two halves under their own names.
    // Read-only: a record changes through job_.Edit, which tells undo and the grid.
    const model::SegmentList& segments_ = job_.records();
    const model::SegmentNode* current_segment_ = nullptr;
    // The current record for a change.
    model::SegmentNode& EditCurrent() { return job_.Edit(current_row_, *current_segment_); }
    // Two current rows, both from the window this program grew out of, and both in an undo step
    // because undo restores the grid as the user saw it:
    // - current_row_ is the row the commands work on (the star; current_segment_ is its record),
    //   -1 when none. Only MakeRowCurrent sets it, and it selects the same row in the grid.
    // - the grid's own current row is where the last click or arrow key landed: -1 after a click
    //   below the last row, and the row the Up and Down keys move from. The view sets it through
    //   OnGridCursor, just before a click's row handler makes that row current as well.
    int current_row_ = -1;
    SegmentGrid& grid_ = job_.grid();
    int overlong_count_ = 0;
    int usb_ready_ = 0;
    printing::CSerialPort printer_link_;
    int printed_upto_ = 0;
    // What the length edit holds between construction and Initialize, which sets
    // model::kDefaultLengthMm; a test that reads the editor before start-up sees this.
    static constexpr int kLengthEditBeforeStart = 25;
    int length_edit_value_ = kLengthEditBeforeStart;
    int repeat_edit_value_ = 1;
    int copies_edit_value_ = 0;
    Controls controls_;
    // Set by the file and print commands; the window ignores it. An empty U-disk print file and an
    // append past the row limit count as refused, a file without any segment as a file error.
    Outcome last_outcome_ = Outcome::Done;
    Prompts& prompts_;
    EditorView& view_;
    StatusWindowPort& status_;
    printing::Ch375Driver& driver_;
    printing::Clock& clock_;
};

}  // namespace qvprt::editor
