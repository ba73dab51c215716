#pragma once
// The window's stand-ins for the command line: message boxes become lines on stderr, questions
// and file choosers are answered from the command line, and the view shows nothing.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/null_ports.h"
#include "printing/ch375_driver.h"

namespace qvprt::cli {

// One message box as one UTF-8 line "caption: text". Line breaks inside the text become single
// spaces (trailing ones are dropped), so a message never spans lines and can be matched whole.
std::string message_line(std::string_view gbk_text, std::string_view gbk_caption);

// No command runs the symbol picker, and without the serial-number dialog a range stays as the
// file has it: both answer nothing.
class CliPrompts final : public editor::NullPrompts {
  public:
    explicit CliPrompts(std::FILE* err) : err_(err) {}

    // Paths handed to the file choosers, in the order the commands ask for them. A chooser
    // with none left is cancelled.
    void QueueFile(std::string path) { files_.push_back(std::move(path)); }

    void ShowMessage(std::string_view text, std::string_view caption,
                     editor::MessageIcon icon) override;
    // Prints the question and answers Yes only to "是否删除当前内容？" (the open command's
    // replace mode) and to the question about segments wider than their length (the output
    // goes on, warned); every other question is answered No, which leaves the job as it is.
    bool AskYesNo(std::string_view text, std::string_view caption) override;
    // Nothing is kept between runs, so an unsaved job is left as it is.
    editor::Answer AskYesNoCancel(std::string_view text, std::string_view caption) override;
    std::optional<std::string> ChooseOpenFile(const editor::FileChooser& chooser) override;
    std::optional<std::string> ChooseSaveFile(const editor::FileChooser& chooser) override;
    // The import settings come from the command line; only the sheet waits for the file, whose
    // sheets it names.
    bool ConfigureImport(importing::ImportSession& session) override;
    // --sheet: a sheet's name, or its number from 1; none: the one that opens first.
    void SetImportSheet(std::optional<std::string> sheet) { sheet_ = std::move(sheet); }
    // The sheet a preset reads on a QElectroTech project when --sheet is not given.
    void SetQetSheet(std::string sheet) { qet_sheet_ = std::move(sheet); }
    // Why the import settings refused the file (no such sheet), or empty.
    const std::string& import_refusal() const { return import_refusal_; }

  private:
    std::optional<std::string> NextFile();

    std::FILE* err_;
    std::deque<std::string> files_;
    std::optional<std::string> sheet_;
    std::string qet_sheet_;
    std::string import_refusal_;
};

// Shows nothing, but runs what a command posted when asked to.
class CliView final : public editor::NullView {
  public:
    // Runs the calls the last command posted, as the window's message loop would after it.
    void RunPosted();

    void PostCall(std::function<void()> call) override { posted_.push_back(std::move(call)); }

    // The print timer: the wait asked for, which the caller sleeps before the tick; 0: none.
    void StartPrintTimer(int ms) override { timer_ms_ = ms; }
    void StopPrintTimer() override { timer_ms_ = 0; }
    int timer_ms() const { return timer_ms_; }

  private:
    std::vector<std::function<void()>> posted_;
    int timer_ms_ = 0;
};

// With `verbose`, the print status window's texts go to `err` as "status: text", and each part of
// a print in parts as "part: ...". Nobody is there to press 继续打印: the run goes on by itself.
class CliStatus final : public editor::NullStatusWindow {
  public:
    CliStatus(std::FILE* err, bool verbose) : err_(err), verbose_(verbose) {}
    void SetStatusText(std::string_view text) override;
    void ShowProgress(std::string_view text, int done, int total) override;
    bool AutoContinue() override { return true; }
    void ShowCancelOnly(bool show) override { answer_ = show ? editor::kAnswerAuto : answer_; }
    int GetAnswer() override { return answer_; }

  private:
    std::FILE* err_;
    bool verbose_;
    int answer_ = editor::kAnswerNone;
    std::string last_part_;
};

// A driver that forwards to another one, which can be changed. The editor probes at start-up;
// the command line starts it on a quiet stand-in, so that only a print looks for the printer (once,
// as the window does when it started without one).
class ForwardingDriver final : public printing::Ch375Driver {
  public:
    explicit ForwardingDriver(printing::Ch375Driver& target) : target_(&target) {}
    void SetTarget(printing::Ch375Driver& target) { target_ = &target; }

    std::intptr_t CH375OpenDevice(std::uint32_t index) override {
        return target_->CH375OpenDevice(index);
    }
    void CH375CloseDevice(std::uint32_t index) override { target_->CH375CloseDevice(index); }
    int CH375ResetDevice(std::uint32_t index) override { return target_->CH375ResetDevice(index); }
    int CH375ReadData(std::uint32_t index, void* buffer, std::uint32_t* length) override {
        return target_->CH375ReadData(index, buffer, length);
    }
    int CH375WriteData(std::uint32_t index, const void* buffer, std::uint32_t* length) override {
        return target_->CH375WriteData(index, buffer, length);
    }
    std::int32_t CH375QueryBufUpload(std::uint32_t index) override {
        return target_->CH375QueryBufUpload(index);
    }
    std::uint32_t CH375GetUsbID(std::uint32_t index) override {
        return target_->CH375GetUsbID(index);
    }
    printing::OpenFailure last_open_failure() const override {
        return target_->last_open_failure();
    }

  private:
    printing::Ch375Driver* target_;
};

}  // namespace qvprt::cli
