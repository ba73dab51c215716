// Peak resident memory and time of a whole import (qvprt-cli convert, the reader and the command)
// for each hostile input of tests/files/hostile_sheets.h at full size, beside a plain 1000-row
// wire list. Aim: every one under 256 MB and 2 s in the release build, read or refused. Each run
// is a process of its own; the files are made before the clock starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/hostile_sheets.h"
#include "wire_lists.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace qvprt::files::testing;
using Bytes = std::vector<std::uint8_t>;

struct Run {
    int status = -1;
    long peak_kb = 0;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system: what the run costs on a machine shared with others
};

Run Convert(const std::string& in, const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> words = {QVPRT_CLI, "convert", in, out};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.status = WEXITSTATUS(status);
        run.peak_kb = usage.ru_maxrss;  // kilobytes on Linux
        run.cpu_seconds =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return run;
}

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("qvprt-hostile-" + std::to_string(getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Folder& Scratch() {
    static const Folder folder;
    return folder;
}

// Makes the file in a child process of its own, so that this process, whose peak the runs it
// spawns would report as theirs, never holds a large input.
bool Make(const std::string& path, const std::function<Bytes()>& make, double& kb) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Bytes file = make();
        qvprt::bench::write_file(path, file);
        const double size = static_cast<double>(file.size()) / 1024.0;
        (void)!write(fds[1], &size, sizeof size);
        _exit(0);
    }
    close(fds[1]);
    const bool read_size = pid > 0 && read(fds[0], &kb, sizeof kb) == sizeof kb;
    close(fds[0]);
    int status = 0;
    return read_size && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Exit status 0 (imported) or 2 (refused with a message, by the reader or by the import, which
// leaves out rows too long for a marker) are both fine; anything else is a failure.
void Measure(benchmark::State& state, const std::string& name, const std::function<Bytes()>& make,
             const std::vector<std::string>& options = {}) {
    const std::string in = (Scratch().dir / name).string();
    const std::string out = (Scratch().dir / "out.qvk").string();
    double kb = 0;
    if (!Make(in, make, kb)) {
        state.SkipWithError("could not make the input");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = Convert(in, out, options);
        if (run.status != 0 && run.status != 2) {
            state.SkipWithError("qvprt-cli failed (killed, or an unexpected exit status)");
            break;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["file_KB"] = kb;
    state.counters["peak_rss_MB"] = static_cast<double>(run.peak_kb) / 1024.0;
    state.counters["cpu_ms"] = run.cpu_seconds * 1000.0;
    state.counters["exit"] = run.status;  // 2: refused, by the reader or by the import
    std::error_code ec;
    fs::remove(in, ec);
}

#define HOSTILE(name, ext, expr)                            \
    void BM_##name(benchmark::State& state) {               \
        Measure(state, #name "." ext, [] { return expr; }); \
    }                                                       \
    BENCHMARK(BM_##name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

HOSTILE(PlainThousandRowXlsx, "xlsx", qvprt::bench::make_xlsx());
HOSTILE(XlsxSharedString4MBUnderA1C1000, "xlsx", xlsx_long_shared_string(4 << 20, 1000));
HOSTILE(XlsSharedString65535CharsUnder3000Cells, "xls", xls_long_shared_string(65535, 1000));
HOSTILE(OdsMillionSpaceRuns, "ods", ods_spaces(1'000'000));
HOSTILE(OdsRowOf1MBRepeated1000x3, "ods", ods_repeated_text(1 << 20, 1000));
HOSTILE(OdsRowOf4MBRepeated1000x3, "ods", ods_repeated_text(4 << 20, 1000));
HOSTILE(OdsStyleWith40SelfMaps, "ods", ods_style_maps(40, 0, 1000));
HOSTILE(OdsStyleWith60SelfMaps, "ods", ods_style_maps(60, 0, 1000));
HOSTILE(OdsFormatCode4MBOnRepeatedCells, "ods", ods_style_maps(0, 4 << 20, 1000));
HOSTILE(XlsxEntity4000x1e6, "xlsx", xlsx_entity(4000, 1'000'000));
HOSTILE(OdsEntity4000x1e6, "ods", ods_entity(4000, 1'000'000));
HOSTILE(XlsxComment16MB, "xlsx", xlsx_long_comment(16 << 20));
HOSTILE(XlsxComment60MB, "xlsx", xlsx_long_comment(60 << 20));
// A '<' every KB: past the count of bytes without a tag, so QXmlStreamReader keeps it whole.
HOSTILE(XlsxComment60MBWithLessThanSigns, "xlsx",
        xlsx_file("<!--" + repeat("<" + std::string(1023, 'c'), 60 << 10) +
                  "--><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W-1</t></is></c></row>"));
HOSTILE(XlsxCData60MBWithLessThanSigns, "xlsx",
        xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" +
                  repeat("<" + std::string(1023, 'c'), 60 << 10) + "]]></t></is></c></row>"));
HOSTILE(XlsxSharedStrings12_5MEmpty, "xlsx", xlsx_many_strings(12'500'000));
HOSTILE(XlsxSheets7_8M, "xlsx", xlsx_many_sheets(7'800'000));
HOSTILE(XlsxCellFormats12_5M, "xlsx", xlsx_many_formats(12'500'000));
HOSTILE(XlsSharedStrings21MEmpty, "xls", xls_many_strings(21'000'000));
HOSTILE(XlsxRelationships2_5M, "xlsx",
        xlsx_file("", {{"xl/_rels/workbook.xml.rels",
                        "<Relationships>" + numbered("<Relationship Id=\"", "\"/>", 2'500'000) +
                            "</Relationships>"}}));
HOSTILE(XlsxNumberFormats1_8M, "xlsx",
        xlsx_file("", {{"xl/styles.xml",
                        "<styleSheet><numFmts>" +
                            numbered("<numFmt numFmtId=\"", "\" formatCode=\"0\"/>", 1'800'000) +
                            "</numFmts></styleSheet>"}}));
HOSTILE(OdsCellStyles2M, "ods",
        ods_package(numbered("<style:style style:name=\"", "\"/>", 2'000'000), ""));
HOSTILE(XlsxAttributeOf60MB, "xlsx",
        xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"" + std::string(60 << 20, 's') + "\"/></row>"));
HOSTILE(XlsxCellOf100kAttributes, "xlsx", xlsx_crowded_cell(attributes(100'000)));
HOSTILE(OdsCellOf100kAttributes, "ods", ods_crowded_cell(attributes(100'000)));
HOSTILE(OdsStyleNamesOf1MOn3000Cells, "ods", ods_style_chain(7, 1 << 20, 1000));
HOSTILE(OdsTextOf60MBInOneCell, "ods", ods_repeated_text(60 << 20, 1000));
HOSTILE(CsvOneLineOf60MB, "csv", [] {
    const std::string line = "\xCE\xBB" + std::string(60 << 20, 'W') + ",x\n";
    return Bytes(line.begin(), line.end());
}());
HOSTILE(Csv12MSkippedGbkRecords, "csv", [] {
    const std::string lines = repeat(",,\xB0\xA1\n", 12'000'000);
    return Bytes(lines.begin(), lines.end());
}());
HOSTILE(CsvHanziLinesOf63MB, "csv", [] {
    // UTF-8 hanzi, 600 bytes a line.
    const std::string lines = repeat(repeat("\xE7\xBA\xBF\xE5\x8F\xB7", 100) + "\n", 105'000);
    return Bytes(lines.begin(), lines.end());
}());
HOSTILE(Csv60MLineFeeds, "csv", [] {
    const std::string lines(60 << 20, '\n');
    return Bytes(lines.begin(), lines.end());
}());

// The readers of web pages, Excel 2003 XML and delimited text, under the names web systems give
// their files.
// Bytes that are no UTF-8 in a page that says it is: each grows to three as U+FFFD.
HOSTILE(HtmlInvalidUtf8Of60MB, "xls", [] {
    const std::string page = "<meta charset=utf-8><table><tr><td>" + std::string(60 << 20, '\xFF') +
                             "</td></tr></table>";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(HtmlUtf32LabelOnASCII, "xls", [] {
    const std::string page = "<meta charset=utf-32><table>" +
                             repeat("<tr><td>W1</td><td>X1:1</td></tr>", 1000) + "</table>";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(HtmlComment60MB, "xls", [] {
    const std::string page = "<table><tr><td>x<!--" + std::string(60 << 20, 'c') + "-->";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(Html700kRows, "xls", [] {
    const std::string page = "<table>" + repeat("<tr><td>W-1</td></tr>", 700'000) + "</table>";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(HtmlCellOf60MBGbk, "xls", [] {
    const std::string page =
        "<meta charset=gbk><table><tr><td>" + repeat("\xCF\xDF", 30 << 20) + "</td></tr></table>";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(HtmlSpans2000x700, "xls", [] {
    const std::string page =
        "<table>" + repeat("<tr><td rowspan=2000 colspan=700>x</td><td>y</td></tr>", 2000) +
        "</table>";
    return Bytes(page.begin(), page.end());
}());
HOSTILE(HtmlCellOf100kAttributes, "xls", html_crowded_cell(numbered(" a", "", 100'000)));
HOSTILE(Html100kOpenTagsThen100kStrayEndTags, "xls", [] {
    const std::string page = "<table><tr><td>x" + repeat("<b>", 100'000) + repeat("</i>", 100'000);
    return Bytes(page.begin(), page.end());
}());
HOSTILE(Html200kOpenTagsThen200kStrayEndTags, "xls", [] {
    const std::string page = "<table><tr><td>x" + repeat("<b>", 200'000) + repeat("</i>", 200'000);
    return Bytes(page.begin(), page.end());
}());
// As deep as the cap lets a page go, then as many end tags as the budget lets through.
HOSTILE(Html245OpenTagsThen2MStrayEndTags, "xls", [] {
    const std::string page = "<table><tr><td>x" + repeat("<b>", 245) + repeat("</i>", 2'000'000);
    return Bytes(page.begin(), page.end());
}());
HOSTILE(Html245OpenTagsThen16MStrayEndTags, "xls", [] {
    const std::string page = "<table><tr><td>x" + repeat("<b>", 245) + repeat("</i>", 16'000'000);
    return Bytes(page.begin(), page.end());
}());
HOSTILE(Xml2003Comment60MB, "xls", [] {
    const std::string xml =
        "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        "<!--" +
        std::string(60 << 20, 'c') + "--></Workbook>";
    return Bytes(xml.begin(), xml.end());
}());
HOSTILE(Xml2003MillionCells, "xls", [] {
    const std::string xml =
        "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        "<Worksheet Name=\"S\"><Table>" +
        repeat("<Row>" + repeat("<Cell><Data Type=\"String\">W</Data></Cell>", 500) + "</Row>",
               2000) +
        "</Table></Worksheet></Workbook>";
    return Bytes(xml.begin(), xml.end());
}());
HOSTILE(Xml2003CellOf100kAttributes, "xls", xml2003_crowded_cell(attributes(100'000)));
HOSTILE(Xml2003StyleNamesOf1MOn3000Cells, "xls", xml2003_style_chain(15, 1 << 20, 1000));
HOSTILE(TextUtf16OneLineOf60MB, "csv", [] {
    std::string text = "\xFF\xFE";
    for (std::size_t i = 0; i < (30u << 20); ++i) {
        text += i % 1000 == 0 ? "\t" : "W";
        text += '\0';
    }
    return Bytes(text.begin(), text.end());
}());
HOSTILE(TextOfSemicolons60MB, "csv", [] {
    const std::string text = repeat(std::string(4000, ';') + "x\n", 15'000);
    return Bytes(text.begin(), text.end());
}());
// Processing instructions are markup to the element budget too.
HOSTILE(XlsxProcessingInstructions62MB, "xlsx",
        qvprt::files::testing::xlsx_file(
            repeat("<?a?>", 13'000'000) +
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W-1</t></is></c></row>"));
HOSTILE(HtmlProcessingInstructions62MB, "xls", [] {
    const std::string page = "<table><tr><td>x" + repeat("<?>", 21'000'000);
    return Bytes(page.begin(), page.end());
}());

// Templates of some 120 KB naming every column from A to ZZ again and again, over a 1000-row
// list: a template that can never fit a marker is refused before any row is read.
std::string EveryColumnAgain(std::size_t bytes) {
    std::string t;
    while (t.size() < bytes) {
        for (char a = 'A'; a <= 'Z'; ++a) {
            t += std::string("{") + a + "}";
            for (char b = 'A'; b <= 'Z'; ++b) {
                t += std::string("{") + a + b + "}";
            }
        }
    }
    return t;
}
void BM_CsvTemplatesOf120KB(benchmark::State& state) {
    const std::string t = EveryColumnAgain(120 * 1024);
    Measure(state, "CsvTemplatesOf120KB.csv", [] { return qvprt::bench::make_csv(); },
            {"--line1", t, "--line2", "{B}" + t});
}
BENCHMARK(BM_CsvTemplatesOf120KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// QElectroTech projects and EPLAN labelling exports, as a schematic's export would be named.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
const std::string kQetHead = "<project version=\"0.80\"><diagram>";
const std::string kQetReport =
    "</diagram><collection><category name=\"import\"><element name=\"n.elmt\"><definition "
    "link_type=\"next_report\"><description><terminal orientation=\"n\" x=\"0\" y=\"-10\"/>"
    "</description></definition></element></category></collection></project>";
HOSTILE(QetMillionConductors, "qet",
        Text(kQetHead + "<conductors>" + repeat("<conductor/>", 1'000'000) +
             "</conductors></diagram></project>"));
HOSTILE(QetNested100k, "qet", Text(kQetHead + repeat("<elements>", 100'000)));
// Every report linked to the first: one junction of 99 990 reports.
HOSTILE(QetReportsLinkedInOne, "qet",
        Text(kQetHead + "<elements>" +
             numbered("<element type=\"embed://import/n.elmt\" uuid=\"{r",
                      "}\"><links_uuids><link_uuid uuid=\"{r0}\"/></links_uuids></element>",
                      99'990) +
             "</elements>" + kQetReport));
// The most conductors a project may have, each with its own 500-character label on a uuid end.
HOSTILE(QetLabelsOnUuidEnds, "qet",
        Text(kQetHead +
             "<elements><element uuid=\"{a}\"><terminals><terminal id=\"2\"/></terminals>"
             "</element></elements><conductors>" +
             numbered("<conductor num=\"",
                      "\" element1=\"{a}\" terminal1=\"{t}\" terminal2=\"2\" element1_label=\"" +
                          std::string(500, 'M') + "\"/>",
                      99'990) +
             "</conductors></diagram></project>"));
HOSTILE(EplanLabels400k, "xml",
        Text("<EplanLabelling><Document><Page><ColumnHeader><PropertyName>N</PropertyName>"
             "</ColumnHeader><Line>" +
             repeat("<Label><Property><PropertyName>N</PropertyName><PropertyValue>W-1"
                    "</PropertyValue></Property></Label>",
                    400'000) +
             "</Line></Page></Document></EplanLabelling>"));

}  // namespace
