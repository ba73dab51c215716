/*
 * Runs the command-line tool. `run` picks the command and its file count, `Parse` fills a `Call`
 * from the arguments, `PrepareImport` settles what `--repeat` means and builds the import options
 * once the input's kind is known, and `RunJob` drives an `editor::Editor` through the same entry
 * points the window uses, with console prompts, a view and a status object in place of widgets.
 * Each editor step posts work that `view.RunPosted()` drains before the next step reads
 * `last_outcome()`. `ExitFor` turns the editor's outcome into the exit status, and usage errors
 * print the usage text and return `kExitUsage`.
 */
#include "cli/cli.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli/cli_ports.h"
#include "cli/dump_json.h"
#include "cli/options.h"
#include "editor/Editor.h"
#include "files/file_messages.h"
#include "files/file_names.h"
#include "files/read_whole_file.h"
#include "files/sheet_reader.h"
#include "import/import_plan.h"
#include "printing/clock.h"
#include "printing/libusb_driver.h"
#include "printing/sim_printer.h"
#include "proof/proof_pdf.h"
#include "text/gbk.h"

namespace qvprt::cli {

namespace {

// Printed after every usage error by `Usage` and at the top of the general help.
constexpr const char* kUsage =
    "usage: qvprt-cli dump FILE [--form edit|printer|none] [options]\n"
    "       qvprt-cli convert INPUT OUTPUT [options]\n"
    "       qvprt-cli pdf INPUT OUTPUT.pdf [--list] [options]\n"
    "       qvprt-cli print INPUT [--printer usb|sim:DIR] [--from N] [--to M] [options]\n"
    "       qvprt-cli devices\n"
    "       qvprt-cli COMMAND --help | --help | --version\n"
    "A spreadsheet or text INPUT also takes [--sheet NAME|N] [--first-row N] [--line1 T]\n"
    "  [--line2 T] [--repeat T] [--delimiter comma|semicolon|tab|auto] [--skip-blank]\n"
    "  [--encoding auto|utf-8|gbk|utf-16|windows-1252]\n"
    "  [--merge] [--sort natural|none] [--preset NAME]\n"
    "An argument \"--\" ends the options: every argument after it is a file name, so\n"
    "  qvprt-cli convert -- --odd-name.qvk out.qvk\n";

// Shown in the general help and in the help of every command that takes files (`wanted > 0`), so
// the `devices` help leaves it out.
constexpr const char* kJobOptionsHelp =
    "Options (applied in this order, through the window's boxes and buttons):\n"
    "  --material tub|lab|stu          材料: sleeve tube, label, heat-shrink tube\n"
    "  --param N                       材料参数: position in the parameter box, from 0\n"
    "                                  (tube: 0 3.0, 1 4.0, 2 5.0, 3 6.0; label: 0 6mm, 1 9mm, 2 "
    "12mm)\n"
    "  --cut none|half|line            切割设置\n"
    "  --spacing 0..20                 字距\n"
    "  --arrangement center|left       排列\n"
    "  --density 1..15                 浓度\n"
    "  --copies N                      打印份数 (1..20; others are refused as in the window)\n"
    "Segment attributes, for every row (scope 当前段以下 from row 0):\n"
    "  --font-library local|external   字库选择\n"
    "  --length auto|N                 段长: automatic, or fixed N mm (6..150); a fixed length is\n"
    "                                  set before the font size, an automatic one after it\n"
    "  --font-size auto|1..6           字号\n"
    "  --repeat N                      重复 (1..100); for a spreadsheet INPUT a template, below\n"
    "  --scale 100|50                  缩放\n"
    "  --decoration none|border|underline   修饰\n"
    "  --direction h|v                 方向: horizontal, vertical\n"
    "  --verbose                       also print the status texts, and the rows an import\n"
    "                                  left out with their sheet row and why\n"
    "A spreadsheet or text INPUT (any name but .qvk and .qvu: its content says what it is)\n"
    "is read as the import settings (导入设置) take it; T is a template: {A} .. {ZZ} stand for\n"
    "that column's cell in the row, {{ and }} for a brace, anything else is kept as written:\n"
    "  --sheet NAME|N                  the sheet by its name, or N from 1 in the workbook's\n"
    "                                  order (default: the one that opens first)\n"
    "  --first-row N                   the first sheet row read (default 1; 2 skips a header)\n"
    "  --line1 T                       字段内容 (default {A})\n"
    "  --line2 T                       下行内容 (default {B}); --line1 and --line2 given again\n"
    "                                  make the next marker of every row (both ends of a wire);\n"
    "                                  a marker given fewer takes the last one given\n"
    "  --repeat T                      重复 (default {C}; \"2\" gives every marker 2), one per\n"
    "                                  marker likewise\n"
    "  --delimiter comma|semicolon|tab|auto   a text file's delimiter (default auto)\n"
    "  --encoding auto|utf-8|gbk|utf-16|windows-1252   a text file's encoding (default auto:\n"
    "                                  UTF-8 or GBK, as judged; utf-16 follows the file's mark)\n"
    "  --skip-blank                    pass over rows whose columns used by the lines are all\n"
    "                                  empty (default: a workbook's list ends there)\n"
    "  --sort natural|none             排序: markers in natural order of line 1, then line 2\n"
    "                                  (W2 before W10); equal ones keep their order\n"
    "  --merge                         合并相同: markers with equal lines become one whose repeat\n"
    "                                  is the sum of theirs (above 100: pieces of 100 and the\n"
    "                                  rest); after the sort\n"
    "  --preset NAME                   导入方案: a built-in one (\"A列线号\", \"QElectroTech\n"
    "                                  线端（本端/对端）\", \"QElectroTech 线号计数\",\n"
    "                                  \"两端（起点/终点）\") or one saved in the window; the "
    "options\n"
    "                                  above, given beside it, override its fields\n"
    "A QElectroTech project (.qet) reads as two sheets, 线端 (wire ends) and 导线 (wires); "
    "without\n"
    "import options it is read as --sheet 线端 --first-row 2 --line1 {A} --line2 {C} --repeat 1.\n"
    "An EPLAN labelling export (XML) gives one sheet per page, 页1, 页2, ...\n";

constexpr const char* kDumpHelp =
    "usage: qvprt-cli dump FILE [--form edit|printer|none] [options]\n"
    "Opens FILE (.qvk project or .qvu U-disk print file, by the name's last letter) as the\n"
    "window's open command does and prints the job as JSON: \"settings\" and \"segments\".\n"
    "A spreadsheet or text file (.xls, .xlsx, .ods, .csv, ...) is imported as the window's\n"
    "Excel导入 does, with the import settings' options.\n"
    "  --form edit      compile the rows in the edit form first, as the preview does (default)\n"
    "  --form printer   compile in the printer form first, as the print does\n"
    "  --form none      show the records as read\n";

constexpr const char* kConvertHelp =
    "usage: qvprt-cli convert INPUT OUTPUT [options]\n"
    "Opens INPUT and writes OUTPUT by its extension: .qvk through the save-project command,\n"
    ".qvu through the U-disk command. The name is kept as given, as the window does.\n"
    "INPUT may be a spreadsheet or text file (.xls, .xlsx, .ods, .csv, ...), imported as\n"
    "Excel导入 does:\n"
    "  qvprt-cli convert wires.xlsx /media/stick/wires.qvu\n"
    "  qvprt-cli convert wiring.csv wires.qvu --first-row 2 --repeat 1 \\\n"
    "      --line1 '{B}:{C}' --line2 '{D}:{E}' --line1 '{D}:{E}' --line2 '{B}:{C}'\n";

constexpr const char* kPdfHelp =
    "usage: qvprt-cli pdf INPUT OUTPUT.pdf [--list] [options]\n"
    "Opens (or imports) INPUT and writes an A4 PDF of its ticked rows, with the file's name,\n"
    "the date, the material and the job's summary at the top of every page:\n"
    "  (default)  the proof: the strip at true size, a millimetre as a millimetre, cut into\n"
    "             rows across the page, with the cut marks and each segment's 段号 under it\n"
    "  --list     the check-off list: 段号, 字段内容, 下行内容, 重复, 段长 (mm) and a box\n"
    "             to tick, one table row per segment\n"
    "A file that cannot be written keeps what it held. A job without a ticked, non-empty\n"
    "row writes nothing (exit status 4), nor does a proof of more copies than it draws\n"
    "(the list has no such limit).\n";

constexpr const char* kPrintHelp =
    "usage: qvprt-cli print INPUT [--printer usb|sim:DIR] [--from N] [--to M] [options]\n"
    "Opens (or, for a spreadsheet, imports) INPUT and runs the print command. A job longer\n"
    "than the printer's buffer (61440 bytes) goes in parts, each sent once the printer reports\n"
    "that it is ready (--verbose shows each part).\n"
    "  --printer usb     the printer on USB (default)\n"
    "  --printer sim:DIR a simulated printer; what it received is written into DIR (created\n"
    "                    when missing): job-1.bin (one a part), transfer-001.bin, ...\n"
    "  --from N --to M   only the ticked rows whose 段号 is N..M (either may be left out)\n"
    "  --sim-vanish-after K  the simulated printer goes away once it has K parts\n"
    "When the printer fails between parts, the exit status is 3 and the message says up to\n"
    "which segment it received the job.\n";

constexpr const char* kDevicesHelp =
    "usage: qvprt-cli devices\n"
    "Lists the attached USB devices with the printer chip's IDs, one a line:\n"
    "  BUS:ADDRESS VENDOR:PRODUCT ok|no-permission\n"
    "Exit status 3 when there is none.\n";

// Its numbers are the `kExit*` values that `ExitFor`, `Devices`, `WritePdf` and `Usage` return.
constexpr const char* kExitHelp =
    "Exit status: 0 done, 1 usage, 2 a file could not be read or written, 3 no printer or the\n"
    "printer failed, 4 the job was refused (nothing to print).\n";

// A clock for the simulated printer: the waits are for a real printer's mechanics.
using NoWaitClock = printing::VirtualClock;

// The whole parsed command line: `Parse` fills the arguments, `PrepareImport` adds
// `import_options` and `qet_sheet`, and `RunJob` only reads it.
struct Call {
    std::string command;
    std::vector<std::string> positional;
    JobOptions job;
    ImportArgs import;
    // --repeat: the import's template for a spreadsheet INPUT, the attribute panel's otherwise.
    std::vector<std::string> repeats;
    // Set only when the input is a spreadsheet; `RunJob` imports when it is present and opens the
    // file otherwise.
    std::optional<importing::ImportOptions> import_options;
    std::string qet_sheet;  // the preset's sheet on a QElectroTech project
    std::string form = "edit";
    // Either "usb" or "sim:DIR"; `Parse` has already refused a bare "sim:" with no directory.
    std::string printer = "usb";
    // --from / --to: the print's range of 段号.
    std::optional<int> from;
    std::optional<int> to;
    // --sim-vanish-after K: the simulated printer goes away once it has K parts.
    int sim_vanish_after = 0;
    bool verbose = false;
    bool help = false;
    bool list = false;  // pdf: the check-off list instead of the proof
};

// Always answers `kExitUsage`, whatever the message.
int Usage(std::FILE* err, const std::string& message) {
    std::fprintf(err, "qvprt-cli: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Parses the arguments after the command. Answers an empty string or the error.
std::string Parse(const std::vector<std::string>& args, Call& call) {
    // `devices` takes no job or import options, so any other `--name` given to it is reported as
    // unknown.
    const bool takes_job_options = call.command != "devices";
    bool options_ended = false;
    // Starts at 1 because `args[0]` is the command.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_ended) {
            call.positional.push_back(a);
            continue;
        }
        // The "--" itself is dropped; after it even "--help" counts as a file name.
        if (a == "--") {
            options_ended = true;
            continue;
        }
        // Help is only noted and parsing goes on; `run` checks `call.help` before the returned
        // error, so help wins over a bad argument.
        if (a == "--help" || a == "-h") {
            call.help = true;
            continue;
        }
        // Anything not starting with "--" is a file name, including a single-dash word other than
        // "-h".
        if (a.rfind("--", 0) != 0) {
            call.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        std::optional<std::string> value;
        // The split is at the first '=': "--line1={A}={B}" gives the name "line1" and the value
        // "{A}={B}".
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // A pure flag and only for `pdf`; "--list=x", or `--list` on any other command, is
        // refused.
        if (name == "list") {
            if (value || call.command != "pdf") {
                return "unknown option --list for " + call.command;
            }
            call.list = true;
            continue;
        }
        // "--verbose=x" does not match here and goes on to the value-taking branches below.
        if (name == "verbose" && !value) {
            call.verbose = true;
            continue;
        }
        // These two are flags; given a value ("--merge=x") they skip this branch and are also kept
        // out of `parse_import_option` below, reaching `parse_job_option`.
        if ((name == "skip-blank" || name == "merge") && !value && takes_job_options) {
            std::string unused;
            parse_import_option(name, "", call.import, unused);
            continue;
        }
        // Uses the inline value if there is one, else takes the next argument whatever it looks
        // like: "--form --verbose" makes "--verbose" the value, which the check below then
        // refuses. It fails only when the arguments run out.
        auto need_value = [&]() -> bool {
            if (!value && i + 1 < args.size()) {
                value = args[++i];
            }
            return value.has_value();
        };
        std::string error;
        // `--form` belongs to `dump` alone; for other commands the name falls through to the
        // job-option branch.
        if (name == "form" && call.command == "dump") {
            if (!need_value()) {
                return "--form needs a value";
            }
            if (*value != "edit" && *value != "printer" && *value != "none") {
                return "--form: expected edit, printer or none, got '" + *value + "'";
            }
            call.form = *value;
        } else if (name == "printer" && call.command == "print") {
            if (!need_value()) {
                return "--printer needs a value";
            }
            // `size() == 4` is exactly "sim:" with no directory after it.
            if (*value != "usb" && (value->rfind("sim:", 0) != 0 || value->size() == 4)) {
                return "--printer: expected usb or sim:DIR, got '" + *value + "'";
            }
            call.printer = *value;
        } else if ((name == "from" || name == "to" || name == "sim-vanish-after") &&
                   call.command == "print") {
            if (!need_value()) {
                return "--" + name + " needs a value";
            }
            int n = 0;
            // The whole value must be digits forming a number of at least 1: "3x", "-1", "0" and
            // "" are refused, and a number too big for `int` gives `result_out_of_range` and is
            // refused too.
            const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
            if (ec != std::errc() || end != value->data() + value->size() || n < 1) {
                return "--" + name + ": expected a whole number from 1, got '" + *value + "'";
            }
            if (name == "from") {
                call.from = n;
            } else if (name == "to") {
                call.to = n;
            } else {
                call.sim_vanish_after = n;
            }
        } else if (takes_job_options) {
            if (!need_value()) {
                return "--" + name + " needs a value";
            }
            // Deferred, since whether `--repeat` is an import template or the attribute depends on
            // the input's kind; every occurrence is kept in order for `PrepareImport`.
            if (name == "repeat") {
                call.repeats.push_back(*value);
                continue;
            }
            // As used here, `true` means the import knows the name, and a non-empty `error` means
            // the name was known but its value was bad.
            if (name != "skip-blank" && name != "merge" &&
                parse_import_option(name, *value, call.import, error)) {
                if (!error.empty()) {
                    return error;
                }
                continue;
            }
            // `false` is taken as an unknown name; `true` with a non-empty `error` as a bad value.
            if (!parse_job_option(name, *value, call.job, error)) {
                return "unknown option --" + name + " for " + call.command;
            }
            if (!error.empty()) {
                return error;
            }
        } else {
            return "unknown option --" + name + " for " + call.command;
        }
    }
    // The empty string means every argument was accepted.
    return {};
}

// Each line shows bus and address as three-digit decimals and the IDs as four hex digits; an empty
// list prints nothing to `out` and gives `kExitPrinter`.
int Devices(std::FILE* out, std::FILE* err) {
    const std::vector<printing::UsbPrinterDevice> devices = printing::list_printer_devices();
    for (const auto& d : devices) {
        std::fprintf(out, "%03d:%03d %04x:%04x %s\n", d.bus, d.address, d.id.vendor, d.id.product,
                     d.accessible ? "ok" : "no-permission");
    }
    if (devices.empty()) {
        std::fprintf(err, "qvprt-cli: no printer attached\n");
        return kExitPrinter;
    }
    return kExitDone;
}

// `Cancelled` counts as a file status (2). The return after the switch covers a value outside the
// listed cases.
int ExitFor(editor::Outcome outcome) {
    switch (outcome) {
        case editor::Outcome::Done:
            return kExitDone;
        case editor::Outcome::Cancelled:
        case editor::Outcome::FileError:
            return kExitFile;
        case editor::Outcome::NoPrinter:
        case editor::Outcome::PrinterFailed:
            return kExitPrinter;
        case editor::Outcome::Refused:
            return kExitRefused;
    }
    return kExitFile;
}

// Only project and U-disk files are told by their names, as the open command tells them; anything
// else goes through the import command, whose reader tells from the content what it is: web
// systems name their exports .xls, .asp or nothing at all.
bool IsSpreadsheet(const std::string& path) {
    // `job_file_kind` has a value only for the project and U-disk names, so every other name, one
    // without an extension included, is treated as a spreadsheet.
    return !files::job_file_kind(path).has_value();
}

// Settles what --repeat is and the import's options, now that the input is known.
std::string PrepareImport(Call& call) {
    // `run` has checked the file count before calling, and `devices`, which has no file, returns
    // earlier, so `positional[0]` exists.
    const std::string& input = call.positional[0];
    const bool spreadsheet = IsSpreadsheet(input);
    std::string error;
    // The first bad `--repeat` value stops the preparation with its error.
    for (const std::string& v : call.repeats) {
        if (spreadsheet) {
            parse_import_option("repeat", v, call.import, error);
        } else {
            parse_job_option("repeat", v, call.job, error);
        }
        if (!error.empty()) {
            return error;
        }
    }
    if (!spreadsheet) {
        // Import options beside a project or U-disk input are refused, naming the first one given.
        if (call.import.any()) {
            return call.import.first_given + " is for a spreadsheet or text INPUT, not for " +
                   input;
        }
        return {};
    }
    // A QElectroTech project starts from its own defaults, which the options given change. Its
    // kind shows in its first bytes: the import reads it once, later.
    files::SheetKind kind = files::SheetKind::Unknown;
    // The kind is read from the file only without a preset; with a preset it stays `Unknown`. The
    // read is capped at `kMaxSheetFileBytes`.
    if (!call.import.preset) {
        const files::WholeFile file =
            files::read_whole_file(input, static_cast<std::size_t>(files::kMaxSheetFileBytes));
        kind = files::sheet_kind(file.bytes);
    }
    // Saved presets are the user's; the settings the window last used are never read here, so a
    // script gives the same result on every machine.
    const importing::PresetStore store;
    // An empty optional means failure with `error` filled; on success `qet_sheet` can receive the
    // preset's sheet for a QElectroTech project.
    call.import_options = import_options(call.import, error, &store, &call.qet_sheet, kind);
    return call.import_options ? std::string() : error;
}

// The page header carries the input's file name, converted for messages, and today's date. A
// failure without any PDF bytes means the job was refused (4); one with bytes means the file could
// not be written (2).
int WritePdf(const layout::CompiledJob& job, const std::string& input, const std::string& output,
             bool list, std::FILE* err) {
    // Set before any drawing, because the PDF is rendered without a window.
    proof::UseOffscreenGui();
    const proof::ProofHeader header{
        files::gbk_for_message(std::filesystem::path(input).filename().string()),
        proof::today_text()};
    const proof::ProofResult r = proof::write_pdf(
        output, job, list ? proof::ProofKind::List : proof::ProofKind::Strip, header);
    if (!r.ok) {
        std::fprintf(err, "qvprt-cli: %s\n", text::gbk_to_utf8(r.message).c_str());
        return r.pdf.isEmpty() ? kExitRefused : kExitFile;
    }
    return kExitDone;
}

int RunJob(const Call& call, std::FILE* out, std::FILE* err) {
    const std::string& input = call.positional[0];
    std::optional<files::FileKind> output_kind;
    if (call.command == "convert") {
        // The output name is checked before any file is opened, so a bad extension costs no work.
        output_kind = files::job_file_kind(call.positional[1]);
        if (!output_kind) {
            return Usage(err, "OUTPUT must end in .qvk or .qvu: " + call.positional[1]);
        }
    }
    const bool simulated = call.command == "print" && call.printer != "usb";
    // Drops the "sim:" prefix; `Parse` made sure a directory name follows.
    const std::string sim_dir = simulated ? call.printer.substr(4) : std::string();

    CliPrompts prompts(err);
    CliView view;
    CliStatus status_window(err, call.verbose);
    printing::SimPrinter stand_in;  // answers the start-up probe quietly
    printing::SimPrinter sim;
    std::optional<printing::LibusbDriver> usb;
    ForwardingDriver driver(stand_in);
    NoWaitClock no_wait;
    // The real clock is used only for a print to USB; a simulated printer and the other commands
    // use the virtual clock, so waits meant for printer mechanics cost no time.
    printing::Clock& clock = simulated || call.command != "print"
                                 ? static_cast<printing::Clock&>(no_wait)
                                 : printing::system_clock();
    editor::Editor editor(prompts, view, status_window, driver, clock);
    // The start-up work posted by `Initialize` must finish before the file prompt is queued.
    editor.Initialize();
    view.RunPosted();

    // The next file prompt the editor raises, for the import or the open, is answered with the
    // input's name.
    prompts.QueueFile(input);
    if (call.import_options) {
        // Rows left out (too long, too large a job) are told on stderr; the rest is the job.
        editor.SetImportOptions(*call.import_options);
        prompts.SetImportSheet(call.import.sheet);
        prompts.SetQetSheet(call.qet_sheet);
        editor.OnExcelImport();
        view.RunPosted();
        // A refused import exits with the usage status, 1, not the file status.
        if (!prompts.import_refusal().empty()) {
            std::fprintf(err, "qvprt-cli: %s\n", prompts.import_refusal().c_str());
            return kExitUsage;
        }
        if (call.verbose && editor.last_import_plan()) {
            for (const std::string& line :
                 importing::rows_not_imported(*editor.last_import_plan())) {
                std::fprintf(err, "import: %s\n", text::gbk_to_utf8(line).c_str());
            }
        }
        // Only these two outcomes stop here; others, such as rows left out, still let the job go
        // on.
        if (editor.last_outcome() == editor::Outcome::FileError ||
            editor.last_outcome() == editor::Outcome::Cancelled) {
            return kExitFile;
        }
    } else {
        editor.OpenFile();
        view.RunPosted();
        // Opening must end `Done`; any other outcome counts as a file error.
        if (editor.last_outcome() != editor::Outcome::Done) {
            return kExitFile;
        }
    }

    std::string error;
    // Job options are applied only after the file is in, and the callback drains posted work
    // between them, as the window's boxes would.
    if (!apply_job_options(editor, call.job, error, [&view]() { view.RunPosted(); })) {
        return Usage(err, error);
    }

    if (call.command == "dump") {
        // "none" shows the stored records uncompiled; the other two compile in the chosen form.
        const layout::CompiledJob job =
            call.form == "none"
                ? editor.StoredRecords()
                : editor.Compile(call.form == "edit" ? layout::Form::Edit : layout::Form::Printer);
        const std::string json = dump_json(job);
        std::fwrite(json.data(), 1, json.size(), out);
        // A failed flush, such as a closed pipe, turns into the file status.
        return std::fflush(out) == 0 ? kExitDone : kExitFile;
    }
    if (call.command == "pdf") {
        // The proof and the list are always compiled in the edit form.
        return WritePdf(editor.Compile(layout::Form::Edit), input, call.positional[1], call.list,
                        err);
    }
    if (call.command == "convert") {
        // A second queued name answers the save command's prompt with the output's name.
        prompts.QueueFile(call.positional[1]);
        if (output_kind == files::FileKind::Project) {
            editor.SaveProjectFile();
        } else {
            editor.SaveUdiskFile();
        }
        view.RunPosted();
        return ExitFor(editor.last_outcome());
    }

    // print: the window's state after a start without a printer, so the print looks for one.
    if (simulated) {
        sim.clock = &clock;
        sim.behaviour.vanish_after = call.sim_vanish_after;
        driver.SetTarget(sim);
    } else {
        usb.emplace();
        driver.SetTarget(*usb);
    }
    printing::PrintRange range;
    if (call.from || call.to) {
        // A missing end takes a default: `--from 5` alone gives 5..the grid's item count, `--to 7`
        // alone gives 1..7; with neither, the range stays default-constructed.
        range = {printing::PrintRange::Kind::Segments, call.from.value_or(1),
                 call.to.value_or(editor.grid().GetItemCount())};
    }
    editor.ForgetPrinter();
    editor.OnPrint(range);
    view.RunPosted();
    // A job in parts: wait as the window's timer would, until every part is out or the run stops.
    while (editor.printing_in_parts() && view.timer_ms() > 0) {
        clock.Sleep(view.timer_ms());
        editor.OnPrintTimer();
        view.RunPosted();
    }
    int status = ExitFor(editor.last_outcome());
    if (simulated) {
        std::error_code ec;
        // A directory that cannot be created is not reported here; the capture write that follows
        // fails instead and is reported.
        std::filesystem::create_directories(sim_dir, ec);
        if (!printing::write_sim_capture(sim, sim_dir)) {
            std::fprintf(err, "qvprt-cli: could not write the printer's capture into %s\n",
                         sim_dir.c_str());
            // A capture failure only turns a done status into 2; a printer failure keeps its own
            // status.
            status = status == kExitDone ? kExitFile : status;
        }
    }
    return status;
}

}  // namespace

// An empty argument list is a usage error; help and version need no command.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.empty()) {
        return Usage(err, "no command");
    }
    // General help goes to `out` and ends with status 0.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fprintf(out, "qvprt-cli: the wire-marker editor without a window.\n%s\n%s%s", kUsage,
                     kJobOptionsHelp, kExitHelp);
        return kExitDone;
    }
    if (args[0] == "--version") {
        std::fprintf(out, "qvprt-cli %s\n", QVPRT_VERSION);
        return kExitDone;
    }
    Call call;
    call.command = args[0];
    // The number of file names each command takes, checked after parsing.
    std::size_t wanted = 0;
    const char* help = nullptr;
    if (call.command == "dump") {
        wanted = 1;
        help = kDumpHelp;
    } else if (call.command == "convert") {
        wanted = 2;
        help = kConvertHelp;
    } else if (call.command == "pdf") {
        wanted = 2;
        help = kPdfHelp;
    } else if (call.command == "print") {
        wanted = 1;
        help = kPrintHelp;
    } else if (call.command == "devices") {
        wanted = 0;
        help = kDevicesHelp;
    } else {
        return Usage(err, "unknown command '" + call.command + "'");
    }
    // The error is held until after the help check, so "--help" beside a bad option still prints
    // help.
    const std::string error = Parse(args, call);
    if (call.help) {
        std::fprintf(out, "%s%s%s", help, wanted > 0 ? "\n" : "",
                     wanted > 0 ? kJobOptionsHelp : "");
        std::fprintf(out, "\n%s", kExitHelp);
        return kExitDone;
    }
    if (!error.empty()) {
        return Usage(err, error);
    }
    // The count must match exactly: a missing or an extra file name is a usage error.
    if (call.positional.size() != wanted) {
        return Usage(err, call.command + " takes " + std::to_string(wanted) +
                              (wanted == 1 ? " file" : " files"));
    }
    if (call.command == "devices") {
        return Devices(out, err);
    }
    // Runs only after the count check, because it reads `positional[0]`.
    const std::string prepared = PrepareImport(call);
    if (!prepared.empty()) {
        return Usage(err, prepared);
    }
    return RunJob(call, out, err);
}

}  // namespace qvprt::cli
