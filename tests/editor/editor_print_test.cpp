/*
 * Drives the editor's print command against fake printer, clock, status window and prompt ports,
 * checking the bytes sent, the status texts, the sleeps and the outcome. The sizes asserted show a
 * 10-byte stream header plus 55 bytes and the text for each record, so 50-byte rows cost 105 bytes
 * each against a 61440-byte limit. A job over that limit goes in parts: the first part is sent at
 * once, the rest from OnPrintTimer ticks that the tests drive by advancing the fake clock by the
 * window's timer interval. After a cancel or a failed part, the editor keeps where the printer
 * stopped and asks on the next print whether to go on from there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "editor_access.h"
#include "fake_ports.h"
#include "printing/job_stream.h"

namespace qvprt::editor {
namespace {

using testing::EditorFixture;
using Bytes = std::vector<std::uint8_t>;

// Holds only helpers; each test builds its own EditorFixture.
class PrintTest : public ::testing::Test {
  protected:
    // Rows with texts of the given lengths, each as long as its text needs.
    static void Fill(EditorFixture& f, const std::vector<int>& lengths) {
        // Like Rows in the overflow tests, one row fewer is added than there are lengths.
        f.AddRows(static_cast<int>(lengths.size()) - 1);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            // auto_length = 1 lets each segment take the length its text needs, so no row
            // overflows.
            testing::Records(f.editor).at(static_cast<int>(i))->auto_length = 1;
            testing::Grid(f.editor).SetCellText(
                static_cast<int>(i), COL_TEXT,
                std::string(static_cast<std::size_t>(lengths[i]), 'A'));
        }
    }
    // 583 rows cost 61225 bytes; the last three add (55 + last) + 56 + 56, giving 61392 + last.
    // With last = 48 the job is exactly 61440 bytes, with 49 it is 61441.
    static std::vector<int> LargestJob(int last) {
        std::vector<int> v(583, 50);  // 10 + 583 * 105 = 61225
        v.insert(v.end(), {last, 1, 1});
        return v;
    }
};

// Texts of 3 and 5 bytes make records of 58 and 60 bytes behind the 10-byte header; one 2000 ms
// sleep is taken and printed_upto counts both rows.
TEST_F(PrintTest, AJobIsSentWithItsStatusTexts) {
    EditorFixture f;
    Fill(f, {3, 5});
    f.editor.OnPrint();
    ASSERT_EQ(f.printer.jobs().size(), 1u);
    EXPECT_EQ(f.printer.jobs()[0].size(), 10u + 58 + 60);
    EXPECT_EQ(f.status.log, (std::vector<std::string>{
                                "正在处理打印数据...", "<show>", "", "<show>",
                                "正在读取打印机状态...", "", "<show>", "正在传输打印数据...",
                                "全部打印内容传输完成，请等待打印结束！", "<hide>"}));
    EXPECT_EQ(f.clock.sleeps, (std::vector<int>{2000}));
    EXPECT_EQ(f.editor.printed_upto(), 2);
    EXPECT_FALSE(f.editor.printer_link().is_open());
    EXPECT_TRUE(f.prompts.messages.empty());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
    const auto& calls = f.printer.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "reset"), calls.end());
}

// Row 0 is unticked and row 1 is empty, so nothing prints: the editor refuses, still sends the
// two-byte H command, sleeps 1000 ms and closes the link.
TEST_F(PrintTest, NothingToPrintSendsTheHCommand) {
    EditorFixture f;
    Fill(f, {3, 0});
    testing::Grid(f.editor).SetCheck(0, false);
    f.editor.OnPrint();
    EXPECT_EQ(f.prompts.Texts(), (std::vector<std::string>{"没有选择（或录入）打印内容！"}));
    EXPECT_TRUE(f.printer.jobs().empty());
    EXPECT_EQ(f.printer.commands(), (std::vector<Bytes>{{0x02, 0x48}}));
    EXPECT_EQ(f.clock.sleeps, (std::vector<int>{1000}));
    EXPECT_FALSE(f.editor.printer_link().is_open());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Refused);
}

TEST_F(PrintTest, LargestJobGoesWholeOneByteMoreGoesInParts) {
    struct Case {
        int last;
        bool whole;
    };
    // The two sides of the limit from LargestJob: 48 gives exactly 61440 bytes, 49 one byte more.
    for (const Case c : {Case{48, true}, Case{49, false}}) {
        EditorFixture f;
        Fill(f, LargestJob(c.last));
        f.editor.OnPrint();
        ASSERT_EQ(f.printer.jobs().size(), 1u);
        EXPECT_TRUE(f.prompts.messages.empty());
        EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
        if (c.whole) {
            EXPECT_EQ(f.printer.jobs()[0].size(), 61440u);
            EXPECT_EQ(f.editor.printed_upto(), 586);
            EXPECT_FALSE(f.editor.printer_link().is_open());
            EXPECT_FALSE(f.editor.printing_in_parts());
        } else {
            // The last record waits for the second part; the link stays open for it.
            EXPECT_EQ(f.printer.jobs()[0].size(), 61440u - 56u + 1u);
            EXPECT_EQ(f.editor.printed_upto(), 585);
            EXPECT_TRUE(f.editor.printer_link().is_open());
            EXPECT_TRUE(f.editor.printing_in_parts());
            EXPECT_EQ(f.status.log.back(), "当前打印到585段！等本次打印完成后，再继续打印！");
            EXPECT_EQ(f.view.timer_ms, 7551);
        }
    }
}

// The default fixture found the printer at start-up; losing it later gives the open error, yet
// usb_ready stays 1.
TEST_F(PrintTest, PrinterUnpluggedAfterStartUp) {
    EditorFixture f;
    Fill(f, {3});
    ASSERT_EQ(f.editor.usb_ready(), 1);
    f.printer.behaviour.present = false;
    f.editor.OnPrint();
    EXPECT_EQ(f.prompts.Texts(), (std::vector<std::string>{"打开端口错误！"}));
    EXPECT_EQ(f.editor.usb_ready(), 1);
    EXPECT_TRUE(f.printer.jobs().empty());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::NoPrinter);
}

// The fixture is built with false and Initialize is called here, after the printer has been marked
// absent, so the start-up probe fails and shows its warning.
TEST_F(PrintTest, StartedWithoutAPrinterTheFirstPrintProbesAgain) {
    EditorFixture f(false);
    f.printer.behaviour.present = false;
    f.editor.Initialize();
    EXPECT_EQ(f.editor.usb_ready(), 0);
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_EQ(f.prompts.messages[0].text, "端口打开错误, 请确认打印机已经正确联机！");
    EXPECT_EQ(f.prompts.messages[0].icon, MessageIcon::Exclamation);
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A1");
    // While usb_ready is 0, a print probes again; failing, it shows only the probe's message and
    // writes no status text.
    f.editor.OnPrint();  // still none: the probe's message again, nothing else
    EXPECT_EQ(f.prompts.messages.size(), 2u);
    EXPECT_TRUE(f.status.log.empty());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::NoPrinter);
    // With the printer present, the next print's probe sets usb_ready to 1 and the job goes out
    // with no new message.
    f.printer.behaviour.present = true;
    f.editor.OnPrint();
    EXPECT_EQ(f.editor.usb_ready(), 1);
    EXPECT_EQ(f.printer.jobs().size(), 1u);
    EXPECT_EQ(f.prompts.messages.size(), 2u);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
}

// A permission failure keeps the usual first line and adds text naming 访问规则; rfind at position 0
// is a starts-with test.
TEST_F(PrintTest, AccessRefusedSaysSo) {
    EditorFixture f(false);
    f.printer.behaviour.open_failure = printing::OpenFailure::kNoPermission;
    f.editor.Initialize();
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    const std::string& text = f.prompts.messages[0].text;
    EXPECT_EQ(text.rfind("端口打开错误, 请确认打印机已经正确联机！\n", 0), 0u);
    EXPECT_NE(text.find("访问规则"), std::string::npos);
}

TEST_F(PrintTest, RefusedTransferIsReportedAsAFailure) {
    struct Case {
        int refuse_write;  // counts every write of the print, the job's transfers among them
    };
    // Failing the first, second or third write must each end the same way, with no job recorded
    // and nothing counted as printed.
    for (const Case c : {Case{1}, Case{2}, Case{3}}) {
        EditorFixture f;
        Fill(f, std::vector<int>(100, 50));  // three transfers and the empty one
        f.printer.behaviour.refuse_write = c.refuse_write;
        f.editor.OnPrint();
        EXPECT_EQ(f.prompts.Texts(),
                  (std::vector<std::string>{"打印数据传输失败，请检查打印机连接后重新打印！"}));
        EXPECT_EQ(f.prompts.messages[0].caption, "提示");
        EXPECT_EQ(f.status.log.back(), "<hide>");
        // The completion text is never logged when a write was refused.
        EXPECT_EQ(std::count(f.status.log.begin(), f.status.log.end(),
                             "全部打印内容传输完成，请等待打印结束！"),
                  0);
        EXPECT_TRUE(f.printer.jobs().empty());
        EXPECT_EQ(f.editor.printed_upto(), 0);
        EXPECT_FALSE(f.editor.printer_link().is_open());
        EXPECT_EQ(f.editor.last_outcome(), Outcome::PrinterFailed);
    }
}

}  // namespace
}  // namespace qvprt::editor

namespace qvprt::editor {
namespace {

using testing::EditorFixture;
using Bytes = std::vector<std::uint8_t>;

// A job too long for the printer's buffer: rows "W0001xxx..." of 50 bytes.
struct LongJob {
    // 1000 rows of 105 bytes make 105010 bytes; the first part takes 585 rows (10 + 585 × 105 =
    // 61435), since 586 would make 61540.
    explicit LongJob(int rows = 1000) {
        // The fake printer reads the fixture's clock, so the time it spends feeding passes only as
        // the test advances that clock.
        f.printer.clock = &f.clock;
        f.printer.behaviour.feed_dots_per_second = 100000;  // a fast printer: few looks
        f.AddRows(rows - 1);
        for (int i = 0; i < rows; ++i) {
            // Each text is its 5-byte label padded with x to exactly 50 bytes.
            std::string t = Label(i);
            t.resize(50, 'x');
            testing::Grid(f.editor).SetCellText(i, COL_TEXT, t);
            testing::Records(f.editor).at(i)->auto_length = 1;  // long enough for its text
        }
    }
    // Rows are 0-based, labels 1-based: row 0 is W0001.
    static std::string Label(int row) {
        char b[16];
        std::snprintf(b, sizeof b, "W%04d", row + 1);
        return b;
    }
    // Takes 1-based segment numbers, both ends included, matching the numbers the status texts
    // use.
    static std::vector<std::string> Labels(int first, int last) {
        std::vector<std::string> v;
        for (int r = first; r <= last; ++r) {
            v.push_back(Label(r - 1));
        }
        return v;
    }
    // The print timer's ticks as the window runs them, until the run ends; answers their number.
    int Wait(int most = 10000) {
        int ticks = 0;
        // Stops when the run in parts ends, when the timer is off, or after most ticks, so a stuck
        // run cannot loop forever.
        while (f.editor.printing_in_parts() && f.view.timer_ms > 0 && ticks < most) {
            // The clock moves by the timer interval before each tick, as a real window timer
            // would.
            f.clock.Advance(f.view.timer_ms);
            f.editor.OnPrintTimer();
            ++ticks;
        }
        return ticks;
    }
    // The buttons show at the first look; the user presses 取消打印.
    void Cancel() {
        // The first tick shows the buttons; the press only takes effect at the tick after it.
        f.clock.Advance(f.view.timer_ms);
        f.editor.OnPrintTimer();
        f.status.PressCancel();
        f.editor.OnPrintTimer();
    }
    // The labels of every record the printer got, job after job.
    std::vector<std::string> Printed() const {
        // Walks each job record by record: it reads the text length at kStreamTextLengthAt, keeps
        // the first 5 text bytes (the label) and steps over the fixed part plus the text.
        std::vector<std::string> v;
        for (const Bytes& job : f.printer.jobs()) {
            for (std::size_t at = model::kStreamHeaderBytes;
                 at + model::kStreamRecordBytes < job.size();) {
                const std::size_t n = job[at + model::kStreamTextLengthAt];
                v.emplace_back(
                    reinterpret_cast<const char*>(job.data()) + at + model::kStreamRecordBytes, 5);
                at += model::kStreamRecordBytes + n;
            }
        }
        return v;
    }
    static std::vector<std::string> Concat(std::vector<std::string> a,
                                           const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    EditorFixture f;
};

// Each test gets a fresh LongJob with its 1000 rows through this base.
class PrintPartsTest : public ::testing::Test, public LongJob {};

TEST_F(PrintPartsTest, EachPartWaitsForContinueAndAReadyPrinter) {
    f.printer.behaviour.feed_dots_per_second = 100;  // part 1 keeps it busy for a long while
    f.editor.OnPrint();
    ASSERT_EQ(f.printer.jobs().size(), 1u);
    EXPECT_TRUE(f.editor.printing_in_parts());
    EXPECT_TRUE(f.editor.printer_link().is_open());
    EXPECT_EQ(f.status.log.back(), "当前打印到585段！等本次打印完成后，再继续打印！");
    EXPECT_EQ(f.view.timer_ms, 7551);
    // The first part covers segments 1 to 585 of 1000; the counter shows 0 before anything is
    // confirmed printed.
    EXPECT_EQ(f.status.parts.front(), "第1/2部分：第1-585段 0/1000");
    EXPECT_EQ(f.status.progress, "第1/2部分：第1-585段");
    EXPECT_EQ(f.status.progress_done, 585);

    // Nobody presses anything: the buttons show, and the run looks again every second.
    for (int i = 0; i < 5; ++i) {
        f.clock.Advance(f.view.timer_ms);
        f.editor.OnPrintTimer();
    }
    EXPECT_TRUE(f.status.both_shown);
    EXPECT_EQ(f.view.timer_ms, 1000);
    EXPECT_EQ(f.printer.jobs().size(), 1u);
    EXPECT_TRUE(f.printer.commands().empty());

    // A second print, or an import (which takes the status window), waits for this one.
    f.editor.OnPrint();
    f.editor.ImportSpreadsheet("any.csv");
    EXPECT_EQ(f.prompts.Texts(),
              (std::vector<std::string>(2, "当前打印尚未完成，请先继续或取消打印！")));
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Refused);
    // 继续打印 while the printer still feeds part 1: it waits for the printer.
    f.status.PressContinue();
    f.clock.Advance(1000);
    f.editor.OnPrintTimer();
    EXPECT_EQ(f.printer.jobs().size(), 1u);
    EXPECT_EQ(f.view.timer_ms, 1000);
    // A huge advance lets part 1 finish feeding; clearing the sleeps leaves only those of the
    // second part to check.
    f.clock.Advance(1000000000);
    f.clock.sleeps.clear();
    f.editor.OnPrintTimer();

    ASSERT_EQ(f.printer.jobs().size(), 2u);
    EXPECT_EQ(f.printer.commands().back(), (Bytes{0x01, 'D'}));
    EXPECT_EQ(Printed(), Labels(1, 1000));
    EXPECT_FALSE(f.editor.printing_in_parts());
    EXPECT_FALSE(f.editor.printer_link().is_open());
    // A finished run resets printed_upto to 0.
    EXPECT_EQ(f.editor.printed_upto(), 0);
    EXPECT_EQ(f.clock.sleeps, (std::vector<int>{1000, 1000, 2000}));
    const std::vector<std::string> tail(f.status.log.end() - 3, f.status.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"正在传输下次打印数据！",
                                              "全部打印内容传输完成，请等待打印完成！", "<hide>"}));
    EXPECT_EQ(f.status.parts.back(), "第2/2部分：第586-1000段 1000/1000");
    EXPECT_EQ(f.prompts.Texts().size(), 2u);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Done);
}

// With two copies, the 1000 rows go out as four parts, two per copy, and continuing happens
// without a press.
TEST_F(PrintPartsTest, CopiesComeOutAsTheWholeJobTwice) {
    f.editor.OnCopiesChanged("2");
    f.status.auto_continue = true;
    f.editor.OnPrint();
    EXPECT_GT(Wait(), 0);
    ASSERT_EQ(f.printer.jobs().size(), 4u);
    for (const Bytes& job : f.printer.jobs()) {
        EXPECT_EQ(job[4], 1);  // each stream one copy
    }
    EXPECT_EQ(Printed(), Concat(Labels(1, 1000), Labels(1, 1000)));
    // The third part is part 2 of copy 1, by then 585 of the 2000 segments done.
    EXPECT_EQ(f.status.parts[2], "第2/4部分：第586-1000段（第1/2份） 585/2000");
    // Nobody pressed 继续打印: only 取消打印 was offered.
    EXPECT_FALSE(f.status.both_shown);
}

// The cancel comes at the first look after part 1, so the printer holds up to segment 585.
TEST_F(PrintPartsTest, ACancelledPrintGoesOnWhereItStopped) {
    f.editor.OnPrint();
    Cancel();
    EXPECT_FALSE(f.editor.printing_in_parts());
    EXPECT_FALSE(f.editor.printer_link().is_open());
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Cancelled);
    EXPECT_EQ(
        f.prompts.Texts(),
        (std::vector<std::string>{"已取消打印。打印机已收到至第585段，下次打印可从第586段继续。"}));

    // 是: from the part after the last one the printer had.
    f.prompts.three_way = {Answer::Yes};
    f.editor.OnPrint();
    ASSERT_EQ(f.prompts.questions.size(), 1u);
    EXPECT_EQ(f.prompts.questions[0].text, "上次打印到第585段，是否从第586段继续？");
    // The resumed run sends the second part whole, so there are no ticks to wait for.
    EXPECT_EQ(Wait(), 0);  // the last part: nothing to wait for
    EXPECT_EQ(Printed(), Labels(1, 1000));
    EXPECT_EQ(f.status.parts.back(), "第2/2部分：第586-1000段 1000/1000");

    // Once done, nothing is remembered.
    f.editor.OnPrint();
    EXPECT_EQ(f.prompts.questions.size(), 1u);
    Cancel();

    // 否 starts again; 取消 prints nothing.
    f.prompts.three_way = {Answer::Cancel, Answer::No};
    const std::size_t before = Printed().size();
    f.editor.OnPrint();
    EXPECT_EQ(Printed().size(), before);
    EXPECT_EQ(f.editor.last_outcome(), Outcome::Cancelled);
    f.editor.OnPrint();
    ASSERT_EQ(Printed().size(), before + 585);
    EXPECT_EQ(Printed()[before], "W0001");
}

TEST_F(PrintPartsTest, AnEditedJobOrAnotherRangeForgetsWhereItStopped) {
    struct Case {
        const char* name;
        std::function<void(LongJob&)> change;
        printing::PrintRange range;
    };
    const Case cases[] = {
        {"edited", [](LongJob& t) { t.f.editor.SetRowCheck(999, false); }, {}},
        {"copies", [](LongJob& t) { t.f.editor.OnCopiesChanged("3"); }, {}},
        {"other rows", [](LongJob&) {}, {printing::PrintRange::Kind::All}},
        {"undone",
         [](LongJob& t) {
             t.f.editor.SetRowCheck(999, false);
             t.f.editor.Undo();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongJob t;
        t.f.editor.OnPrint();
        t.Cancel();
        c.change(t);
        t.f.prompts.three_way = {Answer::Yes};
        // An empty range is the default used for the first print, so only the "other rows" case
        // asks for a different range.
        t.f.editor.OnPrint(c.range);
        // Undo brings the same job back, and the point with it.
        EXPECT_EQ(t.f.prompts.questions.size(), std::string(c.name) == "undone" ? 1u : 0u);
    }
}

TEST_F(PrintPartsTest, APrinterThatGoesAwayBetweenPartsStopsTheRun) {
    struct Case {
        const char* name;
        // vanish_after makes the printer disappear after that many jobs; fail_job refuses that
        // job, so of the four parts of two copies, 2, 2 and 1 arrive.
        int vanish_after, fail_job;
        std::size_t jobs;
        const char* said;
    } cases[] = {
        {"vanishes after part 2", 2, 0, 2,
         "打印机没有应答，连接已中断！打印机已收到至第1000段（第1份），下次打印可从第1段继续"
         "（第2份）。"},
        {"refuses part 3", 0, 3, 2,
         "打印数据传输失败，请检查打印机连接！打印机已收到至第1000段（第1份），下次打印可从第1段"
         "继续（第2份）。"},
        {"refuses part 2", 0, 2, 1,
         "打印数据传输失败，请检查打印机连接！打印机已收到至第585段（第1份），下次打印可从第586段"
         "继续（第1份）。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongJob t;
        t.f.editor.OnCopiesChanged("2");
        t.f.printer.behaviour.vanish_after = c.vanish_after;
        t.f.printer.behaviour.fail_job = c.fail_job;
        t.f.status.auto_continue = true;
        t.f.editor.OnPrint();
        t.Wait();
        EXPECT_FALSE(t.f.editor.printing_in_parts());
        EXPECT_EQ(t.f.printer.jobs().size(), c.jobs);
        EXPECT_EQ(t.f.prompts.Texts(), std::vector<std::string>{c.said});
        EXPECT_EQ(t.f.editor.last_outcome(), Outcome::PrinterFailed);
        EXPECT_FALSE(t.f.editor.printer_link().is_open());
        EXPECT_FALSE(t.f.status.cancel_only_shown);
        EXPECT_EQ(t.f.status.log.back(), "<hide>");

        // The printer is back: the rest goes out.
        t.f.printer.behaviour = {};
        t.f.printer.behaviour.feed_dots_per_second = 100000;
        t.f.prompts.three_way = {Answer::Yes};
        t.f.editor.OnPrint();
        t.Wait();
        // The resumed run sends the rest, so the printer ends up with both copies complete.
        EXPECT_EQ(t.Printed(), t.Concat(t.Labels(1, 1000), t.Labels(1, 1000)));
    }
}

TEST_F(PrintPartsTest, ARangeOfSegments) {
    // Segments 120 to 480 are 361 records, 10 + 361 × 105 = 37915 bytes, within one job.
    f.editor.OnPrint({printing::PrintRange::Kind::Segments, 120, 480});
    EXPECT_FALSE(f.editor.printing_in_parts());
    EXPECT_EQ(Printed(), Labels(120, 480));
    // Unticked rows in the range stay out; a range past the last row ends there.
    f.editor.SetRowCheck(989, false);
    f.editor.OnPrint({printing::PrintRange::Kind::Segments, 985, 5000});
    EXPECT_EQ(Printed(), Concat(Concat(Labels(120, 480), Labels(985, 989)), Labels(991, 1000)));
}

}  // namespace
}  // namespace qvprt::editor
