#pragma once
// Reading the wire list a user keeps in a spreadsheet: the rows of one sheet of a workbook (.xls,
// .xlsx, .ods, Excel's XML Spreadsheet 2003), of one table of a web page (which web systems save as
// ".xls"), or the records of a delimited text file. The kind of file comes from its content, never
// from its name. A reader never touches the open job.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvprt::files {

// Rows one import reads from its first row, as A1:C1000 of the sheet when it starts at row 1.
inline constexpr int kSheetRows = 1000;
inline constexpr int kSheetColumns = 3;
// Rows kept of one sheet: room for a list of kSheetRows below up to as many rows of titles and
// headings; a sheet with data further down says so (Sheet::more_rows) instead of losing it quietly.
inline constexpr int kMaxSheetRow = 2 * kSheetRows;
// Columns a template can name: A to ZZ.
inline constexpr int kMaxSheetColumns = 702;
// Cells kept of one sheet, the empty ones inside a row counted too: 2000 rows of 200 columns.
inline constexpr long long kMaxSheetCells = 400'000;
// Text and format codes kept in the cells of one sheet: a cell keeps up to kMaxCellTextBytes, and
// a workbook can name one long shared string from every cell; a wire list holds a few hundred KB.
inline constexpr long long kMaxSheetTextBytes = 32LL << 20;
// No wire list comes near these; larger files and parts are refused before they cost time.
inline constexpr long long kMaxSheetFileBytes = 64LL << 20;
inline constexpr long long kMaxUnpackedPartBytes = 64LL << 20;

// What one import may cost, whatever the file holds: within these, a whole import stays under
// 256 MB and 2 s (bench/hostile_bench.cpp measures it). A file that would need more is refused as
// too large or too complex; nothing is cut silently.
//
// A marker holds 50 bytes, so a cell's text is kept only to its first kMaxCellTextBytes: a longer
// text cannot fit a record whatever it holds (the import leaves such a row out as too long), and
// 3000 cells of it stay near 12 MB however often the file repeats one long string.
inline constexpr std::size_t kMaxCellTextBytes = 4 << 10;
// Excel allows 255 characters in a number format; longer codes are built to cost memory.
inline constexpr std::size_t kMaxFormatCodeBytes = 1 << 10;
// No tag, attribute value, comment or run of text of a workbook or a page of tables spans 8 MB:
// the XML and HTML parsers keep such a token whole, in buffers several times its size.
inline constexpr std::size_t kMaxTokenBytes = 8u << 20;
// XML elements of all parts of one workbook: a shared string table of a million strings, far more
// than any wire list's workbook holds, and parsed in well under a second.
inline constexpr long long kMaxXmlElements = 2'000'000;
// Shared strings of an .xls workbook and sheets of any workbook.
inline constexpr long long kMaxSharedStrings = 2'000'000;
inline constexpr long long kMaxSheetsInBook = 32'767;
// Entries of one table of a workbook: number formats, cell and data styles, relationships, the
// conditions of one data style. Workbooks hold hundreds; a table of tiny entries filling a part
// would otherwise cost hundreds of MB of map nodes.
inline constexpr std::size_t kMaxTableEntries = 65'536;
inline constexpr std::size_t kMaxStyleConditions = 64;
// Attributes and namespace declarations of one element or tag. The widest elements of real files
// hold a few dozen (the namespaces an .ods declares on its root, a cell's style in a web page);
// past this a file is built to cost time, since the XML and HTML parsers check each attribute
// against all earlier ones of its element.
inline constexpr int kMaxAttributesPerElement = 256;
// Elements a web page may have open at once. libxml2 looks for each end tag through all of
// them, so a page of many tags left open and many end tags that close none costs time as their
// product; browsers stop nesting at a few hundred too, and no page of tables comes near.
inline constexpr int kMaxPageDepth = 256;
// Characters of a style's name, which cells and other styles refer to: Excel names them "s62",
// LibreOffice "ce12"; longer names are built to make every look-up cost time.
inline constexpr int kMaxStyleNameChars = 256;

// Csv is any delimited text (comma, semicolon or tab); Html a web page's tables, which web
// systems save as ".xls"; Xml2003 Excel's XML Spreadsheet 2003; Qet a QElectroTech project, whose
// wires read as two sheets; Eplan EPLAN's labelling export in XML.
enum class SheetKind { Unknown, Csv, Xls, Xlsx, Ods, Html, Xml2003, Qet, Eplan };

enum class Delimiter { Auto, Comma, Semicolon, Tab };
// Windows-1252 (西欧) is never judged: Western lists in it are read as the user says.
enum class TextEncoding { Auto, Utf8, Gbk, Utf16Le, Utf16Be, Windows1252 };

enum class CellType { Empty, String, Number, Date, Bool, Error };

// A date or time as the workbook shows it, with its date system applied, to the second.
struct SheetDateTime {
    bool has_date = true;   // false: a time of day or a duration below one day's serial
    bool duration = false;  // an elapsed time whose hours may pass 24 (no calendar day)
    // For a duration: the day it reaches, counted from the sheet's null date.
    int year = 1899;
    int month = 12;
    int day = 30;
    long long hours = 0;  // 0..23, or any count for a duration
    int minute = 0;
    int second = 0;
};

// "YYYY-MM-DD", "HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS".
std::string iso_text(const SheetDateTime& d);
// Whether a cell's number format shows a time of day only: its date parts are hours, minutes and
// seconds alone, whatever literals stand between them (hh":"mm":"ss, hh":"mm\ AM/PM, Long Time).
bool time_format(std::string_view code);

struct SheetCell {
    CellType type = CellType::Empty;
    std::string text;   // String: the text (UTF-8); Error: the error text, e.g. "#DIV/0!"
    double number = 0;  // Number: the value; Date: the serial in days as the file holds it
    bool boolean = false;
    SheetDateTime date;  // Date
    // Number and Date: the number format code, "builtin:N" for a built-in format the file does not
    // spell out; empty for General.
    std::string format;
    bool formula = false;  // the cell holds a formula; the value is its cached result

    // Missing, empty or a zero-length string: what ends a workbook's list.
    bool blank() const {
        return type == CellType::Empty || (type == CellType::String && text.empty());
    }
};

// Columns A.. up to the row's last cell that is not Empty, at most kMaxSheetColumns.
using SheetRow = std::vector<SheetCell>;

// Column `column` (0 is A) of a row; an empty cell past the row's last one.
const SheetCell& cell_at(const SheetRow& row, int column);

struct Sheet {
    std::string name;  // UTF-8; the name of the sheet read (a text file: the file's name)
    // Rows 1..kMaxSheetRow (rows[0] is row 1), without the empty rows after the last used one. In
    // a text file every record is a row, an empty one a row without cells.
    std::vector<SheetRow> rows;
    bool more_rows = false;  // the sheet has data below the last row kept
};

// What to read: which sheet, and how to take a text file.
struct ReadOptions {
    int sheet = -1;  // index in the workbook's order; -1: the active sheet
    Delimiter delimiter = Delimiter::Auto;
    TextEncoding encoding = TextEncoding::Auto;
};

enum class SheetError {
    None,
    OpenFailed,  // detail: the system's reason
    ReadFailed,  // detail: the system's reason
    Empty,
    TooLarge,        // detail: the limit in MB
    NotSpreadsheet,  // detail: what it is, when known
    Html,  // a web page without a table; detail: "MHT" for a single-file page, which is not read
    OtherZip,
    OtherCompound,
    OldExcel,
    Encrypted,
    PartTooLarge,  // detail: the part, the limit in MB
    Damaged,       // detail: what is wrong
    NoSheet,       // none at all; or details: the sheet asked for (from 1), the count of sheets
    TooComplex,    // past one of the limits above; detail: what, when known
};

struct SheetResult {
    SheetError error = SheetError::None;
    std::string message;  // GBK, for a box captioned "提示"; empty on success
    SheetKind kind = SheetKind::Unknown;
    Sheet sheet;
    // Every sheet's name in the workbook's order (a text file: one, the file's name), the one
    // that opens first, and the one read.
    std::vector<std::string> sheet_names;
    int active_sheet = 0;
    int sheet_index = 0;
    // Text files: the delimiter and encoding the rows were read with, found or as asked. Auto as
    // the delimiter: none was asked and none found, so every record is one cell.
    Delimiter delimiter = Delimiter::Auto;
    TextEncoding encoding = TextEncoding::Auto;
    // What the reader made of the file that the user should know (GBK): a QElectroTech project's
    // wires without a far end, conductors between the same two terminals.
    std::vector<std::string> notes;

    bool ok() const { return error == SheetError::None; }
};

// The kind of file the bytes hold as far as it shows without reading it: Unknown for a zip
// package (told only once opened), for what is no spreadsheet and for plain text.
SheetKind sheet_kind(std::span<const std::uint8_t> bytes);

// `path` is UTF-8.
SheetResult read_sheet(const std::string& path, const ReadOptions& options = {});
// The same for bytes already read; `path` only names the file in messages.
SheetResult parse_sheet(std::span<const std::uint8_t> bytes, std::string_view path,
                        const ReadOptions& options = {});

}  // namespace qvprt::files
