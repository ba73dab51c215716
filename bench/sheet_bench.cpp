// Reading a 1000-row, three-column wire list from each kind of file, and a five-column one from
// each kind web systems and ECAD programs write, from disk as the import does; and the whole
// Excel导入 of the .xlsx and the CSV file into a started editor (reader and command together), so
// that the editor's share is the difference.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_ports.h"
#include "files/sheet_reader.h"
#include "printing/sim_printer.h"
#include "wire_lists.h"

namespace {

using namespace qvprt;
using namespace qvprt::files;
using namespace qvprt::bench;
namespace fs = std::filesystem;

class Files {
  public:
    Files() {
        std::string tmpl = (fs::temp_directory_path() / "qvprt-sheet-bench-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        write_file(path("a.xlsx"), make_xlsx());
        write_file(path("a.xls"), make_xls());
        write_file(path("a.ods"), make_ods());
        write_file(path("a.csv"), make_csv());
        write_file(path("five.xls"), make_html());
        write_file(path("five.xml"), make_xml2003());
        write_file(path("five.csv"), make_semicolon_text());
        write_file(path("five.txt"), make_tab_utf16());
    }
    ~Files() { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

  private:
    fs::path dir_;
};

const Files& files() {
    static const Files f;
    return f;
}

void read(benchmark::State& state, const char* name) {
    const std::string path = files().path(name);
    for (auto _ : state) {
        SheetResult r = read_sheet(path);
        if (!r.ok() || r.sheet.rows.size() != 1000) {
            state.SkipWithError("the sheet did not read as 1000 rows");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}

void read_sample(benchmark::State& state, const char* name) {
    const char* root = std::getenv("QVPRT_SAMPLES");
    const std::string path =
        std::string(root ? root : "../shared/samples") + "/spreadsheets/" + name;
    if (!fs::exists(path)) {
        state.SkipWithError("shared sample not found; set QVPRT_SAMPLES");
        return;
    }
    for (auto _ : state) {
        SheetResult r = read_sheet(path);
        benchmark::DoNotOptimize(r);
    }
}

// Real files: a LibreOffice workbook with 1000 data rows on the fourth of four sheets (the three
// before it read through), and a GBK CSV file of 3150 records of which 1000 are read.
void BM_ReadSheetOdsSample(benchmark::State& s) {
    read_sample(s, "ods-libreoffice-large-active-sheet4.ods");
}
void BM_ReadSheetCsvGbkSample(benchmark::State& s) {
    read_sample(s, "csv-gbk-crlf-hanzi.csv");
}

void BM_ReadSheetXlsx(benchmark::State& s) {
    read(s, "a.xlsx");
}
void BM_ReadSheetXls(benchmark::State& s) {
    read(s, "a.xls");
}
void BM_ReadSheetOds(benchmark::State& s) {
    read(s, "a.ods");
}
void BM_ReadSheetCsv(benchmark::State& s) {
    read(s, "a.csv");
}
void BM_ReadSheetHtml5Columns(benchmark::State& s) {
    read(s, "five.xls");
}
void BM_ReadSheetXml2003_5Columns(benchmark::State& s) {
    read(s, "five.xml");
}
void BM_ReadSheetSemicolonUtf8_5Columns(benchmark::State& s) {
    read(s, "five.csv");
}
void BM_ReadSheetTabUtf16_5Columns(benchmark::State& s) {
    read(s, "five.txt");
}
// The editor as the window starts it (one empty row), then the import of the file. The list's
// two-line rows (about 68 bytes each in the job) reach the printer's 61440 bytes at row 907: the
// import writes 906 rows, takes the 907th back and stops, as it does for a user's list that size.
void import(benchmark::State& state, const char* name) {
    const std::string path = files().path(name);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FilePrompts prompts(path);
        NullView view;
        NullStatusWindow status;
        printing::SimPrinter printer;
        NoClock clock;
        auto editor = std::make_unique<editor::Editor>(prompts, view, status, printer, clock);
        editor->Initialize();
        state.ResumeTiming();
        editor->OnExcelImport();
        state.PauseTiming();
        rows = editor->grid().GetItemCount();
        const bool ok = editor->last_outcome() != editor::Outcome::FileError && rows > 900;
        editor.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.counters["rows"] = rows;
}

void BM_ImportXlsx(benchmark::State& s) {
    import(s, "a.xlsx");
}
void BM_ImportCsv(benchmark::State& s) {
    import(s, "a.csv");
}

BENCHMARK(BM_ReadSheetXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetOds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetHtml5Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetXml2003_5Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetSemicolonUtf8_5Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetTabUtf16_5Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetOdsSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheetCsvGbkSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

}  // namespace
