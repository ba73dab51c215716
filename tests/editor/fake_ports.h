#pragma once
// Scripted stand-ins for the window: every message is recorded (as UTF-8, for readable
// expectations) and every question and file chooser is answered from a script.

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/Editor.h"
#include "editor/editor_access.h"
#include "editor/null_ports.h"
#include "printing/clock.h"
#include "printing/sim_printer.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::editor::testing {

// A folder of the running test's own in the system's temporary folder, made empty and removed
// again when the test ends.
class TestFolder {
  public:
    explicit TestFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct Shown {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    MessageIcon icon;
    bool operator==(const Shown&) const = default;
};

class FakePrompts : public NullPrompts {
  public:
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
        messages.push_back({text::gbk_to_utf8(text), text::gbk_to_utf8(caption), icon});
    }
    bool AskYesNo(std::string_view text, std::string_view caption) override {
        questions.push_back(
            {text::gbk_to_utf8(text), text::gbk_to_utf8(caption), MessageIcon::Question});
        if (answers.empty()) {
            unexpected = true;
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    Answer AskYesNoCancel(std::string_view text, std::string_view caption) override {
        questions.push_back(
            {text::gbk_to_utf8(text), text::gbk_to_utf8(caption), MessageIcon::Question});
        if (three_way.empty()) {
            unexpected = true;
            return Answer::Cancel;
        }
        const Answer a = three_way.front();
        three_way.pop_front();
        return a;
    }
    std::optional<std::string> ChooseOpenFile(const FileChooser& c) override { return Choose(c); }
    std::optional<std::string> ChooseSaveFile(const FileChooser& c) override { return Choose(c); }
    std::optional<std::string> ChooseSymbols() override {
        ++symbol_runs;
        return Next(symbols);
    }
    std::optional<SerialChoice> ChooseSerial(const SerialChoice& current) override {
        serial_shown.push_back(current);
        return Next(serials);
    }

    // The import settings: `configure_import` plays the user (none: 确定 at once).
    bool ConfigureImport(importing::ImportSession& session) override {
        ++import_dialogs;
        return configure_import ? configure_import(session) : true;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> v;
        for (const auto& m : messages) {
            v.push_back(m.text);
        }
        return v;
    }

    std::vector<Shown> messages;
    std::vector<Shown> questions;
    std::deque<bool> answers;
    std::deque<Answer> three_way;
    std::deque<std::optional<std::string>> files;     // nullopt: the user cancels
    std::deque<std::optional<SerialChoice>> serials;  // the dialog's answers; nullopt: Cancel
    std::vector<SerialChoice> serial_shown;           // what each dialog opened with
    std::vector<FileChooser> choosers;
    std::deque<std::optional<std::string>> symbols;  // the picker's answers; nullopt: 取消
    int symbol_runs = 0;
    std::function<bool(importing::ImportSession&)> configure_import;
    int import_dialogs = 0;
    bool unexpected = false;  // a question, chooser or picker came without a scripted answer

  private:
    std::optional<std::string> Choose(const FileChooser& c) {
        choosers.push_back(c);
        return Next(files);
    }
    // The next scripted answer; none left is a cancel the test did not expect.
    template <typename T>
    std::optional<T> Next(std::deque<std::optional<T>>& script) {
        if (script.empty()) {
            unexpected = true;
            return std::nullopt;
        }
        auto a = script.front();
        script.pop_front();
        return a;
    }
};

class FakeView : public NullView {
  public:
    void CommitCellEditor() override { ++commits; }
    void OpenCellEditor(int row, int column) override { opened.push_back({row, column}); }
    void ContinueCellEditor(int row, int column) override { continued.push_back({row, column}); }
    void RetypeCellEditor(int row, int column, std::string_view gbk_text) override {
        retyped.push_back({row, column, std::string(gbk_text)});
    }
    void PostCall(std::function<void()> call) override { posted.push_back(std::move(call)); }
    void ControlChanged(Control c) override { changed.push_back(c); }
    void FocusControl(Control c) override { focused.push_back(c); }
    void JobModifiedChanged(bool m) override { modified = m; }
    void JobFileChanged(std::string_view path) override { job_file = std::string(path); }
    void ShowNote(std::string_view text) override { notes.emplace_back(text); }
    std::vector<std::string> notes;  // GBK
    void SetPreviewHeight(double mm) override { preview_heights.push_back(mm); }
    // What the strip was given, kept as the texts of the records it would draw (enabled, not
    // empty) with "*" before the current one.
    void ShowSegments(const layout::CompiledJob& job) override {
        ++previews;
        shown.clear();
        for (const model::SegmentNode& n : job.records) {
            if (n.enabled != 0 && n.text_length != 0) {
                shown.push_back((n.is_current != 0 ? "*" : "") +
                                text::gbk_to_utf8(std::string_view(n.text.data(), n.text_length)));
            }
        }
    }
    // The print timer: the period asked for last, 0 when stopped.
    void StartPrintTimer(int ms) override {
        timer_ms = ms;
        timer_starts.push_back(ms);
    }
    void StopPrintTimer() override { timer_ms = 0; }
    int timer_ms = 0;
    std::vector<int> timer_starts;
    void RunPosted() {
        while (!posted.empty()) {
            auto call = std::move(posted.front());
            posted.erase(posted.begin());
            call();
        }
    }

    int commits = 0;
    std::vector<std::pair<int, int>> opened;
    std::vector<std::pair<int, int>> continued;  // editors opened to type on
    std::string job_file;                        // the last file the window was told of
    struct Retyped {
        int row, column;
        std::string text;  // GBK
        bool operator==(const Retyped&) const = default;
    };
    std::vector<Retyped> retyped;  // editors opened again on a refused text
    std::vector<std::function<void()>> posted;
    std::vector<Control> changed;
    std::vector<Control> focused;
    std::vector<double> preview_heights;
    int previews = 0;
    std::vector<std::string> shown;
    bool modified = false;  // as the title shows it
};

// The status window's texts (UTF-8) and what was done to it ("<show>", "<hide>"...), in order.
class FakeStatusWindow : public NullStatusWindow {
  public:
    void SetStatusText(std::string_view t) override { log.push_back(text::gbk_to_utf8(t)); }
    void ShowStatus() override { log.push_back("<show>"); }
    void HideStatus() override { log.push_back("<hide>"); }
    void CloseStatus() override {
        log.push_back("<close>");
        exists = false;
    }
    bool StatusExists() override { return exists; }
    // The buttons behave as the window's do: showing both clears the answer, showing only
    // 取消打印 makes it automatic; `answer` is what the user pressed.
    void ShowContinueCancel(bool s) override {
        log.push_back(s ? "<both>" : "<none>");
        if (s == both_shown) {
            return;
        }
        both_shown = s;
        if (s) {
            answer = kAnswerNone;
        }
    }
    void ShowCancelOnly(bool s) override {
        if (s == cancel_only_shown) {
            return;
        }
        cancel_only_shown = s;
        if (s) {
            answer = kAnswerAuto;
        }
    }
    int GetAnswer() override { return answer; }
    void ShowProgress(std::string_view t, int done, int total) override {
        progress = text::gbk_to_utf8(t);
        progress_done = done;
        progress_total = total;
        if (!progress.empty()) {
            parts.push_back(progress + " " + std::to_string(done) + "/" + std::to_string(total));
        }
    }
    bool AutoContinue() override { return auto_continue; }
    // The user presses a button, as the window's handlers do.
    void PressContinue() { answer = kAnswerContinue; }
    void PressCancel() {
        answer = kAnswerCancel;
        both_shown = false;
        cancel_only_shown = false;
        log.push_back("<hide>");
    }

    std::vector<std::string> log;
    bool exists = true;
    bool both_shown = false;
    bool cancel_only_shown = false;
    int answer = kAnswerNone;
    bool auto_continue = false;
    std::string progress;
    int progress_done = 0;
    int progress_total = 0;
    std::vector<std::string> parts;  // every progress line shown, with its count
};

class FakeClock : public printing::VirtualClock {
  public:
    void Sleep(int ms) override {
        sleeps.push_back(ms);
        VirtualClock::Sleep(ms);
    }
    std::vector<int> sleeps;
};

// An editor after start-up, with its fakes and a simulated printer.
struct EditorFixture {
    FakePrompts prompts;
    FakeView view;
    FakeStatusWindow status;
    printing::SimPrinter printer;
    FakeClock clock;
    Editor editor{prompts, view, status, printer, clock};

    // `start` false leaves the start-up to the test, so it can set the printer up first.
    explicit EditorFixture(bool start = true) {
        if (start) {
            editor.Initialize();
        }
    }

    // Cell text as UTF-8.
    std::string Cell(int row, int column) const {
        return text::gbk_to_utf8(editor.grid().GetItemText(row, column));
    }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            editor.AddRow();
        }
    }
    // Types rows of text (UTF-8) into the grid as a user would, each committed.
    void TypeRows(const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                editor.AddRow();
            }
            const int row = static_cast<int>(i);
            editor.OnRowClicked(row, COL_TEXT);
            editor.CommitCell(row, COL_TEXT, text::gbk(texts[i]), false);
        }
    }
};

}  // namespace qvprt::editor::testing
