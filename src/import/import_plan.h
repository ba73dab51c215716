#pragma once
// What an import makes of a sheet: the user's choices (first row, what goes into each marker,
// both ends, blank rows, where the markers go), and the markers, grid rows and outcome of every
// sheet row that follow from them. Planned in full before anything of the open job changes, so
// the import dialog can show the result and the editor writes exactly what was shown.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/sheet_reader.h"
#include "import/import_rows.h"

namespace qvprt::importing {

// A text in which {A} ... {Z}, {AA} ... {ZZ} stand for that column's cell in the row, and {{ and
// }} for a brace.
class CellTemplate {
  public:
    struct Part {
        int column = -1;   // 0 is A; -1: `text` as it stands
        std::string text;  // UTF-8
    };
    struct Error {
        std::size_t at = 0;  // byte offset in the source where it goes wrong
        std::string message;  // GBK, says what and where, e.g. 第5个字符：“{”没有对应的“}”
    };

    // Empty, with `error` set, when the source is not well formed.
    static std::optional<CellTemplate> parse(std::string_view utf8, Error* error = nullptr);

    const std::string& source() const { return source_; }
    const std::vector<Part>& parts() const { return parts_; }
    // The columns named, in order of first appearance.
    const std::vector<int>& columns() const { return columns_; }

  private:
    std::string source_;
    std::vector<Part> parts_;
    std::vector<int> columns_;
};

// The letters of a column: 0 is "A", 26 is "AA".
std::string column_letters(int column);

// The lines of one marker, as template sources (UTF-8).
struct MarkerTemplate {
    std::string line1 = "{A}";
    std::string line2 = "{B}";
};

enum class ImportMode {
    Overwrite,  // 覆盖: over the grid's rows from row 1; the rows below stay
    Replace,    // 替换: the grid's rows replaced
    Append,     // 追加: after the grid's last row
};

enum class BlankRows {
    Stop,  // reading ends at the first row whose columns used by the lines are all empty
    Skip,  // such rows are passed over
};

struct ImportOptions {
    files::ReadOptions read;  // sheet, delimiter, encoding
    int first_row = 1;        // the first sheet row read, 1..files::kMaxSheetRow
    // One entry per marker a sheet row gives: two mark both ends of a wire.
    std::vector<MarkerTemplate> markers{MarkerTemplate{}};
    // One entry per marker; a marker past the last one takes the last. Fixed text such as "2"
    // gives every marker that count.
    std::vector<std::string> repeats{"{C}"};
    // Unset: what the kind of file gives (workbooks Stop and Overwrite; text Skip and Replace).
    std::optional<BlankRows> blank;
    std::optional<ImportMode> mode;
    // 排序: the markers in natural order of line 1, then line 2 (equal ones keep their order).
    bool sort = false;
    // 合并相同: markers with equal lines become one whose repeat is the sum of theirs, in pieces
    // of at most 100 copies, where the first of them stood. After the sort.
    bool merge = false;
};

// The open job as the plan needs it: what each grid row's record adds to the job's encoded size
// now, whether writing a text into it would count (its record is enabled), and whether a row the
// import appends would.
struct GridShape {
    std::vector<int> row_bytes;
    std::vector<std::uint8_t> row_enabled;
    bool new_row_enabled = true;
    int max_rows = 0;  // the grid's limit (model::kMaxRows)
    // Whether two lines written into 1-based grid row `row` (0: a row the import adds) would be
    // wider than that row's segment once fitted; unset: none would.
    std::function<bool(int row, std::string_view line1, std::string_view line2)> too_wide;
};

enum class MarkerStatus {
    Written,      // 导入
    Overlong,     // 超长: the two lines do not fit one record
    Unprintable,  // 含无法打印的字符: a character without a GBK code
    PastLastRow,  // 超出最大行数: its grid row would be past the grid's last row
};

struct PlannedMarker {
    int sheet_row = 0;           // 1-based
    int marker = 0;              // 0-based index into ImportOptions::markers
    int grid_row = 0;            // 1-based target row; 0 when it takes none (Replace: not written)
    std::string line1, line2;    // GBK; empty for an Unprintable marker
    std::string shown1, shown2;  // UTF-8, as the dialog shows them, whatever the status
    int repeat = 1;              // 1..100
    RepeatRead repeat_read = RepeatRead::Ok;  // how the repeat cell was taken
    MarkerStatus status = MarkerStatus::Written;
    int merged = 1;  // markers of the sheet this one stands for (合并相同), or shares with others
    // 覆盖: a refused marker whose row stays as it was, old text and all (that row is grid_row).
    bool row_kept = false;
    // Written, but wider than its segment even at the smallest size it may take: it prints
    // clipped (超出段长).
    bool too_wide = false;
};

enum class RowStatus {
    Imported,     // every marker written
    Partly,       // some markers written, others not (see the markers)
    NotImported,  // no marker written (see the markers)
    Skipped,      // 空行跳过
};

struct PlannedRow {
    int sheet_row = 0;
    RowStatus status = RowStatus::Imported;
    int first_marker = 0;  // index into ImportPlan::markers
    int marker_count = 0;
};

// Why reading ended.
enum class ReadEnd {
    SheetEnd,  // no more rows
    BlankRow,  // 空行结束: a row whose used columns are all empty (`end_row`)
    LastRow,   // 1000 markers written (text files), or every later marker past the grid's end
    RowsCut,   // the reader kept no more rows (files::Sheet::more_rows)
};

struct ImportPlan {
    ImportMode mode = ImportMode::Overwrite;
    BlankRows blank = BlankRows::Stop;
    int first_row = 1;                   // as the options asked
    int markers_per_row = 1;             // ImportOptions::markers.size()
    int sheet_rows = 0;                  // rows the reader kept of the sheet
    std::vector<PlannedMarker> markers;  // every marker of every row read, in order
    std::vector<PlannedRow> rows;        // every row read from the first row to the end
    ReadEnd end = ReadEnd::SheetEnd;
    // Sheet row where reading ended; 0 at the sheet's end. BlankRow: the blank row; LastRow: a text
    // file's first row not read, or the row of the first marker past the grid's end; RowsCut: the
    // last row read.
    int end_row = 0;
    // The blank row that ended reading holds a boolean or error value in a used column (such
    // cells read as empty): what the dialog says beside 空行结束.
    bool end_on_value = false;

    // The markers were sorted or merged: they no longer follow the sheet's rows, and plan.rows
    // gives each its own entry after the rows skipped.
    bool ordered = false;
    int written = 0, overlong = 0, unprintable = 0, past_last_row = 0;
    int rows_kept_as_were = 0;  // 覆盖: rows a refused marker leaves with their old text
    int too_wide = 0;           // of the written markers
    // Grid rows written over or appended: 1-based, 0 when none; and the rows of the grid
    // before the import that stay below them (Overwrite) or above them (Append).
    int first_grid_row = 0, last_grid_row = 0, rows_kept = 0;
    int rows_after = 0;  // rows the grid has after the import
    // What the reader said of the file (GBK), e.g. a QElectroTech wire without a far end.
    std::vector<std::string> notes;
};

struct PlanError {
    // Which template is not well formed: "字段内容", "下行内容" or "重复", with its marker.
    std::string message;  // GBK, ready for a box captioned "提示"
};

// What the dialog and the command line show for a marker's status (GBK): 导入, 超长, ...
std::string status_text(MarkerStatus status);
// A marker's outcome as the result list says it (GBK): its status, how many markers a merged one
// stands for, a row that keeps its old text ("超长，第3行保留原内容"), and a written one that
// prints clipped (超出段长).
std::string marker_result_text(const PlannedMarker& m);
// Whether the dialog shows the marker's line in red: not written, or written clipped.
inline bool marker_needs_attention(const PlannedMarker& marker) {
    return marker.status != MarkerStatus::Written || marker.too_wide ||
           marker.repeat_read != RepeatRead::Ok;
}

// Every sheet row the plan leaves out of the grid, wholly or in part, one GBK line each with its
// sheet row and why: rows above the first row, refused markers, skipped rows, where and why
// reading ended and the rows not read after it.
std::vector<std::string> rows_not_imported(const ImportPlan& plan);

// Where and why reading ended, the same in the dialog and on the command line, e.g.
// "第14行：空行结束", with why when booleans or errors made the row blank (GBK); empty when it ran
// to the sheet's end.
std::string read_end_text(const ImportPlan& plan);

// Sheet rows as the import's texts name them (UTF-8): "第3行", "第5-7行".
std::string rows_text(int first, int last);

// Editor side: Editor::SetImportOptions keeps the options for the next import while the program
// runs, and Editor::last_import_plan() gives the plan the last import wrote.

// The plan for `sheet` (a text file when `text_file`). Empty with `error` set when a template is
// not well formed.
std::optional<ImportPlan> plan_sheet_import(const files::Sheet& sheet, bool text_file,
                                            const ImportOptions& options, const GridShape& grid,
                                            PlanError* error = nullptr);

// Cells pasted into the grid: the rows go over the grid's rows from `first_grid_row` (1-based) on,
// columns A, B and C as line 1, line 2 and repeat, and end at the first row without text, as a
// workbook's rows do.
ImportPlan plan_paste(const std::vector<files::SheetRow>& rows, int first_grid_row,
                      const GridShape& grid);

}  // namespace qvprt::importing
