#pragma once
// Ports that do nothing and answer as a dismissed box would (No, Cancel, nothing chosen), for the
// front ends without a window and for fakes, which override only what they look at.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/ports.h"

namespace qvprt::editor {

class NullPrompts : public Prompts {
  public:
    void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}
    bool AskYesNo(std::string_view, std::string_view) override { return false; }
    Answer AskYesNoCancel(std::string_view, std::string_view) override { return Answer::Cancel; }
    std::optional<std::string> ChooseOpenFile(const FileChooser&) override { return std::nullopt; }
    std::optional<std::string> ChooseSaveFile(const FileChooser&) override { return std::nullopt; }
    std::optional<std::string> ChooseSymbols() override { return std::nullopt; }
    std::optional<SerialChoice> ChooseSerial(const SerialChoice&) override { return std::nullopt; }
    // Without the dialog the import takes its options as they stand.
    bool ConfigureImport(importing::ImportSession&) override { return true; }
};

class NullView : public EditorView {
  public:
    void CommitCellEditor() override {}
    void OpenCellEditor(int, int) override {}
    void ContinueCellEditor(int, int) override {}
    void RetypeCellEditor(int, int, std::string_view) override {}
    // Dropped: nothing runs after a command here.
    void PostCall(std::function<void()>) override {}
    void ControlChanged(Control) override {}
    void FocusControl(Control) override {}
    void JobModifiedChanged(bool) override {}
    void JobFileChanged(std::string_view) override {}
    void ShowNote(std::string_view) override {}
    void SetPreviewHeight(double) override {}
    void ShowSegments(const layout::CompiledJob&) override {}
    void StartPrintTimer(int) override {}
    void StopPrintTimer() override {}
};

class NullStatusWindow : public StatusWindowPort {
  public:
    void SetStatusText(std::string_view) override {}
    void ShowStatus() override {}
    void HideStatus() override {}
    void CloseStatus() override {}
    bool StatusExists() override { return false; }
    void ShowContinueCancel(bool) override {}
    void ShowCancelOnly(bool) override {}
    int GetAnswer() override { return kAnswerNone; }
    void ShowProgress(std::string_view, int, int) override {}
    bool AutoContinue() override { return false; }
};

}  // namespace qvprt::editor
