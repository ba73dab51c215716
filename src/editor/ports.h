#pragma once
// What the editor needs from the outside world. The Qt window implements these; tests and the
// command-line program replace them. All texts are GBK; paths are the platform's own bytes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/serial_numbers.h"

namespace qvprt::layout {
struct CompiledJob;
}  // namespace qvprt::layout

namespace qvprt::importing {
class ImportSession;
}

namespace qvprt::editor {

enum class MessageIcon { None, Information, Exclamation, Question, Error };
enum class Answer { Yes, No, Cancel };

struct FileChooser {
    std::string filter;             // "QVK(*.qvk)|*.qvk|" style: pairs of title and pattern
    std::string initial_name;       // may be empty
    std::string default_extension;  // without the dot; empty for none
    bool confirm_overwrite = false;
    bool must_exist = false;
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // Yes answers true.
    virtual bool AskYesNo(std::string_view text, std::string_view caption) = 0;
    virtual Answer AskYesNoCancel(std::string_view text, std::string_view caption) = 0;
    virtual std::optional<std::string> ChooseOpenFile(const FileChooser& chooser) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileChooser& chooser) = 0;
    // The electrical symbol picker, run modally: on 确定 the symbols collected (GBK, edit form,
    // possibly none), on 取消 nothing.
    virtual std::optional<std::string> ChooseSymbols() = 0;
    // The serial-number dialog, opened with the current record's type and range; nothing on Cancel.
    virtual std::optional<SerialChoice> ChooseSerial(const SerialChoice& current) = 0;
    // The import settings (导入设置), run modally on a file already read: the user changes the
    // session's options and sees its plan; true on 确定. A front end without the dialog takes
    // the options as they stand.
    virtual bool ConfigureImport(importing::ImportSession& session) = 0;
};

// Controls whose state the view mirrors from the editor when the editor reports a change.
enum class Control {
    Material = 1004,
    MaterialParam = 1005,
    Decoration = 1006,
    Spacing = 1007,
    FontSize = 1010,
    Scale = 1011,
    Cut = 1016,
    LengthEdit = 1019,
    RepeatEdit = 1020,
    ExternalFont = 1021,
    LocalFont = 1022,
    Arrangement = 1024,
    Direction = 1025,
    Density = 1026,
    AutoLength = 1027,
    FixedLength = 1028,
    SetLength = 1030,
    CopiesEdit = 1032,
    CurrentOnly = 1039,
    CurrentAndBelow = 1040,
};
inline constexpr Control kAllControls[] = {
    Control::Material,   Control::MaterialParam, Control::Decoration,  Control::Spacing,
    Control::FontSize,   Control::Scale,         Control::Cut,         Control::LengthEdit,
    Control::RepeatEdit, Control::ExternalFont,  Control::LocalFont,   Control::Arrangement,
    Control::Direction,  Control::Density,       Control::AutoLength,  Control::FixedLength,
    Control::SetLength,  Control::CopiesEdit,    Control::CurrentOnly, Control::CurrentAndBelow,
};

class EditorView {
  public:
    virtual ~EditorView() = default;
    // An open cell editor ends and commits (the window moves the keyboard focus to the grid).
    virtual void CommitCellEditor() = 0;
    virtual void OpenCellEditor(int row, int column) = 0;
    // Opens the cell editor with the caret after the text and nothing selected, so the user types
    // on (after a mark was appended).
    virtual void ContinueCellEditor(int row, int column) = 0;
    // Opens the cell editor holding `gbk_text`, a text the commit refused, with the caret after
    // it, so the user mends it instead of typing it again.
    virtual void RetypeCellEditor(int row, int column, std::string_view gbk_text) = 0;
    // Runs `call` after the current command has returned, as a posted message would.
    virtual void PostCall(std::function<void()> call) = 0;
    // A control's entries, selection, check state, enabled state or text changed from code.
    virtual void ControlChanged(Control control) = 0;
    virtual void FocusControl(Control control) = 0;
    // The job started (true) or stopped differing from the last project file opened or saved.
    virtual void JobModifiedChanged(bool modified) = 0;
    // The job's file changed (UTF-8 path; empty: a new job with none).
    virtual void JobFileChanged(std::string_view utf8_path) = 0;
    // A short note that needs no answer (where a file was written), shown for a few seconds
    // without a message box.
    virtual void ShowNote(std::string_view text) = 0;

    // The preview strip. ShowSegments lays the compiled job out at once and keeps nothing of it:
    // the job goes when the call returns.
    virtual void SetPreviewHeight(double millimetres) = 0;
    virtual void ShowSegments(const layout::CompiledJob& job) = 0;

    // The print timer: Editor::OnPrintTimer runs once, `ms` after this call, on the window's own
    // thread; a new start replaces the one running. Nothing blocks in between.
    virtual void StartPrintTimer(int ms) = 0;
    virtual void StopPrintTimer() = 0;
};

// The status window's answer, as its buttons leave it.
enum StatusAnswer : int {
    kAnswerNone = 0,      // the buttons are shown and none was pressed
    kAnswerContinue = 1,  // 继续打印
    kAnswerCancel = 2,    // 取消打印
    kAnswerAuto = 3,      // only 取消打印 is shown: the run goes on by itself
};

// The print status window: a window of its own that shows how a print or an import is getting on.
class StatusWindowPort {
  public:
    virtual ~StatusWindowPort() = default;
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void ShowStatus() = 0;
    virtual void HideStatus() = 0;
    // At exit: the window goes for good.
    virtual void CloseStatus() = 0;
    virtual bool StatusExists() = 0;
    virtual void ShowContinueCancel(bool show) = 0;
    virtual void ShowCancelOnly(bool show) = 0;
    virtual int GetAnswer() = 0;
    // A print in parts: the part being sent and how many of the job's segments the printer has;
    // an empty text hides the line and the bar.
    virtual void ShowProgress(std::string_view text, int done, int total) = 0;
    // The box 自动继续: the next part goes as soon as the printer is ready.
    virtual bool AutoContinue() = 0;
};

}  // namespace qvprt::editor
