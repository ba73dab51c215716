// qvprt-cli run as a user runs it: a separate process, its exit status, stdout, stderr and files.
// What it writes is compared byte for byte with what the editor writes when the same steps are
// taken in process through the window's handlers.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "cli/cli_ports.h"
#include "cli/dump_json.h"
#include "editor/fake_ports.h"
#include "files/sheet_fixtures.h"
#include "import/import_preset_store.h"
#include "printing/libusb_driver.h"
#include "sheet_samples.h"
#include "text/gbk.h"

// posix_spawn hands this environment to the child, so XDG_CONFIG_HOME as a test sets it reaches
// the program.
extern char** environ;

namespace qvprt::cli {
namespace {

namespace fs = std::filesystem;
using editor::testing::EditorFixture;
using Bytes = std::vector<std::uint8_t>;

// status stays −1 when the program could not be started; otherwise it is the exit code, or 128
// plus the signal number.
struct Result {
    int status = -1;
    std::string out, err;
};

// The whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on '\n' only: a trailing newline adds no empty line, and a '\r' before it stays in the
// line.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        v.push_back(line);
    }
    return v;
}

struct Row {
    std::string text;  // GBK
    std::string text2 = {};
    bool checked = true;
    // auto_length is stored as 1 or 0 in the editor's record.
    bool auto_length = false;  // else the 20 mm a new row has
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep runs and tests apart. Removing the folder first
        // clears whatever an interrupted run left there.
        dir_ = fs::temp_directory_path() /
               ("qvprt-cli-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // `cwd`: the folder the program starts in; empty: the test's own.
    Result Cli(const std::vector<std::string>& args, const std::string& cwd = {}) const {
        // stdout and stderr go to files in the test's folder. These two names therefore show up in
        // Entries(dir_) once any call has run.
        const std::string out = Path("stdout"), err = Path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!cwd.empty()) {
            // A glibc extension: the child changes folder before it runs, so relative names in
            // `args` are taken from `cwd`.
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // argv[0] is the program's own path, as a shell would pass it.
        std::vector<std::string> all{QVPRT_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The strings in `all` outlive the spawn, so their buffers can serve as argv.
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        if (posix_spawn(&pid, QVPRT_CLI, &actions, nullptr, argv.data(), environ) == 0) {
            // A program that hangs fails the test instead of stopping it.
            int wstatus = 0;
            // Polls every 5 ms for up to 60 s. A program still running is killed and reaped, and
            // its status becomes 128 + 9 = 137.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (waitpid(pid, &wstatus, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &wstatus, 0);
                    ADD_FAILURE() << "qvprt-cli did not end";
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read only after the child has ended, so the files hold all it wrote.
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    // A project file written by the editor from these rows.
    std::string Project(const std::string& name, const std::vector<Row>& rows) const {
        EditorFixture f;
        // The fixture already has one row, so n rows need n − 1 more.
        f.AddRows(static_cast<int>(rows.size()) - 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            editor::testing::Grid(f.editor).SetCellText(r, editor::COL_TEXT, rows[i].text);
            editor::testing::Grid(f.editor).SetCellText(r, editor::COL_TEXT2, rows[i].text2);
            editor::testing::Grid(f.editor).SetCheck(r, rows[i].checked);
            editor::testing::Records(f.editor).at(r)->auto_length = rows[i].auto_length ? 1 : 0;
        }
        // The queued name answers the save dialog that SaveProjectFile opens.
        f.prompts.files.push_back(Path(name));
        f.editor.SaveProjectFile();
        EXPECT_EQ(f.editor.last_outcome(), editor::Outcome::Done);
        return Path(name);
    }

    // An editor that opened `input` as the command line does.
    static void Open(EditorFixture& f, const std::string& input) {
        // The queued name answers OpenFile's file prompt. Any message box it raised would show up
        // in `messages` and fail the test.
        f.prompts.files.push_back(input);
        f.editor.OpenFile();
        ASSERT_EQ(f.editor.last_outcome(), editor::Outcome::Done);
        ASSERT_TRUE(f.prompts.messages.empty());
    }

    static std::vector<Row> Sample() {
        // Three rows: one with a second line, one that starts with a two-byte GBK symbol before
        // K1, and one plain.
        return {{text::gbk("电源+24V"), text::gbk("（第二行）")},
                {"\xAA\xA1" + std::string("K1")},
                {"X9"}};
    }

    fs::path dir_;
};

// Sorted paths relative to `dir`, sub-folders included, so two listings compare equal exactly when
// nothing was added or removed.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        names.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every wrong call: its reason, then the usage on stderr, status 1, nothing on stdout, no file
// written or folder made.
TEST_F(CliTest, WrongCallsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const std::string in = Project("in.qvk", Sample());
    const std::string out = Path("out.qvk");
    const std::string sim = "sim:" + Path("capture");
    const std::string csv = Path("list.csv");
    // The list a spreadsheet or text input needs for the cases about import settings.
    std::ofstream(csv, std::ios::binary) << "W1,X1:1\r\n";
    const Case cases[] = {
        // commands
        {{}, "qvprt-cli: no command"},
        {{"show", in}, "qvprt-cli: unknown command 'show'"},
        {{"--dump", in}, "qvprt-cli: unknown command '--dump'"},
        {{"DUMP", in}, "qvprt-cli: unknown command 'DUMP'"},
        // files
        {{"dump"}, "qvprt-cli: dump takes 1 file"},
        {{"dump", in, in}, "qvprt-cli: dump takes 1 file"},
        {{"print", "--printer", sim}, "qvprt-cli: print takes 1 file"},
        {{"print", in, in, "--printer", sim}, "qvprt-cli: print takes 1 file"},
        {{"convert", in}, "qvprt-cli: convert takes 2 files"},
        {{"convert", in, out, Path("more.qvk")}, "qvprt-cli: convert takes 2 files"},
        {{"devices", in}, "qvprt-cli: devices takes 0 files"},
        {{"pdf", in}, "qvprt-cli: pdf takes 2 files"},
        {{"convert", in, Path("out.txt")},
         "qvprt-cli: OUTPUT must end in .qvk or .qvu: " + Path("out.txt")},
        // options
        {{"dump", in, "--bogus", "1"}, "qvprt-cli: unknown option --bogus for dump"},
        {{"convert", in, out, "--bogus=1"}, "qvprt-cli: unknown option --bogus for convert"},
        {{"print", in, "--form", "edit", "--printer", sim},
         "qvprt-cli: unknown option --form for print"},
        {{"dump", in, "--printer", sim}, "qvprt-cli: unknown option --printer for dump"},
        {{"devices", "--copies", "2"}, "qvprt-cli: unknown option --copies for devices"},
        {{"dump", in, "--verbose=yes"}, "qvprt-cli: unknown option --verbose for dump"},
        {{"convert", in, out, "--list"}, "qvprt-cli: unknown option --list for convert"},
        {{"print", in, "--repeat"}, "qvprt-cli: --repeat needs a value"},
        {{"dump", in, "--form"}, "qvprt-cli: --form needs a value"},
        // values
        {{"dump", in, "--form", "wide"},
         "qvprt-cli: --form: expected edit, printer or none, got 'wide'"},
        {{"print", in, "--printer", "lpt"},
         "qvprt-cli: --printer: expected usb or sim:DIR, got 'lpt'"},
        {{"print", in, "--printer=sim:"},
         "qvprt-cli: --printer: expected usb or sim:DIR, got 'sim:'"},
        {{"print", in, "--density", "16"}, "qvprt-cli: --density: expected 1..15, got '16'"},
        {{"print", in, "--density="}, "qvprt-cli: --density: expected 1..15, got ''"},
        {{"print", in, "--spacing", "21"}, "qvprt-cli: --spacing: expected 0..20, got '21'"},
        {{"print", in, "--copies=two"}, "qvprt-cli: --copies: expected a whole number, got 'two'"},
        {{"print", in, "--copies=-1"}, "qvprt-cli: --copies: expected a whole number, got '-1'"},
        {{"print", in, "--material", "paper"},
         "qvprt-cli: --material: expected tub, lab or stu, got 'paper'"},
        {{"dump", in, "--param", "-1"}, "qvprt-cli: --param: expected a position from 0, got '-1'"},
        {{"dump", in, "--cut", "diagonal"},
         "qvprt-cli: --cut: expected none, half or line, got 'diagonal'"},
        {{"dump", in, "--arrangement", "right"},
         "qvprt-cli: --arrangement: expected center or left, got 'right'"},
        {{"dump", in, "--font-library", "remote"},
         "qvprt-cli: --font-library: expected local or external, got 'remote'"},
        {{"dump", in, "--length", "long"},
         "qvprt-cli: --length: expected auto or a whole number, got 'long'"},
        {{"dump", in, "--font-size", "7"},
         "qvprt-cli: --font-size: expected auto or 1..6, got '7'"},
        {{"dump", in, "--repeat", "2.5"},
         "qvprt-cli: --repeat: expected a whole number, got '2.5'"},
        {{"dump", in, "--scale", "75"}, "qvprt-cli: --scale: expected 100 or 50, got '75'"},
        {{"dump", in, "--decoration", "shadow"},
         "qvprt-cli: --decoration: expected none, border or underline, got 'shadow'"},
        {{"dump", in, "--direction", "up"}, "qvprt-cli: --direction: expected h or v, got 'up'"},
        // the import settings of a spreadsheet or text input
        {{"dump", csv, "--line1", "{A"},
         "qvprt-cli: --line1 '{A': 第1个字符：“{”没有对应的“}”（“{”本身请写作“{{”）"},
        {{"dump", csv, "--line2", "{B}:{CCC}"},
         "qvprt-cli: --line2 '{B}:{CCC}': 第5个字符：“{CCC}”不是列名，列名为A到ZZ"},
        {{"dump", csv, "--repeat", "}"},
         "qvprt-cli: --repeat '}': 第1个字符：“}”前面没有对应的“{”（“}”本身请写作“}}”）"},
        {{"dump", csv, "--line1", "\xF0\x9F\x98\x80"},
         "qvprt-cli: 字段内容的模板有误：字符U+1F600在GBK字符集中没有，无法打印"},
        {{"dump", csv, "--line1", "{A}" + std::string(51, '-')},
         "qvprt-cli: 字段内容的模板有误：列名以外的文字已有51字节，超过每段最大长度50字节"},
        {{"dump", csv, "--line1", "{A}:{B}", "--line2", "{B}" + std::string(49, '-')},
         "qvprt-cli: 字段内容和下行内容的模板有误：列名以外的文字连同两行之间的换行已有51字节，"
         "超过每段最大长度50字节"},
        {{"dump", csv, "--first-row", "0"},
         "qvprt-cli: --first-row：应为1到2000之间的整数，而不是'0'"},
        {{"dump", csv, "--delimiter", "pipe"},
         "qvprt-cli: --delimiter: expected comma, semicolon, tab or auto, got 'pipe'"},
        {{"dump", csv, "--skip-blank=yes"}, "qvprt-cli: unknown option --skip-blank for dump"},
        {{"dump", csv, "--sheet"}, "qvprt-cli: --sheet needs a value"},
        {{"devices", "--sheet", "1"}, "qvprt-cli: unknown option --sheet for devices"},
        {{"dump", in, "--first-row", "2"},
         "qvprt-cli: --first-row is for a spreadsheet or text INPUT, not for " + in},
        {{"convert", in, out, "--skip-blank", "--line1", "{B}"},
         "qvprt-cli: --skip-blank is for a spreadsheet or text INPUT, not for " + in},
        // values that only the opened job's boxes refuse
        {{"convert", in, out, "--material", "lab", "--param", "3"},
         "qvprt-cli: --param 3: the parameter box holds positions 0..2 for this material"},
        {{"print", in, "--printer", sim, "--font-library", "external", "--scale", "50"},
         "qvprt-cli: --scale: the scaling box is disabled while the external font library is "
         "chosen"},
    };
    // A call with no arguments prints "no command" and then the usage; dropping its first line
    // leaves the usage that every wrong call must repeat.
    const std::vector<std::string> usage = [&] {
        std::vector<std::string> lines = Lines(Cli({}).err);
        lines.erase(lines.begin());
        return lines;
    }();
    ASSERT_FALSE(usage.empty());
    // rfind(s, 0) == 0 is a test for "starts with".
    EXPECT_EQ(usage[0].rfind("usage: qvprt-cli ", 0), 0u);
    // Taken after the usage call, so stdout and stderr already exist and the listing stays equal
    // as long as the cases write nothing else.
    const std::vector<std::string> before = Entries(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        const Result r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> err = Lines(r.err);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err[0], c.first_line);
        err.erase(err.begin());
        // After its own first line, each wrong call prints the same usage as a call with no
        // command.
        EXPECT_EQ(err, usage);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(Entries(dir_), before);
    }
}

TEST_F(CliTest, EveryCommandHasHelp) {
    for (const std::string command : {"dump", "convert", "print", "devices"}) {
        const Result r = Cli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        // Help goes to stdout with status 0, unlike the usage of a wrong call, which goes to
        // stderr with status 1.
        EXPECT_EQ(r.out.rfind("usage: qvprt-cli " + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
    }
    EXPECT_EQ(Cli({"--help"}).status, 0);
}

TEST_F(CliTest, DumpShowsEveryFieldInEachForm) {
    const std::string in = Project("in.qvk", Sample());
    // The edit form keeps the symbol's user-defined code (a private-use character in UTF-8), the
    // printer form has its printer code; the golden file pins every field of the edit form.
    const Result edit = Cli({"dump", in});
    ASSERT_EQ(edit.status, 0) << edit.err;
    EXPECT_TRUE(edit.err.empty()) << edit.err;
    // The golden file lies beside the test data, under the path that QVPRT_CLI_DATA names.
    EXPECT_EQ(edit.out, ReadFile(fs::path(QVPRT_CLI_DATA) / "sample.edit.json"));

    struct Case {
        const char* form;
        int compile;  // -1 none, 1 edit, 0 printer
    };
    for (const Case c : {Case{"edit", 1}, Case{"printer", 0}, Case{"none", -1}}) {
        SCOPED_TRACE(c.form);
        EditorFixture f;
        Open(f, in);
        const layout::CompiledJob job =
            c.compile < 0
                ? f.editor.StoredRecords()
                : f.editor.Compile(c.compile == 1 ? layout::Form::Edit : layout::Form::Printer);
        const Result r = Cli({"dump", in, "--form", c.form});
        EXPECT_EQ(r.status, 0);
        // Each form must equal the editor's own job put through the same dump_json.
        EXPECT_EQ(r.out, dump_json(job));
    }
    // The printer form of the second row puts the printer's code in place of the symbol, ahead of
    // K1.
    EXPECT_NE(Cli({"dump", in, "--form", "printer"}).out.find("\"text_utf8\": \"\xE3\x80\x80K1\""),
              std::string::npos);
    // The summary follows the options: 3 rows × repeat 3 × 2 copies of 20 mm.
    EXPECT_NE(Cli({"dump", in, "--repeat", "3", "--copies", "2"})
                  .out.find("\"summary\": {\n    \"segments\": 3,\n    \"printed\": 18,\n"
                            "    \"feed_dots\": 4320,\n    \"material_m\": 0.4\n  }"),
              std::string::npos);
}

TEST_F(CliTest, ConvertWritesWhatTheWindowsCommandsWrite) {
    const std::string in = Project("in.qvk", Sample());
    struct Case {
        std::string output;   // as given
        std::string written;  // the name the editor gives it
    };
    // The output keeps the letter case it was given: "Out.QVK" is written as "Out.QVK".
    for (const Case& c : {Case{"Out.QVK", "Out.QVK"}, Case{"out.qvu", "out.qvu"}}) {
        SCOPED_TRACE(c.output);
        const Result r = Cli({"convert",
                              in,
                              Path(c.output),
                              "--density",
                              "12",
                              "--copies",
                              "3",
                              "--material",
                              "lab",
                              "--param",
                              "2",
                              "--cut",
                              "line",
                              "--spacing",
                              "4",
                              "--arrangement",
                              "left",
                              "--repeat",
                              "7",
                              "--decoration",
                              "border",
                              "--direction",
                              "v",
                              "--font-size",
                              "2",
                              "--length",
                              "40"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;

        EditorFixture f;
        Open(f, in);
        // The window's box indices follow the order of the values in the usage errors: material 1
        // is lab, cut 2 is line, arrangement 1 is left, decoration 1 is border, direction 1 is v,
        // and density 11 is 12, its list starting at 1.
        f.editor.OnMaterialChanged(1);
        f.editor.OnMaterialParamChanged(2);
        f.editor.OnCutChanged(2);
        f.editor.OnSpacingChanged(4);
        f.editor.OnArrangementChanged(1);
        f.editor.OnDensityChanged(11);
        f.editor.OnCopiesChanged("3");
        // Length, font size and repeat apply to the current row, so row 0 is selected first, and a
        // length needs fixed length on.
        f.editor.OnRowClicked(0, editor::COL_TEXT);
        f.editor.OnFixedLength();
        f.editor.OnEditTextChanged(editor::Control::LengthEdit, "40");
        f.editor.OnSetLength();
        f.editor.OnFontSizeChanged(2);
        f.editor.OnEditTextChanged(editor::Control::RepeatEdit, "7");
        f.editor.OnSetRepeat();
        f.editor.OnDecorationChanged(1);
        f.editor.OnDirectionChanged(1);
        ASSERT_TRUE(f.prompts.messages.empty());
        // The reference takes the output's extension: "Out.QVK" becomes "reference.QVK".
        f.prompts.files.push_back(Path("reference" + c.written.substr(3)));
        // Both letter cases of .qvk make a project file; anything else here is a U-disk file.
        const bool project = c.written.ends_with(".qvk") || c.written.ends_with(".QVK");
        if (project) {
            f.editor.SaveProjectFile();
        } else {
            f.editor.SaveUdiskFile();
        }
        const std::string written = ReadFile(Path(c.written));
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written, ReadFile(Path("reference" + c.written.substr(3))));
        if (!project) {
            EXPECT_EQ(written[4], 3);     // copies
            EXPECT_EQ(written[5], 'L');   // cut
            EXPECT_EQ(written[6], 0x13);  // density 12, as the printer reads it from a stick
        }
    }
}

TEST_F(CliTest, PrintOnTheSimulatedPrinterCapturesEveryTransfer) {
    std::vector<Row> rows;
    // 60 rows of 40 letters with automatic length: long enough for the simulated printer to
    // receive more than two transfers.
    for (int i = 0; i < 60; ++i) {
        rows.push_back({std::string(40, static_cast<char>('A' + i % 26)), {}, true, true});
    }
    const std::string in = Project("in.qvk", rows);
    const Result r = Cli({"print", in, "--printer", "sim:" + Path("capture"), "--repeat", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;

    EditorFixture f;
    Open(f, in);
    f.editor.OnRowClicked(0, editor::COL_TEXT);
    f.editor.OnEditTextChanged(editor::Control::RepeatEdit, "2");
    f.editor.OnSetRepeat();
    f.editor.OnPrint();
    ASSERT_EQ(f.printer.jobs().size(), 1u);
    const auto& transfers = f.printer.transfers();
    ASSERT_GT(transfers.size(), 2u);
    // The last transfer is empty, and the loop below expects that empty one as a file too.
    ASSERT_TRUE(transfers.back().empty());
    auto bytes = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    EXPECT_EQ(ReadFile(Path("capture/job-1.bin")), bytes(f.printer.jobs()[0]));
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        char name[64];
        // Transfers are numbered from 1 with three digits: the first is transfer-001.bin.
        std::snprintf(name, sizeof name, "capture/transfer-%03zu.bin", i + 1);
        ASSERT_TRUE(fs::exists(Path(name))) << name;
        EXPECT_EQ(ReadFile(Path(name)), bytes(transfers[i])) << name;
    }
    char after[64];
    // No file beyond the last transfer, and no second job.
    std::snprintf(after, sizeof after, "capture/transfer-%03zu.bin", transfers.size() + 1);
    EXPECT_FALSE(fs::exists(Path(after)));
    EXPECT_FALSE(fs::exists(Path("capture/job-2.bin")));
}

// The capture folder shows exactly what the printer received in this run: earlier captures go,
// other files stay, and a capture that cannot be written leaves none of its files.
TEST_F(CliTest, SimulatedPrinterFolderHoldsOnlyThisRunsCapture) {
    const std::string in = Project("in.qvk", Sample());
    const std::string blank = Project("blank.qvk", {{""}});
    const fs::path capture = Path("capture");
    // Folders are marked with a trailing '/', so a folder and a file of the same name tell apart.
    auto names = [&] {
        std::set<std::string> v;
        for (const auto& e : fs::directory_iterator(capture)) {
            v.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
        }
        return v;
    };
    auto plant = [&](const std::string& name) { std::ofstream(capture / name) << "old"; };
    fs::create_directories(capture);
    // job-N.bin and transfer-NNN.bin are names the capture uses and must go; notes.txt and
    // job-1.txt are not and must stay.
    for (const char* old : {"job-1.bin", "job-7.bin", "transfer-001.bin", "transfer-099.bin",
                            "notes.txt", "job-1.txt"}) {
        plant(old);
    }
    Result r = Cli({"print", in, "--printer", "sim:" + capture.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> printed = names();
    EXPECT_TRUE(printed.count("job-1.bin") && printed.count("notes.txt") &&
                printed.count("job-1.txt"));
    EXPECT_FALSE(printed.count("job-7.bin") || printed.count("transfer-099.bin"));
    EXPECT_NE(ReadFile(capture / "job-1.bin"), "old");

    // A refused job: only the H command, no job file of the run before.
    r = Cli({"print", blank, "--printer", "sim:" + capture.string()});
    // Status 4 is the refusal of a job with nothing to print.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(names(), (std::set<std::string>{"job-1.txt", "notes.txt", "transfer-001.bin"}));
    EXPECT_EQ(ReadFile(capture / "transfer-001.bin"), std::string("\x02H"));

    // A name the capture needs is taken by a folder: nothing of the capture stays.
    plant("job-1.bin");
    // A folder in the way of the second transfer's file. The run ends with status 2, the planted
    // job-1.bin goes as well, and only the folder and the foreign files stay.
    fs::create_directories(capture / "transfer-002.bin");
    r = Cli({"print", in, "--printer", "sim:" + capture.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{"qvprt-cli: could not write the printer's "
                                                     "capture into " +
                                                     capture.string()});
    EXPECT_EQ(names(), (std::set<std::string>{"job-1.txt", "notes.txt", "transfer-002.bin/"}));
}

// "--" ends the options: what follows is a file name even when it looks like an option.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
    // Run in the test's folder, so the dashed name is given as it stands, without a path.
    Project("--odd-name.qvk", Sample());
    Result r = Cli({"convert", "--", "--odd-name.qvk", "out.qvk"}, dir_.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // A convert without options writes the same bytes as the editor's own save.
    EXPECT_EQ(ReadFile(Path("out.qvk")), ReadFile(Path("--odd-name.qvk")));
    // After "--", "--copies" is the output's name, so it fails the extension check rather than
    // reading as an option.
    r = Cli({"convert", "--copies", "2", "--", "--odd-name.qvk", "--copies"}, dir_.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err)[0], "qvprt-cli: OUTPUT must end in .qvk or .qvu: --copies");
    // Without "--" the name is read as an unknown option, and no output appears.
    r = Cli({"convert", "--odd-name.qvk", "out2.qvk"}, dir_.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err)[0], "qvprt-cli: unknown option --odd-name.qvk for convert");
    EXPECT_FALSE(fs::exists(Path("out2.qvk")));
    // After "--", --help is a file name too.
    r = Cli({"dump", "--", "--help"}, dir_.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(Cli({"--help"}).out.find("\"--\" ends the options"), std::string::npos);
}

TEST_F(CliTest, RefusalsShowTheWindowsMessages) {
    const std::string in = Project("in.qvk", Sample());
    // Two rows without text: nothing is left to print.
    const std::string blank = Project("blank.qvk", {{""}, {""}});
    const std::string capture = "sim:" + Path("capture");
    std::ofstream(Path("kept.qvu")) << "kept";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        // The edit is reset to 1, which is then taken: the job prints one copy.
        {{"print", in, "--printer", capture, "--copies", "21"},
         0,
         {"提示: 打印份数应在[1-20]之间！"}},
        {{"print", in, "--printer", capture, "--repeat", "101"},
         0,
         {"提示: 重复次数应在[1-100]之间！"}},
        {{"print", in, "--printer", capture, "--length", "151"},
         0,
         {"提示: 输入段长值应在(6-150)之间!"}},
        {{"print", blank, "--printer", capture}, 4, {"提示: 没有选择（或录入）打印内容！"}},
        // Nothing to print: no U-disk file is made, and one of that name stays as it was.
        {{"convert", blank, Path("empty.qvu")}, 4, {"提示: 没有选择（或录入）打印内容！"}},
        {{"convert", blank, Path("kept.qvu")}, 4, {"提示: 没有选择（或录入）打印内容！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err[0]);
        // Removed before each case, so whether a job file exists speaks only of this case.
        fs::remove_all(Path("capture"));
        const Result r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(Lines(r.err), c.err);
        if (c.status == 0) {
            const std::string job = ReadFile(Path("capture/job-1.bin"));
            ASSERT_GT(job.size(), 9u);
            // Byte 4 of the job counts copies: 1 in every case, the out-of-range copies included.
            EXPECT_EQ(job[4], 1);  // copies
        } else {
            EXPECT_FALSE(fs::exists(Path("capture/job-1.bin")));
        }
    }
    EXPECT_FALSE(fs::exists(Path("empty.qvu")));
    EXPECT_EQ(ReadFile(Path("kept.qvu")), "kept");
    // Nothing to print still sends the H command.
    Cli({"print", blank, "--printer", capture});
    // The capture was not removed before this call, so transfer-001.bin is the file of this call.
    EXPECT_EQ(ReadFile(Path("capture/transfer-001.bin")), std::string("\x02H"));
}

TEST_F(CliTest, FilesThatCannotBeReadOrWritten) {
    const std::string in = Project("in.qvk", Sample());
    // A folder with a project's name: readable as neither input nor output.
    fs::create_directories(Path("folder.qvk"));
    struct Case {
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{{"dump", Path("missing.qvk")}},
                          Case{{"print", Path("missing.qvu"), "--printer", "sim:" + Path("c")}},
                          Case{{"convert", in, Path("folder.qvk")}},
                          Case{{"convert", in, Path("no-such-folder/out.qvu")}}}) {
        SCOPED_TRACE(c.args[1]);
        const Result r = Cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

// An output that is a FIFO, a device or a link to one is refused and left as it is: only regular
// files are replaced.
TEST_F(CliTest, OutputsThatAreNoRegularFileAreLeftAlone) {
    const std::string in = Project("in.qvk", Sample());
    // Cli's 60-second limit turns an open that blocks on the FIFO into a failure rather than a
    // hang.
    ASSERT_EQ(::mkfifo(Path("pipe.qvu").c_str(), 0600), 0);
    fs::create_symlink(Path("pipe.qvu"), Path("to-pipe.qvk"));
    fs::create_symlink("/dev/null", Path("null.qvu"));
    for (const std::string& out : {Path("pipe.qvu"), Path("to-pipe.qvk"), Path("null.qvu")}) {
        SCOPED_TRACE(out);
        const Result r = Cli({"convert", in, out});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("这不是一个普通文件"), std::string::npos) << r.err;
        // Exactly one line on stderr.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(fs::is_fifo(Path("pipe.qvu")));
    EXPECT_TRUE(fs::is_symlink(Path("to-pipe.qvk")));
    EXPECT_TRUE(fs::is_symlink(Path("null.qvu")));
}

// An input that is no regular file is refused at once; each failure is one line with the reason
// in Chinese and nothing from a library beside it.
TEST_F(CliTest, InputsThatCannotBeReadSayWhyInOneLine) {
    ASSERT_EQ(::mkfifo(Path("pipe.qvk").c_str(), 0600), 0);
    fs::create_directories(Path("folder.qvk"));
    struct Case {
        std::string input;
        std::string reason;
    };
    const Case cases[] = {
        {"", "文件或文件夹不存在"},
        {Path("pipe.qvk"), "这不是一个普通文件"},
        {"/dev/zero", "这不是一个普通文件"},
        {Path("folder.qvk"), "这是一个文件夹"},
        {Path("missing.qvu"), "文件或文件夹不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Result r = Cli({"dump", c.input});
        EXPECT_EQ(r.status, 2);
        // The whole of stderr: the hint, the name in quotes, the reason and a full stop, with
        // nothing from a library added.
        EXPECT_EQ(r.err, "提示: 无法打开文件“" + c.input + "”：" + c.reason + "。\n");
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CliTest, SpreadsheetsAreImportedAsTheWindowImportsThem) {
    // The shared sample files are not part of the test's folder; without them the test is skipped.
    if (!qvprt::testing::have_sheet_samples()) {
        GTEST_SKIP() << "the shared samples are not on this machine";
    }
    for (const std::string name :
         {"xlsx-excel-cn-blanks-decimals.xlsx", "ods-libreoffice-cn-text-cyrillic-sheet.ods",
          "csv-utf8bom-crlf-multiline-quoted.csv"}) {
        SCOPED_TRACE(name);
        const std::string input = qvprt::testing::sheet_samples_dir() + name;
        EditorFixture f;
        f.prompts.files.push_back(input);
        // The editor's import answers its file prompt from the queue, as OpenFile does.
        f.editor.OnExcelImport();
        ASSERT_EQ(f.editor.last_outcome(), editor::Outcome::Done);
        f.prompts.files.push_back(Path("want.qvk"));
        f.editor.SaveProjectFile();
        f.prompts.files.push_back(Path("want.qvu"));
        f.prompts.answers.push_back(true);  // the rows wider than their length go out as well
        f.editor.SaveUdiskFile();

        // Both outputs of the program are compared with the editor's own saves of the same import.
        for (const std::string out : {"got.qvk", "got.qvu"}) {
            const Result r = Cli({"convert", input, Path(out)});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(ReadFile(Path(out)), ReadFile(Path("want" + out.substr(3))));
        }
        const Result dump = Cli({"dump", input});
        ASSERT_EQ(dump.status, 0) << dump.err;
        EditorFixture fresh;
        fresh.prompts.files.push_back(input);
        fresh.editor.OnExcelImport();
        EXPECT_TRUE(dump.out == dump_json(fresh.editor.Compile(layout::Form::Edit)));
    }
}

// A dump's segments as "line1|line2*repeat".
std::vector<std::string> DumpRows(const std::string& json) {
    std::vector<std::string> rows;
    std::string repeat;
    for (const std::string& line : Lines(json)) {
        // Leading spaces are cut; a line of spaces only leaves an empty string, since min keeps
        // npos within range.
        const std::string t = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (t.rfind("\"repeat\": ", 0) == 0) {
            // The value up to the comma: "\"repeat\": 3," gives "3".
            repeat = t.substr(10, t.find(',') - 10);
        } else if (t.rfind("\"text_utf8\": \"", 0) == 0) {
            // After the 14 characters of the key and its opening quote, up to the last quote on
            // the line.
            std::string text = t.substr(14, t.rfind('"') - 14);
            if (const auto br = text.find("\\u001a"); br != std::string::npos) {
                text.replace(br, 6, "|");
            } else {
                text += "|";
            }
            rows.push_back(text + "*" + repeat);
        }
    }
    return rows;
}

// Each import option on small lists written here: what the job holds after the import, and
// what the command says.
TEST_F(CliTest, SpreadsheetImportOptions) {
    const std::string header = Path("header.csv");
    std::ofstream(header, std::ios::binary)
        << "线号,起点,终点\r\n101,X1:1,K1:A1\r\n102,X1:2,K1:A2\r\n";
    const std::string longer = Path("long.csv");
    // A second row of 51 bytes, one more than a segment holds.
    std::ofstream(longer, std::ios::binary) << "a\r\n" + std::string(51, 'x') + "\r\n";
    // A workbook's list with a gap in it, on the sheet "S".
    const std::string gaps = Path("gaps.xlsx");
    {
        // Rows 1 and 3 with row 2 missing, and 3 in C1: the import reads column C as the repeat.
        const auto bytes = files::testing::xlsx_file(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W1</t></is></c><c r=\"C1\"><v>3</v>"
            "</c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>W3</t></is></c></row>");
        std::ofstream(gaps, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A web system's export under a name that says nothing: the content says it is a page.
    const std::string page = Path("export");
    // No extension: the content alone shows an HTML table.
    std::ofstream(page, std::ios::binary)
        << "<html><body><table><tr><td>007</td><td>BV 1.5</td></tr></table></body></html>";
    struct Case {
        std::vector<std::string> args;  // after "dump INPUT --form none"
        std::string input;
        std::vector<std::string> rows;
        std::vector<std::string> err;  // lines on stderr besides the status
    };
    // Each --line2 adds one more marker per row, and a --repeat goes with the marker of the same
    // place; "{{" and "}}" stand for braces themselves. By default reading stops at the gap in the
    // workbook, and --skip-blank reads past it.
    const Case cases[] = {
        {{}, header, {"线号|起点*1", "101|X1:1*1", "102|X1:2*1"}, {}},
        {{"--first-row", "2"}, header, {"101|X1:1*1", "102|X1:2*1"}, {}},
        {{"--first-row", "2", "--line1", "W{A}", "--line2", "{B}>{C}", "--repeat", "2"},
         header,
         {"W101|X1:1>K1:A1*2", "W102|X1:2>K1:A2*2"},
         {}},
        // Both ends: the far end's terminal at each end; the second marker takes the one line1.
        {{"--first-row", "2", "--line2", "{C}", "--line2", "{B}"},
         header,
         {"101|K1:A1*1", "101|X1:1*1", "102|K1:A2*1", "102|X1:2*1"},
         {}},
        {{"--first-row", "2", "--line2", "", "--line2", "{{{B}}}", "--repeat", "1", "--repeat",
          "3"},
         header,
         {"101|*1", "101|{X1:1}*3", "102|*1", "102|{X1:2}*3"},
         {}},
        {{"--first-row", "2", "--delimiter", "comma"}, header, {"101|X1:1*1", "102|X1:2*1"}, {}},
        {{}, gaps, {"W1|*3"}, {}},
        {{}, page, {"007|BV 1.5*1"}, {}},
        {{"--skip-blank"}, gaps, {"W1|*3", "W3|*1"}, {}},
        {{"--sheet", "S"}, gaps, {"W1|*3"}, {}},
        {{"--sheet", "1"}, gaps, {"W1|*3"}, {}},
        {{"--verbose"},
         gaps,
         {"W1|*3"},
         {"import: 第2行：空行结束", "import: 第3行：在空行之后，未读"}},
        {{"--verbose"},
         longer,
         {"a|*1"},
         {"提示: 共有1段超长！每段最大长度50！", "import: 第2行：超长"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"dump", c.input, "--form", "none"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(DumpRows(r.out), c.rows);
        std::vector<std::string> err = Lines(r.err);
        // The "status: " lines are left out; each case checks only its import messages.
        err.erase(std::remove_if(err.begin(), err.end(),
                                 [](const std::string& l) { return l.rfind("status: ", 0) == 0; }),
                  err.end());
        EXPECT_EQ(err, c.err);
    }

    // An unknown sheet name is a usage error that lists the workbook's sheets with their numbers;
    // nothing goes to stdout.
    const Result r = Cli({"dump", gaps, "--sheet", "Sheet2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{"qvprt-cli: --sheet 'Sheet2'：文件“" + gaps +
                                                     "”中没有这个工作表；它有1个工作表：1 'S'"});
    EXPECT_TRUE(r.out.empty());
    // No sheet has the very name: the one that differs only in letter case.
    EXPECT_EQ(Cli({"dump", gaps, "--sheet", "s"}).status, 0);
}

// A workbook of many long sheet names: the refusal names a few of them, cut short, and the count.
TEST_F(CliTest, AMissingSheetNamesAFewOfMany) {
    // 3000 sheets, all but the first named by 2000 L's and their number.
    std::string sheets = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";
    for (int i = 2; i <= 3000; ++i) {
        sheets += "<sheet name=\"" + std::string(2000, 'L') + std::to_string(i) + "\"/>";
    }
    const std::vector<std::uint8_t> bytes =
        files::testing::xlsx_file("", {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" +
                                                               sheets + "</sheets></workbook>"}});
    std::ofstream(Path("many.xlsx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Run in the test's folder so the message shows the name as given.
    const Result r = Cli({"dump", "many.xlsx", "--sheet", "99999"}, dir_.string());
    EXPECT_EQ(r.status, 1);
    // Long names are cut to 31 characters and an ellipsis; the message shows the first five, then
    // "…" and the last.
    const std::string l31 = std::string(31, 'L') + "…";
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{
                                "qvprt-cli: --sheet '99999'：文件“many.xlsx”中没有这个工作表；"
                                "它有3000个工作表：1 'S', 2 '" +
                                l31 + "', 3 '" + l31 + "', 4 '" + l31 + "', 5 '" + l31 +
                                "', …, 3000 '" + l31 + "'"});
}

// A QElectroTech project straight to markers: its defaults, the presets (built in, saved in the
// user's configuration, with options over their fields), the sort and the merge.
TEST_F(CliTest, SchematicProjectsPresetsSortAndMerge) {
    const std::string qet =
        qvprt::testing::ecad_samples_dir() + "qet-qelectrotech-habitat-unifilaire-v080.qet";
    if (!std::ifstream(qet).good()) {
        GTEST_SKIP() << "the QElectroTech samples are not on this machine";
    }
    const std::string list = Path("list.csv");
    std::ofstream(list, std::ios::binary) << "W10\r\nW2\r\nW10\r\nX1:10\r\nX1:9\r\n";
    // A preset saved in the window, where the program keeps it; a damaged entry beside it.
    const std::string config = Path("config");
    // The program keeps its presets under $XDG_CONFIG_HOME/qvprt; pointing the variable at the
    // test's folder makes the spawned program read the preset saved here.
    ASSERT_EQ(0, ::setenv("XDG_CONFIG_HOME", config.c_str(), 1));
    importing::ImportPreset mine;
    mine.name = "前缀W";
    mine.options.markers = {{"W{A}", ""}};
    mine.options.repeats = {"3"};
    ASSERT_TRUE(importing::PresetStore(config + "/qvprt/import.ini").Save(mine));
    const std::string m2 = "1,5mm\uE0512";  // "1,5mm²" as a marker: the 上标 mark and 2
    struct Case {
        std::vector<std::string> args;  // after "dump INPUT --form none"
        std::string input;
        std::size_t count;
        std::vector<std::string> first;  // the first markers
    };
    // The project gives 64 markers, two per wire, and 32 from its sheet of wires alone. The
    // counting preset turns them into 5 markers that carry their counts as repeats, and --repeat
    // multiplies those counts: 14 × 2 = 28.
    const Case cases[] = {
        {{}, qet, 64, {m2 + "|10A*1", m2 + "|10A*1"}},
        {{"--sheet", "导线"}, qet, 32, {m2 + "|10A*1"}},
        {{"--preset", "QElectroTech 线号计数"},
         qet,
         5,
         {m2 + "|*14", "2,5mm\uE0512|*12", "6mm\uE0512|*2", "10mm\uE0512|*26", "10mm\uE0512k|*10"}},
        {{"--preset", "QElectroTech 线号计数", "--repeat", "2"}, qet, 5, {m2 + "|*28"}},
        {{"--preset", "两端（起点/终点）"}, qet, 64, {m2 + "|10A*1", m2 + "|*1"}},
        {{"--sort", "natural"}, list, 5, {"W2|*1", "W10|*1", "W10|*1", "X1:9|*1", "X1:10|*1"}},
        {{"--merge"}, list, 4, {"W10|*2", "W2|*1", "X1:10|*1", "X1:9|*1"}},
        {{"--preset", "前缀W", "--sort", "natural", "--merge"},
         list,
         4,
         {"WW2|*3", "WW10|*6", "WX1:9|*3", "WX1:10|*3"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"dump", c.input, "--form", "none"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> rows = DumpRows(r.out);
        EXPECT_EQ(c.count, rows.size());
        // Only as many leading markers as the case names are compared.
        EXPECT_EQ(c.first, std::vector<std::string>(
                               rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                rows.size(), c.first.size()))));
    }

    const Result unknown = Cli({"dump", list, "--preset", "nope"});
    EXPECT_EQ(unknown.status, 1);
    // An unknown preset is a usage error that lists the presets there are, the built-in ones and
    // the one saved above.
    EXPECT_NE(std::string::npos, unknown.err.find("--preset 'nope': no such preset; there are "
                                                  "'A列线号'"))
        << unknown.err;
    EXPECT_NE(std::string::npos, unknown.err.find("'前缀W'")) << unknown.err;
    const Result bad_sort = Cli({"dump", list, "--sort", "alpha"});
    EXPECT_EQ(bad_sort.status, 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

// The README's worked examples on the kinds of file they are about; a sheet by number and by
// name, and a delimiter asked for.
TEST_F(CliTest, WorkedExamplesSheetsAndDelimiters) {
    // QElectroTech's wiring list: ';', a header, each wire marked at both ends with the terminal
    // it sits on over the one it goes to.
    std::ofstream(Path("wiring.csv"), std::ios::binary)
        << "Page;Composant 1;Borne 1;Composant 2;Borne 2\r\n1;X1;1;K1;A1\r\n1;X1;2;K1;A2\r\n";
    // A web system's "Excel" export: an HTML table saved as .xls.
    std::ofstream(Path("export.xls"), std::ios::binary)
        << "<html><head><meta charset=\"utf-8\"></head><body><table>"
           "<tr><th>线号</th><th>起点</th><th>终点</th></tr>"
           "<tr><td>W001</td><td>X1:1</td><td>K1:A1</td></tr>"
           "<tr><td>W002</td><td>X1:2</td><td>K1:A2</td></tr></table></body></html>";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    // Two --line1 and two --line2 give each wire a marker at both ends.
    const Case cases[] = {
        // C holds terminal numbers: without a repeat of its own the second wire would print twice.
        {{"wiring.csv", "--first-row", "2", "--repeat", "1", "--line1", "{B}:{C}", "--line2",
          "{D}:{E}", "--line1", "{D}:{E}", "--line2", "{B}:{C}"},
         {"X1:1|K1:A1*1", "K1:A1|X1:1*1", "X1:2|K1:A2*1", "K1:A2|X1:2*1"}},
        {{"export.xls", "--first-row", "2", "--line2", "{B}-{C}", "--repeat", "2"},
         {"W001|X1:1-K1:A1*2", "W002|X1:2-K1:A2*2"}},
    };
    // Two sheets, the second chosen by its number or its name; and a comma list read as if it
    // were ';'-separated, one column.
    {
        // A workbook of two sheets, "S" and "柜2", whose second sheet holds only S2 in A1.
        const std::string ns = "http://schemas.openxmlformats.org/";
        const auto bytes = files::testing::xlsx_file(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>S1</t></is></c></row>",
            {{"xl/workbook.xml",
              "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                  "officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                  "r:id=\"rId1\"/><sheet name=\"柜2\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                  "</workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"" + ns +
                  "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                  "officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                  ns +
                  "officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet2.xml\"/></Relationships>"},
             {"xl/worksheets/sheet2.xml",
              "<worksheet xmlns=\"" + ns +
                  "spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" "
                  "t=\"inlineStr\"><is><t>S2</t></is></c></row></sheetData></worksheet>"}});
        std::ofstream(Path("two.xlsx"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Read with ';' as the delimiter, the comma line stays one column.
        std::ofstream(Path("list.csv"), std::ios::binary) << "101,X1:1\r\n";
        const struct {
            std::vector<std::string> args;
            std::vector<std::string> rows;
        } more[] = {
            {{"two.xlsx", "--sheet", "2"}, {"S2|*1"}},
            {{"two.xlsx", "--sheet", "柜2"}, {"S2|*1"}},
            {{"list.csv", "--delimiter", "semicolon"}, {"101,X1:1|*1"}},
        };
        for (const auto& c : more) {
            std::vector<std::string> args = {"dump"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The form goes after the input and its own options.
            args.insert(args.end(), {"--form", "none"});
            const Result r = Cli(args, dir_.string());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(DumpRows(r.out), c.rows) << c.args[2];
        }
        // A sheet number beyond the count lists both sheets.
        const Result r = Cli({"dump", "two.xlsx", "--sheet", "3"}, dir_.string());
        EXPECT_EQ(Lines(r.err),
                  std::vector<std::string>{
                      "qvprt-cli: --sheet '3'：文件“two.xlsx”中没有这个工作表；它有2个"
                      "工作表：1 'S', 2 '柜2'"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Inserted after the input: convert INPUT wires.qvk and the options. The result is then
        // dumped to see its markers.
        args.insert(args.begin() + 2, "wires.qvk");
        Result r = Cli(args, dir_.string());
        ASSERT_EQ(r.status, 0) << r.err;
        r = Cli({"dump", "wires.qvk", "--form", "none"}, dir_.string());
        EXPECT_EQ(DumpRows(r.out), c.rows);
    }
}

TEST_F(CliTest, SpreadsheetThatCannotBeImported) {
    // A zip's signature and nothing usable after it.
    std::ofstream(Path("broken.xlsx"), std::ios::binary) << "PK\x03\x04 truncated";
    // Only blank lines: nothing to import.
    std::ofstream(Path("blank.csv"), std::ios::binary) << "\r\n,\r\n";
    for (const std::string name : {"broken.xlsx", "blank.csv", "missing.ods"}) {
        SCOPED_TRACE(name);
        // Each failure is status 2 and a hint on stderr, and out.qvu is not created.
        const Result r = Cli({"convert", Path(name), Path("out.qvu")});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("提示: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(Path("out.qvu")));
    }
}

TEST_F(CliTest, NoPrinterOnUsb) {
    // The test needs a machine without an attached printer.
    if (!printing::list_printer_devices().empty()) {
        GTEST_SKIP() << "a printer is attached";
    }
    const std::string in = Project("in.qvk", Sample());
    const Result r = Cli({"print", in});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Lines(r.err),
              std::vector<std::string>{"QvprtTest: 端口打开错误, 请确认打印机已经正确联机！"});
    const Result d = Cli({"devices"});
    EXPECT_EQ(d.status, 3);
    EXPECT_TRUE(d.out.empty());
    // With no printer, devices writes nothing to stdout, one line to stderr, and ends with status
    // 3.
    EXPECT_EQ(d.err, "qvprt-cli: no printer attached\n");
}

TEST(MessageLineTest, OneLinePerMessage) {
    // Lines split by CRLF are joined by a space, the trailing line break dropped, and the title
    // and ": " put in front.
    EXPECT_EQ(
        message_line(text::gbk("共有{1}段超长，请选择其它字号！\r\n共有{2}"
                               "段所选字号不适合双行，请选择其它字号！\r\n"),
                     text::gbk("提示")),
        "提示: 共有{1}段超长，请选择其它字号！ 共有{2}段所选字号不适合双行，请选择其它字号！");
    EXPECT_EQ(message_line("a\nb", "T"), "T: a b");
}

}  // namespace
}  // namespace qvprt::cli

namespace qvprt::cli {
namespace {

// A job longer than the printer's buffer: every part goes out, the printer's ready state awaited
// between them, and a printer that goes away between parts is an exit of its own.
TEST_F(CliTest, PrintSendsEveryPartOfALongJob) {
    std::vector<Row> rows;
    for (int i = 1; i <= 1000; ++i) {
        // "W" and four digits, filled to 50 bytes with 'x': row 1 is "W0001" followed by 45 x's.
        std::string t = "W" + std::to_string(10000 + i).substr(1);
        t.resize(50, 'x');
        rows.push_back({t, {}, true, true});
    }
    const std::string in = Project("long.qvk", rows);
    const std::string capture = "sim:" + Path("capture");
    // The 5-byte labels of the records in the captured job-N.bin, one list per job.
    auto jobs = [this]() {
        std::vector<std::pair<std::string, std::size_t>> got;  // first label, record count
        for (int k = 1; fs::exists(Path("capture/job-" + std::to_string(k) + ".bin")); ++k) {
            const std::string job = ReadFile(Path("capture/job-" + std::to_string(k) + ".bin"));
            // Counts 105 bytes a record after 10 other bytes: 585 records make a file of 10 + 585
            // × 105 = 61 435 bytes.
            const std::size_t records = (job.size() - 10) / 105;
            // The 5-byte label at offset 64 of the job: the first record's first characters.
            got.emplace_back(job.substr(9 + 55, 5), records);
        }
        return got;
    };
    using Jobs = std::vector<std::pair<std::string, std::size_t>>;
    struct Case {
        std::vector<std::string> args;
        int status;
        Jobs jobs;
        std::vector<std::string> err;
    };
    // The job goes in two parts of 585 and 415 segments. --from and --to count from 1 and include
    // both ends: 120..480 is 361 segments and 990 to the end is 11. A printer gone after one part
    // ends with status 3 and only the first job; --from 0 is a usage error.
    const Case cases[] = {
        {{"--verbose"},
         0,
         {{"W0001", 585}, {"W0586", 415}},
         {"status: 正在处理打印数据...", "status: 正在读取打印机状态...",
          "status: 正在传输打印数据...", "part: 第1/2部分：第1-585段 (0/1000)",
          "status: 当前打印到585段！等本次打印完成后，再继续打印！",
          "status: 正在传输下次打印数据！", "part: 第2/2部分：第586-1000段 (585/1000)",
          "status: 全部打印内容传输完成，请等待打印完成！"}},
        {{"--from", "120", "--to", "480"}, 0, {{"W0120", 361}}, {}},
        {{"--from=990"}, 0, {{"W0990", 11}}, {}},
        {{"--sim-vanish-after", "1"},
         3,
         {{"W0001", 585}},
         {"提示: 打印机没有应答，连接已中断！打印机已收到至第585段，下次打印可从第586段继续。"}},
        {{"--from", "0"}, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        fs::remove_all(Path("capture"));
        std::vector<std::string> args = {"print", in, "--printer", capture};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only the first line is checked; the usage follows it.
        if (c.status == 1) {
            EXPECT_EQ(Lines(r.err)[0],
                      "qvprt-cli: --from: expected a whole number from 1, got '0'");
            continue;
        }
        EXPECT_EQ(jobs(), c.jobs);
        EXPECT_EQ(Lines(r.err), c.err);
    }
}

// The PDF end to end: painted without a display, its texts readable again, its refusals told
// with their status and nothing written.
TEST_F(CliTest, PdfWritesTheTickedRowsOrRefuses) {
    const std::string in = Project("in.qvk", Sample());
    const std::string list = Path("list.pdf");
    Result r = Cli({"pdf", in, list, "--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(list).rfind("%PDF-", 0), 0u);
    const std::string text_file = Path("list.txt");
    // pdftotext has to be installed; -layout keeps the texts in reading order on their lines.
    ASSERT_EQ(
        std::system(("pdftotext -layout -enc UTF-8 '" + list + "' '" + text_file + "'").c_str()),
        0);
    const std::string text = ReadFile(text_file);
    // The search goes on from the last match, so the texts have to appear in this order.
    std::size_t at = 0;
    // The compiled text: the full-width brackets are the printer's narrow ones.
    for (const char* want : {"in.qvk", "电源+24V", "(第二行)", "K1", "X9", "第1页/共1页"}) {
        at = text.find(want, at);
        ASSERT_NE(at, std::string::npos) << want << " in\n" << text;
    }

    EXPECT_EQ(Cli({"pdf", in, Path("proof.pdf"), "--material", "lab"}).status, 0);
    EXPECT_TRUE(fs::exists(Path("proof.pdf")));

    // A project keeps no ticks: the row without text is what leaves nothing to print.
    const std::string none = Project("none.qvk", {{""}});
    r = Cli({"pdf", none, Path("none.pdf")});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("qvprt-cli: 没有选择（或录入）打印内容！未写入PDF。"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Path("none.pdf")));

    // A folder that does not exist is not created for the PDF.
    r = Cli({"pdf", in, Path("missing/out.pdf")});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(Path("missing")));
}

}  // namespace
}  // namespace qvprt::cli

namespace qvprt::cli {
namespace {

// A Western list in Windows-1252 reads as the user says; a name the option does not know is
// refused in Chinese like the rest.
TEST_F(CliTest, EncodingOfATextList) {
    // The literals are split after each \x escape, since "b" is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    std::ofstream(Path("west.csv"), std::ios::binary) << "D\xE9"
                                                         "bit;M\xFC"
                                                         "ller\r\n";
    const Result r = Cli({"dump", "west.csv", "--encoding", "windows-1252"}, dir_.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DumpRows(r.out), std::vector<std::string>{"Débit|Müller*1"});
    const Result bad = Cli({"dump", "west.csv", "--encoding", "latin9"}, dir_.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(Lines(bad.err)[0],
              "qvprt-cli: --encoding：应为gbk、utf-8、utf-16、windows-1252或auto，而不是'latin9'");
}

}  // namespace
}  // namespace qvprt::cli
