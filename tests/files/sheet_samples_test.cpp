// Every shared sample, read in place, against the cells its NAME.expected.json gives: the
// spreadsheets (the active sheet's columns A to C) and the wire lists (every sheet, every column).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compat/qt.h"
#include "files/file_test_util.h"
#include "files/sheet_reader.h"
#include "sheet_samples.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using SheetSamples = qvprt::testing::SheetSamplesTest;
using qvprt::testing::sheet_samples_dir;

// Checks the sheet reader against shared sample files by comparing what read_sheet or parse_sheet
// returns with a NAME.expected.json file kept beside each sample. read_json loads the
// expectations, and expect_cell compares one expected cell object with one SheetCell under the
// per-format CellRules. column_name and type_name only label failures and type texts. The
// spreadsheet test reads the active sheet once. The wire-list and QElectroTech tests read once per
// sheet through ReadOptions.sheet, and they skip when their samples are not on the machine.
const char* type_name(CellType t) {
    switch (t) {
        case CellType::Empty:
            return "empty";
        case CellType::String:
            return "string";
        case CellType::Number:
            return "number";
        case CellType::Date:
            return "date";
        case CellType::Bool:
            return "bool";
        case CellType::Error:
            return "error";
    }
    return "?";
}

// Letters are bijective base 26, built from the last letter back. Column 0 gives c=1 and so "A".
// Column 25 gives c=26, so (26-1)%26=25 is "Z", then c=0 stops. Column 26 gives c=27, whose
// remainder 0 makes "A", then c=1 makes another "A", so the result is "AA".
std::string column_name(std::size_t col) {
    std::string s;
    for (std::size_t c = col + 1; c > 0; c = (c - 1) / 26) {
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return s;
}

// A file that fails to open is recorded by EXPECT but does not stop the caller. The object built
// from its unread bytes is then empty, so the checks that look up its fields fail.
QJsonObject read_json(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Per-format choices handed to expect_cell, set once per file (spreadsheets) or once per wire
// list.
struct CellRules {
    SheetKind kind = SheetKind::Unknown;
    // The wire lists' files write a zero-length string as empty.
    bool empty_string_is_empty = false;
    bool formulas_marked = false;  // .xlsx, .ods and XML 2003 mark formula cells
};

// e holds the expected "type" and "value", plus "excel_displays", "serial", "format" and "formula"
// where they apply. at names the cell, such as "row 3 column B", for the failure trace.
void expect_cell(const QJsonObject& e, const SheetCell& c, const CellRules& rules,
                 const std::string& at) {
    SCOPED_TRACE(at);
    const std::string type = e["type"].toString().toStdString();
    const QJsonValue v = e["value"];
    // When the rule is set, an expected empty cell also accepts a String cell, but only if its
    // text is zero-length.
    if (type == "empty" && rules.empty_string_is_empty && c.type == CellType::String) {
        EXPECT_EQ("", c.text);
        return;
    }
    // ASSERT returns from this function on a type mismatch, so none of the checks below it run for
    // that cell.
    ASSERT_EQ(type, type_name(c.type));
    if (type == "string" || type == "error") {
        // A text field written ="007" reads as Excel shows it.
        const QJsonValue shown = e["excel_displays"];
        // A string "excel_displays" replaces "value" as the wanted text. When it is absent or not
        // a string, "value" is used.
        EXPECT_EQ((shown.isString() ? shown : v).toString().toStdString(), c.text);
    } else if (type == "number") {
        EXPECT_DOUBLE_EQ(v.toDouble(), c.number);
    } else if (type == "date") {
        EXPECT_EQ(v.toString().toStdString(), iso_text(c.date));
        // Serials from ISO texts are given to the microsecond, ours to the second.
        EXPECT_NEAR(e["serial"].toDouble(), c.number, 1e-5);
    } else if (type == "bool") {
        EXPECT_EQ(v.toBool(), c.boolean);
    }
    // Only numbers and dates carry a display format to compare.
    if (type == "number" || type == "date") {
        EXPECT_EQ(e["format"].toString().toStdString(), c.format);
    }
    // Where the format does not mark formula cells, the reader's formula flag is not compared at
    // all.
    if (rules.formulas_marked) {
        EXPECT_EQ(e["formula"].toBool(), c.formula);
    }
}

// What a file's head shows is the kind reading it finds; a zip package and plain text show none.
void expect_kind_from_head(const std::string& path, SheetKind read) {
    // Xlsx, Ods and Csv must give Unknown when judged from the bytes alone. Every other kind must
    // be recognised from the bytes exactly as a full read recognised it.
    const SheetKind shown =
        read == SheetKind::Xlsx || read == SheetKind::Ods || read == SheetKind::Csv
            ? SheetKind::Unknown
            : read;
    EXPECT_EQ(shown, sheet_kind(files::testing::read_bytes(path)));
}

// The spreadsheets: the active sheet's columns A to C, rows 1..1000; a workbook's list ends at
// the first row blank in A and B, a text file's rows are its records.
void check_spreadsheet(const std::string& name) {
    SCOPED_TRACE(name);
    // The last extension is stripped, so "list.xlsx" becomes "list". A name with no dot keeps its
    // whole text, because rfind gives npos.
    const std::string base = name.substr(0, name.rfind('.'));
    const QJsonObject expected = read_json(sheet_samples_dir() + base + ".expected.json");
    const SheetResult r = read_sheet(sheet_samples_dir() + name);
    // The reader's message is GBK text, converted so the failure prints legibly.
    ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
    expect_kind_from_head(sheet_samples_dir() + name, r.kind);
    const bool csv = name.ends_with(".csv");
    // The wanted kind comes from the extension, and any name not ending .csv, .xlsx or .ods is
    // expected to be Xls.
    const SheetKind want = csv                       ? SheetKind::Csv
                           : name.ends_with(".xlsx") ? SheetKind::Xlsx
                           : name.ends_with(".ods")  ? SheetKind::Ods
                                                     : SheetKind::Xls;
    EXPECT_EQ(want, r.kind);
    if (csv) {
        // A CSV is one sheet named after the file itself. Its delimiter must be a comma, and its
        // encoding must be GBK when the expectations say "gbk" and UTF-8 otherwise.
        EXPECT_EQ(std::vector<std::string>{name}, r.sheet_names);
        EXPECT_EQ(Delimiter::Comma, r.delimiter);
        const std::string enc = expected["encoding"].toString().toStdString();
        EXPECT_EQ(enc == "gbk" ? TextEncoding::Gbk : TextEncoding::Utf8, r.encoding);
    } else {
        const QJsonArray names = expected["meta"].toObject()["sheets"].toArray();
        ASSERT_EQ(static_cast<std::size_t>(names.size()), r.sheet_names.size());
        for (qt_size i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i].toString().toStdString(),
                      r.sheet_names[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(expected["active_sheet"].toString().toStdString(),
                  r.sheet_names[static_cast<std::size_t>(r.active_sheet)]);
    }
    // With no options given, the sheet that was read must be the active one.
    EXPECT_EQ(r.active_sheet, r.sheet_index);
    EXPECT_EQ(csv ? name : expected["active_sheet"].toString().toStdString(), r.sheet.name);

    const QJsonArray rows = expected["rows"].toArray();
    // The expected list may be shorter than the reader's rows, since it ends at a blank row or at
    // 1000 rows, but it must never be longer.
    ASSERT_LE(static_cast<std::size_t>(rows.size()), r.sheet.rows.size());
    // Zero-length strings are not folded into empty here. Formula flags are checked for every kind
    // except Xls and Csv.
    const CellRules rules{r.kind, false, r.kind != SheetKind::Xls && r.kind != SheetKind::Csv};
    for (qt_size i = 0; i < rows.size(); ++i) {
        const QJsonArray cells = rows[i].toArray();
        for (qt_size col = 0; col < cells.size(); ++col) {
            expect_cell(cells[col].toObject(),
                        cell_at(r.sheet.rows[static_cast<std::size_t>(i)], static_cast<int>(col)),
                        rules,
                        "row " + std::to_string(i + 1) + " column " +
                            column_name(static_cast<std::size_t>(col)));
        }
    }
    if (csv) {
        // record_count arrives as a JSON number. The reader keeps at most kMaxSheetRow rows, so
        // with kMaxSheetRow+1 records it must hold kMaxSheetRow rows and set more_rows.
        const auto records = static_cast<long long>(expected["record_count"].toDouble());
        EXPECT_EQ(std::min<long long>(records, kMaxSheetRow),
                  static_cast<long long>(r.sheet.rows.size()));
        EXPECT_EQ(records > kMaxSheetRow, r.sheet.more_rows);
    } else if (static_cast<std::size_t>(rows.size()) < r.sheet.rows.size() && rows.size() < 1000) {
        // The list ends at the first row blank in A and B.
        const SheetRow& next = r.sheet.rows[static_cast<std::size_t>(rows.size())];
        EXPECT_TRUE(cell_at(next, 0).blank() && cell_at(next, 1).blank());
    }
}

// names comes from the SheetSamples fixture.
TEST_F(SheetSamples, EveryCellAsExpected) {
    for (const std::string& name : names) {
        check_spreadsheet(name);
    }
}

// A real .xls cut at a sector's end, as a copy that stopped short leaves it: it is damaged, never
// "a compound document without a workbook", which would send the user looking for another file.
TEST_F(SheetSamples, XlsCutAtASectorsEndIsCalledCutShort) {
    for (const std::string& name : names) {
        if (!name.ends_with(".xls")) {
            continue;
        }
        SCOPED_TRACE(name);
        std::ifstream in(sheet_samples_dir() + name, std::ios::binary);
        // The whole file is read as raw bytes.
        const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)), {});
        // The file must be larger than 1024 bytes so that at least one cut is made.
        ASSERT_GT(whole.size(), 1024u);
        // Cuts fall at 1024, 1536, 2048 and so on, each a multiple of 512 bytes and each strictly
        // shorter than the file.
        for (std::size_t cut = 1024; cut < whole.size(); cut += 512) {
            const std::vector<std::uint8_t> part(whole.begin(),
                                                 whole.begin() + static_cast<long>(cut));
            const SheetResult r = parse_sheet(part, name);
            // Only the OtherCompound error is ruled out. Any other error, or even a success,
            // passes.
            EXPECT_NE(SheetError::OtherCompound, r.error) << cut;
        }
    }
}

// The wire lists' samples lie beside the spreadsheets'.
std::string wire_lists_dir() {
    // sheet_samples_dir() must end in "spreadsheets/". For example, "/s/spreadsheets/" becomes
    // "/s/wirelists/".
    std::string dir = sheet_samples_dir();
    dir.resize(dir.size() - std::string("spreadsheets/").size());
    return dir + "wirelists/";
}

// Both csv and tsv map to Csv, since one kind covers every delimiter. An unrecognised kind maps to
// Unknown, which no successful read matches.
SheetKind kind_named(const std::string& kind) {
    if (kind == "html-table") {
        return SheetKind::Html;
    }
    if (kind == "xml2003") {
        return SheetKind::Xml2003;
    }
    if (kind == "csv" || kind == "tsv") {
        return SheetKind::Csv;
    }
    return kind == "xlsx" ? SheetKind::Xlsx : kind == "xls" ? SheetKind::Xls : SheetKind::Unknown;
}

// The files name a web page's tables "table1", "table2"...; we name them by caption or "表N".
std::string sheet_name(const QJsonObject& expected, const std::string& name, std::size_t index) {
    // Names from any other kind pass through unchanged.
    if (expected["kind"].toString() != QLatin1StringView("html-table")) {
        return name;
    }
    const QJsonObject table =
        expected["meta"].toObject()["per_table"].toArray()[static_cast<qt_size>(index)].toObject();
    const QString caption = table["caption"].toString().simplified();
    // The caption's whitespace is simplified first. With no caption, the text after "table" is
    // kept, so "table3" becomes "表3".
    return caption.isEmpty() ? "表" + name.substr(5) : caption.toStdString();
}

void check_wire_list(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string path = wire_lists_dir() + name;
    const QJsonObject expected = read_json(path + ".expected.json");
    const SheetKind kind = kind_named(expected["kind"].toString().toStdString());
    const QJsonArray sheets = expected["sheets"].toArray();
    // This first default read supplies the kind, the sheet names and the active sheet. Each sheet
    // is then read again below.
    const SheetResult first = read_sheet(path);
    ASSERT_TRUE(first.ok()) << text::gbk_to_utf8(first.message);
    EXPECT_EQ(kind, first.kind);
    expect_kind_from_head(path, first.kind);
    ASSERT_EQ(static_cast<std::size_t>(sheets.size()), first.sheet_names.size());
    std::vector<std::string> names;
    for (qt_size i = 0; i < sheets.size(); ++i) {
        names.push_back(sheet_name(expected, sheets[i].toObject()["name"].toString().toStdString(),
                                   static_cast<std::size_t>(i)));
        EXPECT_EQ(names.back(), first.sheet_names[static_cast<std::size_t>(i)]);
    }
    const std::string active = expected["active_sheet"].toString().toStdString();
    // The active sheet's expected name is mapped with the reader's active index, because for a web
    // page that index selects the caption.
    EXPECT_EQ(sheet_name(expected, active, static_cast<std::size_t>(first.active_sheet)),
              first.sheet_names[static_cast<std::size_t>(first.active_sheet)]);
    EXPECT_EQ(first.active_sheet, first.sheet_index);

    const std::string encoding = expected["encoding"].toString().toStdString();
    if (kind == SheetKind::Csv) {
        const std::string delimiter = expected["delimiter"].toString().toStdString();
        // An unlisted delimiter is expected to come back as Auto.
        EXPECT_EQ(delimiter == ","    ? Delimiter::Comma
                  : delimiter == ";"  ? Delimiter::Semicolon
                  : delimiter == "\t" ? Delimiter::Tab
                                      : Delimiter::Auto,
                  first.delimiter);
        // For an unlisted encoding the wanted value is the reader's own, so the check passes
        // whatever was found.
        EXPECT_EQ(encoding == "utf-8"      ? TextEncoding::Utf8
                  : encoding == "gbk"      ? TextEncoding::Gbk
                  : encoding == "utf-16le" ? TextEncoding::Utf16Le
                  : encoding == "utf-16be" ? TextEncoding::Utf16Be
                                           : first.encoding,
                  first.encoding);
    }
    // The reader reads text in UTF-8, GBK or UTF-16, the encodings a Chinese user's lists come
    // in; a text in another 8-bit encoding (windows-1252) cannot be told from GBK, so only its
    // ASCII cells are checked.
    const bool ascii_only = kind == SheetKind::Csv && encoding != "utf-8" && encoding != "gbk" &&
                            !encoding.starts_with("utf-16");
    // Zero-length strings count as empty for every kind. Formula flags are compared only for Xlsx
    // and Xml2003.
    const CellRules rules{kind, true, kind == SheetKind::Xlsx || kind == SheetKind::Xml2003};
    for (qt_size s = 0; s < sheets.size(); ++s) {
        SCOPED_TRACE(names[static_cast<std::size_t>(s)]);
        ReadOptions options;
        // Each sheet is read again by its index, and that read must report the same index and
        // name.
        options.sheet = static_cast<int>(s);
        const SheetResult r = read_sheet(path, options);
        ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
        EXPECT_EQ(static_cast<int>(s), r.sheet_index);
        EXPECT_EQ(names[static_cast<std::size_t>(s)], r.sheet.name);
        const QJsonArray rows = sheets[s].toObject()["rows"].toArray();
        // The files give at most 1000 rows; below that, exactly the sheet's rows.
        if (rows.size() < 1000) {
            EXPECT_EQ(static_cast<std::size_t>(rows.size()), r.sheet.rows.size());
        } else {
            EXPECT_LE(static_cast<std::size_t>(rows.size()), r.sheet.rows.size());
        }
        for (qt_size i = 0; i < rows.size(); ++i) {
            const QJsonArray cells = rows[i].toArray();
            // If the reader returned fewer rows than expected, the missing rows are checked
            // against an empty row instead of indexing past the end. The row-count failure above
            // has already been recorded.
            const SheetRow empty;
            const SheetRow& row = static_cast<std::size_t>(i) < r.sheet.rows.size()
                                      ? r.sheet.rows[static_cast<std::size_t>(i)]
                                      : empty;
            for (qt_size col = 0; col < cells.size(); ++col) {
                const QJsonObject e = cells[col].toObject();
                // Latin-1 and UTF-8 bytes differ only when the text has a character above U+007F:
                // "é" is one byte in Latin-1 but two in UTF-8. Such cells are skipped, while empty
                // values are still checked.
                if (ascii_only && !QString(e["value"].toString()).isEmpty() &&
                    e["value"].toString().toLatin1() != e["value"].toString().toUtf8()) {
                    continue;
                }
                expect_cell(e, cell_at(row, static_cast<int>(col)), rules,
                            "row " + std::to_string(i + 1) + " column " +
                                column_name(static_cast<std::size_t>(col)));
            }
        }
    }
}

TEST_F(SheetSamples, EveryWireListCellAsExpected) {
    // The manifest is tab-separated, and each line's first field names a wire-list file.
    std::ifstream manifest(wire_lists_dir() + "MANIFEST.tsv");
    if (!manifest) {
        GTEST_SKIP() << "the wire lists are not on this machine (" << wire_lists_dir() << ")";
    }
    std::string line;
    // The first line holds the column titles, so it is read and dropped before the loop.
    std::getline(manifest, line);  // column titles
    int checked = 0;
    while (std::getline(manifest, line)) {
        // A line without a tab uses its whole text as the name, and a line whose first field is
        // empty is skipped.
        if (const std::string name = line.substr(0, line.find('\t')); !name.empty()) {
            check_wire_list(name);
            ++checked;
        }
    }
    // A present manifest that names no file fails instead of passing silently.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace qvprt::files

namespace qvprt::files {
namespace {

using qvprt::testing::ecad_samples_dir;

// Every QElectroTech project of the samples: both sheets, every cell as written.
TEST(EcadSamples, QetSheetsAsExpected) {
    const std::vector<std::string> names =
        qvprt::testing::manifest_files(ecad_samples_dir(), ".qet");
    if (names.empty()) {
        GTEST_SKIP() << "the QElectroTech samples are not on this machine (" << ecad_samples_dir()
                     << ")";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = ecad_samples_dir() + name;
        const QJsonObject expected = read_json(path + ".expected.json");
        const QJsonArray sheets = expected["sheets"].toArray();
        for (qt_size s = 0; s < sheets.size(); ++s) {
            const QJsonObject want = sheets[s].toObject();
            SCOPED_TRACE(want["name"].toString().toStdString());
            ReadOptions options;
            options.sheet = static_cast<int>(s);
            // Each sheet of the project is read separately by its index.
            const SheetResult r = read_sheet(path, options);
            ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
            EXPECT_EQ(SheetKind::Qet, r.kind);
            expect_kind_from_head(path, r.kind);
            ASSERT_EQ(static_cast<std::size_t>(sheets.size()), r.sheet_names.size());
            // A project's active sheet must be its first one.
            EXPECT_EQ(0, r.active_sheet);
            EXPECT_EQ(want["name"].toString().toStdString(), r.sheet.name);
            // The number of notes is per project, so it is compared on every sheet's read.
            EXPECT_EQ(static_cast<std::size_t>(expected["notes"].toArray().size()), r.notes.size());
            const QJsonArray rows = want["rows"].toArray();
            // Unlike the spreadsheets, the row count must match exactly.
            ASSERT_EQ(static_cast<std::size_t>(rows.size()), r.sheet.rows.size());
            for (qt_size i = 0; i < rows.size(); ++i) {
                const QJsonArray cells = rows[i].toArray();
                const SheetRow& row = r.sheet.rows[static_cast<std::size_t>(i)];
                // Each row's cells are joined with "|" so a mismatch prints the whole row. For
                // example, cells "K1" and "" give "K1||".
                std::string got, wanted;
                for (qt_size c = 0; c < cells.size(); ++c) {
                    const SheetCell& cell = cell_at(row, static_cast<int>(c));
                    // Every cell read from a project must be a string or empty.
                    EXPECT_TRUE(cell.type == CellType::String || cell.type == CellType::Empty);
                    got += cell.text + "|";
                    wanted += cells[c].toString().toStdString() + "|";
                }
                EXPECT_EQ(wanted, got) << "row " << i + 1;
            }
        }
    }
}

}  // namespace
}  // namespace qvprt::files
