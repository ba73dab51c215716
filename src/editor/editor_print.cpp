// The print command: probe, open, compile in the printer's form, reset, send, report. A job longer
// than the printer's buffer goes in parts; between two parts the window stays free, and the print
// timer asks the printer when it is ready for the next.
#include "editor/Editor.h"
#include "printing/job_stream.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::editor {

namespace {
// Device index handed to driver_.CH375ResetDevice just before the data transfer starts.
constexpr std::uint32_t kDevice = 0;
// Pause after the last data has gone out, before the status box is hidden; used both for a
// single-part job and at the end of a multi-part run.
constexpr int kAfterJobWaitMs = 2000;
// The first look after a part: about the time a printer needs to start on it.
constexpr int kFirstLookMs = 7551;
// Then once a second, until the user or the printer says go.
constexpr int kNextLookMs = 1000;
// Pause between the continue command and the next part's data, taken only for parts after the
// first.
constexpr int kBeforePartWaitMs = 1000;

// Turns a zero-based record index into the one-based segment number the user sees: index 0 shows
// as 1.
int Row(int index) {
    return index + 1;
}
}  // namespace

// Returns 1 when the printer is found and 0 otherwise; OnPrint stores this in usb_ready_ and
// probes only while that is 0.
int Editor::ProbePrinter() {
    const printing::ProbeResult r = printer_link_.probe_printer();
    if (r.found) {
        return 1;
    }
    std::string message = "端口打开错误, 请确认打印机已经正确联机！";
    // Only a permission failure adds the udev hint; every other failure shows just the base
    // message.
    if (r.failure == printing::OpenFailure::kNoPermission) {
        message +=
            "\n已找到打印机，但系统拒绝了访问：请安装打印机的访问规则（udev 规则），"
            "然后重新插拔打印机。";
    }
    ShowMessage(message, kAppTitle, MessageIcon::Exclamation);
    return 0;
}

// Gives the index of the plan part to start from: 0 for a fresh start, nullopt when the user
// cancels. A remembered stop is used once and then forgotten, whatever the answer.
std::optional<std::size_t> Editor::AskResumePoint(const printing::PrintRange& range) {
    if (!print_stop_) {
        return 0;
    }
    // A stop from another range, or from a job that has changed since, is dropped without asking.
    if (!(print_stop_->range == range) || !SameJobAsNow(print_stop_->job)) {
        print_stop_.reset();
        return 0;
    }
    const Answer a = prompts_.AskYesNoCancel(
        text::gbk(text::Format("上次打印到第%d段，是否从第%d段继续？", print_stop_->last_segment,
                               print_stop_->next_segment)),
        text::gbk("提示"));
    if (a == Answer::Cancel) {
        return std::nullopt;
    }
    // Yes resumes at the part after the last one the printer took; for example, if parts 0 and 1
    // were sent, next is 2. No starts again at 0.
    const std::size_t from = a == Answer::Yes ? print_stop_->next : 0;
    print_stop_.reset();
    return from;
}

// While a multi-part run waits between parts, a new print is refused and the outcome becomes
// Refused.
bool Editor::RefuseWhilePrinting() {
    if (!print_run_) {
        return false;
    }
    ShowMessage("当前打印尚未完成，请先继续或取消打印！", "提示");
    last_outcome_ = Outcome::Refused;
    return true;
}

void Editor::OnPrint(const printing::PrintRange& range) {
    // Done is the default; each early exit below overwrites it.
    last_outcome_ = Outcome::Done;
    if (RefuseWhilePrinting()) {
        return;
    }
    view_.CommitCellEditor();
    const std::optional<std::size_t> from = AskResumePoint(range);
    if (!from) {
        last_outcome_ = Outcome::Cancelled;
        return;
    }
    // The job as it goes out, and the last check of it, before the printer is looked for: the
    // question then waits on nothing held open.
    layout::CompiledJob job = printing::select_range(Compile(layout::Form::Printer), range);
    if (!ConfirmOverflow(job)) {
        return;
    }
    if (usb_ready_ == 0) {
        usb_ready_ = ProbePrinter();
        if (usb_ready_ == 0) {
            last_outcome_ = Outcome::NoPrinter;
            return;
        }
    }
    // Opening the link is a separate step from the probe: a printer that was found can still fail
    // to open.
    if (!printer_link_.open()) {
        status_.HideStatus();
        ShowMessage("打开端口错误！", "提示");
        last_outcome_ = Outcome::NoPrinter;
        return;
    }
    auto status = [this](const char* utf8) { status_.SetStatusText(text::gbk(utf8)); };
    status("正在处理打印数据...");
    status_.ShowProgress({}, 0, 0);
    status_.ShowStatus();
    // Read before the job may be moved into print_run_, so ReportCutRows gets the count on every
    // branch below.
    const int cut_count = job.cut_count;
    std::vector<printing::PrintStream> plan = printing::plan_print(job);

    status("");
    status_.ShowStatus();
    status("正在读取打印机状态...");
    driver_.CH375ResetDevice(kDevice);

    status("");
    status_.ShowStatus();
    status("正在传输打印数据...");

    using Send = printing::SendResult::Status;
    // Nothing to print: the link still gets send_command(true) before it is closed.
    if (plan.empty()) {
        status_.HideStatus();
        ShowMessage("没有选择（或录入）打印内容！", "提示");
        printer_link_.send_command(true);
        printer_link_.close();
        last_outcome_ = Outcome::Refused;
    } else if (plan.size() == 1) {
        const printing::SendResult sent = printer_link_.send_part(job, plan.front());
        printed_upto_ = sent.records;
        if (sent.status == Send::Sent) {
            status("全部打印内容传输完成，请等待打印结束！");
            clock_.Sleep(kAfterJobWaitMs);
            status_.HideStatus();
            printer_link_.close();
        } else {
            // The printer did not take the whole job: never report it as sent.
            status_.HideStatus();
            ShowMessage("打印数据传输失败，请检查打印机连接后重新打印！", "提示");
            printer_link_.close();
            last_outcome_ = Outcome::PrinterFailed;
        }
    } else {
        // Several parts: the run keeps the job, plan and snapshot, sends the first part now and
        // leaves the rest to the print timer.
        print_run_.emplace();
        print_run_->job = std::move(job);
        print_run_->plan = std::move(plan);
        // A resume index beyond this plan's parts starts from the beginning.
        print_run_->next = *from < print_run_->plan.size() ? *from : 0;
        print_run_->range = range;
        print_run_->job_then = TakeSnapshot();
        // Parts before next add to done and the rest to total; then done is added into total. For
        // example, with parts of 10, 10 and 5 records and next = 1: done = 10, total = 15, then
        // 25, so progress starts at 10/25.
        for (std::size_t i = 0; i < print_run_->plan.size(); ++i) {
            (i < print_run_->next ? print_run_->done : print_run_->total) +=
                print_run_->plan[i].part.records;
        }
        print_run_->total += print_run_->done;
        SendNextPart(true);
    }
    ReportCutRows(cut_count);
}

std::string Editor::PartText(std::size_t index) const {
    const PrintRun& run = *print_run_;
    const printing::PrintStream& s = run.plan[index];
    std::string t = text::Format("第%d/%d部分：第%d-%d段", static_cast<int>(index) + 1,
                                 static_cast<int>(run.plan.size()), Row(s.part.first_row),
                                 Row(s.part.last_row));
    // The copy suffix appears only when the last stream's copy is above 0, and that value plus one
    // is shown as the copy count.
    if (run.plan.back().copy > 0) {
        t += text::Format("（第%d/%d份）", s.copy + 1, run.plan.back().copy + 1);
    }
    return t;
}

// first is true only when called from OnPrint: the first part follows the device reset directly,
// with no continue command and no pause.
void Editor::SendNextPart(bool first) {
    PrintRun& run = *print_run_;
    const printing::PrintStream& s = run.plan[run.next];
    // Cleared so that an answer left in the window from earlier counts only after this wait shows
    // its buttons again.
    run.offered = false;
    if (!first) {
        status_.ShowContinueCancel(false);
        status_.ShowCancelOnly(false);
        status_.SetStatusText(text::gbk("正在传输下次打印数据！"));
    }
    status_.ShowProgress(text::gbk(PartText(run.next)), run.done, run.total);
    if (!first) {
        if (!printer_link_.send_command(false)) {
            StopPrintRun(PrintStop::Kind::Gone);
            return;
        }
        clock_.Sleep(kBeforePartWaitMs);
    }
    // On failure next is not advanced, so the part that failed becomes the resume point.
    const printing::SendResult sent = printer_link_.send_part(run.job, s);
    if (sent.status != printing::SendResult::Status::Sent) {
        StopPrintRun(PrintStop::Kind::Failed);
        return;
    }
    printed_upto_ = sent.records;
    run.done += s.part.records;
    ++run.next;
    status_.ShowProgress(text::gbk(PartText(run.next - 1)), run.done, run.total);
    // After the last part the link is closed, printed_upto_ goes back to 0 and the run is dropped.
    if (run.next == run.plan.size()) {
        printer_link_.close();
        printed_upto_ = 0;
        status_.SetStatusText(text::gbk("全部打印内容传输完成，请等待打印完成！"));
        clock_.Sleep(kAfterJobWaitMs);
        status_.HideStatus();
        status_.ShowProgress({}, 0, 0);
        print_run_.reset();
        last_outcome_ = Outcome::Done;
        return;
    }
    status_.SetStatusText(text::gbk(
        text::Format("当前打印到%d段！等本次打印完成后，再继续打印！", Row(s.part.last_row))));
    // The timer is one-shot: OnPrintTimer stops it first and restarts it when it has to look
    // again.
    timer_pending_ = true;
    view_.StartPrintTimer(kFirstLookMs);
}

void Editor::OnPrintTimer() {
    view_.StopPrintTimer();
    timer_pending_ = false;
    if (!print_run_) {
        return;
    }
    // The window keeps its answer from run to run: 取消打印 counts only once this run offered it.
    if (print_run_->offered && status_.GetAnswer() == kAnswerCancel) {
        StopPrintRun(PrintStop::Kind::Cancelled);
        return;
    }
    // The box may change while the run waits: each look shows the buttons it asks for.
    if (status_.AutoContinue()) {
        status_.ShowContinueCancel(false);
        status_.ShowCancelOnly(true);
    } else {
        status_.ShowCancelOnly(false);
        status_.ShowContinueCancel(true);
    }
    print_run_->offered = true;
    const int answer = status_.GetAnswer();
    // Only Continue or Auto asks the printer; a busy printer or any other answer leads to another
    // look a second later.
    if (answer == kAnswerContinue || answer == kAnswerAuto) {
        switch (printer_link_.query_state()) {
            case printing::PrinterState::Ready:
                SendNextPart(false);
                return;
            case printing::PrinterState::Gone:
                StopPrintRun(PrintStop::Kind::Gone);
                return;
            case printing::PrinterState::Busy:
                break;
        }
    }
    timer_pending_ = true;
    view_.StartPrintTimer(kNextLookMs);
}

void Editor::StopPrintRun(PrintStop::Kind kind) {
    // The run is moved out and print_run_ cleared before any message box, so no print command sees
    // a half-stopped run.
    PrintRun run = std::move(*print_run_);
    print_run_.reset();
    view_.StopPrintTimer();
    timer_pending_ = false;
    status_.ShowContinueCancel(false);
    status_.ShowCancelOnly(false);
    status_.HideStatus();
    status_.ShowProgress({}, 0, 0);
    printer_link_.close();
    last_outcome_ =
        kind == PrintStop::Kind::Cancelled ? Outcome::Cancelled : Outcome::PrinterFailed;

    std::string message = kind == PrintStop::Kind::Cancelled ? "已取消打印。"
                          : kind == PrintStop::Kind::Failed ? "打印数据传输失败，请检查打印机连接！"
                                                            : "打印机没有应答，连接已中断！";
    // No part was accepted, so no stop is kept. A cancel says nothing; a failure gets the generic
    // transfer message.
    if (run.next == 0) {
        if (kind != PrintStop::Kind::Cancelled) {
            ShowMessage("打印数据传输失败，请检查打印机连接后重新打印！", "提示");
        }
        return;
    }
    // The printer holds every part before `next` whole; the rest is remembered for the next print.
    const printing::PrintStream& last = run.plan[run.next - 1];
    // A stop always happens with at least one part unsent, so next still names a valid part.
    const printing::PrintStream& next = run.plan[run.next];
    const bool copies = run.plan.back().copy > 0;
    auto copy_note = [copies](int copy) {
        return copies ? text::Format("（第%d份）", copy + 1) : std::string();
    };
    message += text::Format("打印机已收到至第%d段", Row(last.part.last_row)) +
               copy_note(last.copy) +
               text::Format("，下次打印可从第%d段继续", Row(next.part.first_row)) +
               copy_note(next.copy) + "。";
    // Holds what AskResumePoint later checks (the job snapshot and range) and what it shows (the
    // part index and the one-based segment numbers).
    print_stop_ = PrintStop{std::move(run.job_then), run.range, run.next, Row(last.part.last_row),
                            Row(next.part.first_row)};
    ShowMessage(message, "提示");
}

}  // namespace qvprt::editor
