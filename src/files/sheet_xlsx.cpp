// .xlsx: the workbook part found through the package relationships, its sheet list, active tab and
// date system, then shared strings, number formats and the rows of the sheet read.
#include <QString>
#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "files/sheet_xml.h"

namespace qvprt::files::sheet {
namespace {

// Reads an Office Open XML workbook from a zip package. The root relationships point to the
// workbook part, and its own relationships point to the shared strings, styles and worksheet
// parts, each path resolved against the folder of the part that names it. read_workbook gives the
// sheet names with relationship ids, the first active tab and the 1904 flag, while read_strings
// and read_styles fill lookup tables. read_cells then streams the chosen sheet's rows through
// make_cell into a SheetBuilder. Each part is read once, forward, with XmlPart, whose finish()
// result becomes the failure when the XML is bad.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A relationship target against the folder of the part that names it; "/x" is from the root.
std::string resolve(std::string_view dir, std::string_view target) {
    // Example: dir "xl/" with "../media/a.png" gives "media/a.png", and "/xl/styles.xml" gives
    // "xl/styles.xml". Empty and "." segments vanish and a ".." above the root is dropped, so the
    // result never starts with a slash or climbs above the package root.
    std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(dir) + std::string(target);
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The <= lets the last segment be taken when the path does not end in a slash; a trailing
    // slash yields an empty segment, which is dropped.
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) {
            to = path.size();
        }
        const std::string seg = path.substr(from, to - from);
        if (seg == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        from = to + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "/") + p;
    }
    return out;
}

// Returns the folder with its trailing slash, ready to use as a prefix: "xl/workbook.xml" gives
// "xl/", and a part with no slash gives "", the package root.
std::string folder_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

struct Rel {
    std::string target;
    std::string type;
};

// id -> relationship of `part`; empty when the part has no relationships.
bool read_rels(ZipArchive& zip, const std::string& part, std::map<std::string, Rel>& rels,
               Parsed& fail) {
    const std::string dir = folder_of(part);
    // The relationships of a part sit in its folder under _rels, named as its file name plus
    // .rels; for the root part "" this gives "_rels/.rels".
    const std::string name = dir + "_rels/" + part.substr(dir.size()) + ".rels";
    // A missing relationships file is not an error, and rels is left as it was.
    if (!zip.has(name)) {
        return true;
    }
    XmlPart x(zip, name);
    while (!x.done()) {
        x.next();
        if (x.at_start("Relationship")) {
            const QStringView mode = x.attr("TargetMode");
            // External targets are skipped, so they are never resolved to a path inside the
            // package.
            if (mode == QLatin1StringView("External")) {
                continue;
            }
            // A repeated Id overwrites the earlier entry, and targets are stored already resolved
            // against this part's folder.
            rels[utf8(x.attr("Id"))] = {resolve(dir, utf8(x.attr("Target"))), utf8(x.attr("Type"))};
            if (rels.size() > kMaxTableEntries) {
                fail = too_many("关系", static_cast<long long>(kMaxTableEntries));
                return false;
            }
        }
    }
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

// "_xHHHH_" stands for the UTF-16 unit HHHH; "_x005F_" keeps a literal "_x....". False when the
// units leave a surrogate without its pair: no character stands there to print.
bool unescape(std::string& s) {
    // Text with no "_x" is returned unchanged, without the round trip through QString.
    if (s.find("_x") == std::string::npos) {
        return true;
    }
    const QString in = QString::fromUtf8(s.data(), static_cast<qt_size>(s.size()));
    QString out;
    out.reserve(in.size());
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    for (qt_size i = 0; i < in.size(); ++i) {
        // The match needs all seven units: "_x", four hex digits and "_", and the i + 6 bound
        // keeps the check inside the string. Hex digits may be in either case.
        if (in[i] == u'_' && i + 6 < in.size() && in[i + 1] == u'x' && hex(in[i + 2]) &&
            hex(in[i + 3]) && hex(in[i + 4]) && hex(in[i + 5]) && in[i + 6] == u'_') {
            // Example: "_x005F_x0041_" matches at position 0 and gives "_". The rest, "x0041_",
            // has no leading underscore and is copied as it is, leaving "_x0041_".
            out += QChar(static_cast<char16_t>(in.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += in[i];
        }
    }
    // Units decoded one by one may still form a valid pair, as "_xD83D__xDE00_" does, or leave
    // half a pair. Only the latter fails, and s is then left as it was read.
    if (!QStringView(out).isValidUtf16()) {
        return false;
    }
    s = out.toStdString();
    return true;
}

struct Workbook {
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
    long long active = 0;
    bool date1904 = false;
};

bool read_workbook(ZipArchive& zip, const std::string& part, Workbook& wb, Parsed& fail) {
    XmlPart x(zip, part);
    bool view_seen = false;
    while (!x.done()) {
        x.next();
        if (x.at_start("sheet")) {
            if (wb.sheets.size() >= static_cast<std::size_t>(kMaxSheetsInBook)) {
                fail = failed(SheetError::TooComplex,
                              "工作表超过" + std::to_string(kMaxSheetsInBook) + "个");
                return false;
            }
            // Names are capped. The id comes from the namespaced id attribute and is later looked
            // up among the workbook's relationships.
            wb.sheets.emplace_back(capped(utf8(x.attr("name"))), utf8(x.ns_attr("id")));
        } else if (x.at_start("workbookView") && !view_seen) {
            view_seen = true;
            wb.active = attr_number(x.attr("activeTab"), 0);
        } else if (x.at_start("workbookPr")) {
            const QStringView d = x.attr("date1904");
            wb.date1904 = d == QLatin1StringView("1") || d == QLatin1StringView("true");
        } else if (x.at_end("sheets")) {
            break;
        }
    }
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

// Text of <t> elements, phonetic runs left out; `end` is the element that closes the string.
// `valid` is false when the text names a lone surrogate.
bool read_text(XmlPart& x, const char* end, std::string& out, bool& valid) {
    out.clear();
    // These are counters rather than flags so that nested elements balance. Text counts only while
    // inside at least one t and no rPh.
    int in_t = 0;
    int in_rph = 0;
    while (!x.done()) {
        x.next();
        if (x.is_start()) {
            if (x.name() == QLatin1StringView("rPh")) {
                ++in_rph;
            } else if (x.name() == QLatin1StringView("t")) {
                ++in_t;
            }
        } else if (x.is_end()) {
            if (x.name() == QLatin1StringView("rPh")) {
                --in_rph;
            } else if (x.name() == QLatin1StringView("t")) {
                --in_t;
            } else if (x.name() == QLatin1StringView(end)) {
                // The text of every t run is joined before unescape runs once on the whole, so an
                // escape split across runs still decodes.
                valid = unescape(out);
                return true;
            }
        } else if (x.is_text() && in_t > 0 && in_rph == 0) {
            append_capped(out, utf8_head(x.text()));
        }
    }
    // The part ended before `end` closed; read_strings then adds nothing for this string.
    return false;
}

struct SharedStrings {
    StringPool text;
    std::vector<std::size_t> invalid;  // indices of strings with a lone surrogate, ascending

    // The binary search relies on the ascending order, which holds because indices are pushed as
    // the strings are added.
    bool is_invalid(std::size_t i) const {
        return std::binary_search(invalid.begin(), invalid.end(), i);
    }
};

bool read_strings(ZipArchive& zip, const std::string& part, SharedStrings& sst, Parsed& fail) {
    XmlPart x(zip, part);
    std::string s;
    while (!x.done()) {
        x.next();
        if (x.at_start("si")) {
            bool valid = true;
            // A string still open at the end of the part is not added.
            if (read_text(x, "si", s, valid)) {
                if (!valid) {
                    // The pool size before add is the index this string is about to get. Its text
                    // is stored empty so that later indices stay aligned.
                    sst.invalid.push_back(sst.text.size());
                    s.clear();
                }
                sst.text.add(s);
            }
        }
    }
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

struct Styles {
    // numFmtId to format code from numFmt elements; a numFmt without a numFmtId goes under key -1.
    std::map<long long, std::string> codes;
    std::vector<long long> xf_format;  // cellXfs: numFmtId per style index
};

bool read_styles(ZipArchive& zip, const std::string& part, Styles& st, Parsed& fail) {
    XmlPart x(zip, part);
    bool in_xfs = false;
    while (!x.done()) {
        x.next();
        if (x.at_start("numFmt")) {
            std::string code = utf8(x.attr("formatCode"));
            if (code.size() > kMaxFormatCodeBytes) {
                fail = failed(SheetError::TooComplex,
                              "数字格式超过" + std::to_string(kMaxFormatCodeBytes) + "字节");
                return false;
            }
            st.codes[attr_number(x.attr("numFmtId"), -1)] = std::move(code);
            if (st.codes.size() > kMaxTableEntries) {
                fail = too_many("数字格式", static_cast<long long>(kMaxTableEntries));
                return false;
            }
        } else if (x.at_start("cellXfs")) {
            in_xfs = true;
        } else if (x.at_end("cellXfs")) {
            in_xfs = false;
        } else if (in_xfs && x.at_start("xf")) {
            st.xf_format.push_back(attr_number(x.attr("numFmtId"), 0));
        }
    }
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

// "BC12": column 55, row 12; either may be missing (0).
void cell_ref(QStringView r, long long& col, long long& row) {
    // Letters count as base 26 with no zero digit (A=1, Z=26, AA=27), and digits count as decimal.
    // Only upper-case letters count, so "b2" gives column 0 and row 0.
    col = 0;
    row = 0;
    qsizetype i = 0;
    for (; i < r.size() && r[i].unicode() >= 'A' && r[i].unicode() <= 'Z'; ++i) {
        col = col * 26 + (r[i].unicode() - 'A' + 1);
        // Stopping once past the bound keeps a long reference from overflowing. The oversized
        // column is left in col, and read_cells drops it by its column limit.
        if (col > 1 << 20) {
            return;
        }
    }
    for (; i < r.size() && r[i].unicode() >= '0' && r[i].unicode() <= '9'; ++i) {
        row = row * 10 + (r[i].unicode() - '0');
        if (row > 1 << 24) {
            return;
        }
    }
}

// The <c> element being read. read_cells reuses one instance and refills it at each <c>, taking
// col from the previous cell when the reference has no column.
struct Cell {
    long long col = 0;
    // The t attribute, empty for plain numbers.
    std::string type;
    long long style = 0;
    bool formula = false;
    bool has_value = false;
    bool valid = true;  // an inline string without a lone surrogate
    // Text of <v> or of the inline <t> runs, capped as it is appended.
    std::string value;
};

// Turns one collected cell into a SheetCell by its type. It returns false with `why` set when the
// value is damaged. A cell with no <v> that is not inline comes out empty, keeping only its
// formula flag.
bool make_cell(const Cell& c, const SharedStrings& sst, const Styles& st, bool date1904,
               SheetCell& out, std::string& why) {
    out = SheetCell{};
    out.formula = c.formula;
    const std::string& t = c.type;
    // Inline strings are handled before has_value because their text comes from <is>, not <v>; the
    // unescape already happened at </is>.
    if (t == "inlineStr") {
        if (c.valid) {
            out.type = CellType::String;
            out.text = c.value;
        } else {
            out = invalid_cell();
        }
        return true;
    }
    if (!c.has_value) {
        return true;
    }
    if (t == "s") {
        long long i = -1;
        // The value must parse as an index inside the shared string table: "12" is index 12, and a
        // negative or non-numeric value is damage.
        const auto [end, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), i);
        if (ec != std::errc() || i < 0 || static_cast<std::size_t>(i) >= sst.text.size()) {
            why = "共享字符串编号“" + shown(c.value) + "”超出范围";
            return false;
        }
        // A string stored empty for a lone surrogate shows as the invalid cell instead of as empty
        // text.
        if (sst.is_invalid(static_cast<std::size_t>(i))) {
            out = invalid_cell();
        } else {
            out.type = CellType::String;
            out.text = sst.text[static_cast<std::size_t>(i)];
        }
    } else if (t == "str") {
        // Formula text results use the same escapes and are unescaped here, on a copy.
        std::string text = c.value;
        if (unescape(text)) {
            out.type = CellType::String;
            out.text = capped(text);
        } else {
            out = invalid_cell();
        }
    } else if (t == "b") {
        out.type = CellType::Bool;
        // Only "1" and "true" are true; any other text is false.
        out.boolean = c.value == "1" || c.value == "true";
    } else if (t == "e") {
        out.type = CellType::Error;
        out.text = c.value;
    } else if (t == "d") {
        double serial = 0;
        bool impossible = false;
        const std::optional<SheetDateTime> d =
            iso_date(c.value, days_from_civil(1899, 12, 30), serial, &impossible);
        // When iso_date reports the date impossible, the cell shows as invalid and keeps its
        // formula flag, instead of failing the whole sheet.
        if (impossible) {
            out = invalid_cell();
            out.formula = c.formula;
            return true;
        }
        if (!d) {
            why = "日期“" + shown(c.value) + "”无效";
            return false;
        }
        out.type = CellType::Date;
        out.date = *d;
        out.number = serial;
    } else {
        double v = 0;
        if (!parse_double(c.value, v)) {
            why = "数值“" + shown(c.value) + "”无效";
            return false;
        }
        long long id = 0;
        // Style 0, and indices beyond cellXfs, keep format id 0.
        if (c.style > 0 && static_cast<std::size_t>(c.style) < st.xf_format.size()) {
            id = st.xf_format[static_cast<std::size_t>(c.style)];
        }
        NumberFormat nf = number_format(id, st.codes);
        // number_cell builds a new cell, so the formula flag is saved and put back.
        const bool f = out.formula;
        out = number_cell(v, std::move(nf.code), nf.is_date, date1904);
        out.formula = f;
    }
    return true;
}

// Streams the sheet part once, keeping the current row and the cell being built; each </c>
// converts and places that cell.
Parsed read_cells(ZipArchive& zip, const std::string& part, const SharedStrings& sst,
                  const Styles& st, bool date1904, Sheet& out) {
    SheetBuilder sheet;
    XmlPart x(zip, part);
    long long row = 0;
    Cell c;
    bool in_cell = false;
    bool in_v = false;
    int in_is_t = 0;
    int in_rph = 0;
    bool in_is = false;
    std::string why;
    while (!x.done()) {
        x.next();
        if (x.is_start()) {
            const QStringView n = x.name();
            if (n == QLatin1StringView("row")) {
                // A row without r takes the previous row plus one, and column counting starts over
                // in each row.
                row = attr_number(x.attr("r"), row + 1);
                c.col = 0;
            } else if (n == QLatin1StringView("c")) {
                long long col = 0, r = 0;
                cell_ref(x.attr("r"), col, r);
                // Example: <c r="C4"> sets column 3 and row 4, and a following <c> with no r gets
                // column 4.
                c.col = col > 0 ? col : c.col + 1;
                if (r > 0) {
                    row = r;
                }
                c.type = utf8(x.attr("t"));
                c.style = attr_number(x.attr("s"), 0);
                c.formula = false;
                c.has_value = false;
                c.valid = true;
                c.value.clear();
                in_cell = true;
            } else if (in_cell && n == QLatin1StringView("f")) {
                // <f> only marks the cell as a formula. Its text is never kept, since neither in_v
                // nor the inline counters are set.
                c.formula = true;
            } else if (in_cell && n == QLatin1StringView("v")) {
                in_v = true;
                c.has_value = true;
            } else if (in_cell && n == QLatin1StringView("is")) {
                in_is = true;
            } else if (in_is && n == QLatin1StringView("t")) {
                ++in_is_t;
            } else if (in_is && n == QLatin1StringView("rPh")) {
                ++in_rph;
            }
        } else if (x.is_end()) {
            const QStringView n = x.name();
            if (n == QLatin1StringView("v")) {
                in_v = false;
            } else if (n == QLatin1StringView("t") && in_is_t > 0) {
                --in_is_t;
            } else if (n == QLatin1StringView("rPh") && in_rph > 0) {
                --in_rph;
            } else if (n == QLatin1StringView("is")) {
                in_is = false;
                // Only inline-string cells are unescaped here; "str" values are unescaped later in
                // make_cell.
                if (c.type == "inlineStr") {
                    c.valid = unescape(c.value);
                }
            } else if (n == QLatin1StringView("c") && in_cell) {
                in_cell = false;
                // References are 1-based. Cells with no row or column, or past kMaxSheetColumns,
                // are dropped without an error, and put takes 0-based places.
                if (row >= 1 && c.col >= 1 && c.col <= kMaxSheetColumns) {
                    SheetCell cell;
                    if (!make_cell(c, sst, st, date1904, cell, why)) {
                        return damaged("“" + part + "”中" + why);
                    }
                    if (!sheet.put(row - 1, c.col - 1, std::move(cell))) {
                        return sheet.failure();
                    }
                    // Rows come in order: once a value stands below the rows kept, no later
                    // cell can add to the sheet.
                    if (sheet.more_rows()) {
                        break;
                    }
                }
            } else if (n == QLatin1StringView("sheetData")) {
                // Nothing after sheetData holds cells.
                break;
            }
        } else if (x.is_text() && in_cell) {
            // Text is kept inside <v>, or inside inline <t> runs outside phonetic runs.
            if (in_v || (in_is && in_is_t > 0 && in_rph == 0)) {
                append_capped(c.value, utf8_head(x.text()));
            }
        }
    }
    // finish also runs after the early breaks above, so an XML error met so far still becomes the
    // result.
    if (!x.finish()) {
        return x.failure();
    }
    out = sheet.take({});
    return {};
}

}  // namespace

Parsed parse_xlsx(ZipArchive& zip, int sheet) {
    Parsed fail;
    std::map<std::string, Rel> root;
    // The package's root relationships, from _rels/.rels.
    if (!read_rels(zip, "", root, fail)) {
        return fail;
    }
    std::string book = "xl/workbook.xml";
    // The default workbook path is kept unless an officeDocument relationship names a part that
    // the zip holds; if several do, the last in id order wins.
    for (const auto& [id, rel] : root) {
        if (ends_with(rel.type, "/officeDocument") && zip.has(rel.target)) {
            book = rel.target;
        }
    }
    Workbook wb;
    if (!read_workbook(zip, book, wb, fail)) {
        return fail;
    }
    if (wb.sheets.empty()) {
        return failed(SheetError::NoSheet);
    }
    std::map<std::string, Rel> rels;
    if (!read_rels(zip, book, rels, fail)) {
        return fail;
    }
    const std::string dir = folder_of(book);
    // These fallback paths in the workbook's folder are replaced by whatever the sharedStrings and
    // styles relationships name. Each part is read below only if the zip has it.
    std::string strings_part = dir + "sharedStrings.xml";
    std::string styles_part = dir + "styles.xml";
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.type, "/sharedStrings")) {
            strings_part = rel.target;
        } else if (ends_with(rel.type, "/styles")) {
            styles_part = rel.target;
        }
    }
    Parsed p;
    std::vector<std::string> names;
    for (const auto& [name, id] : wb.sheets) {
        names.push_back(name);
    }
    // activeTab comes from the file as any long long, so it is clamped before the conversion to
    // int.
    if (!choose_sheet(p, std::move(names),
                      static_cast<int>(std::clamp<long long>(wb.active, -1, kMaxSheetsInBook)),
                      sheet)) {
        return p;
    }
    const auto index = static_cast<std::size_t>(p.sheet_index);
    // Fallback when the sheet's relationship id is unknown: sheetN.xml, numbered by the sheet's
    // 1-based position in the list.
    std::string sheet_part = dir + "worksheets/sheet" + std::to_string(index + 1) + ".xml";
    if (const auto it = rels.find(wb.sheets[index].second); it != rels.end()) {
        sheet_part = it->second.target;
    }
    SharedStrings sst;
    // A missing shared strings or styles part leaves its table empty rather than failing. Any
    // shared string index then fails as out of range in make_cell.
    if (zip.has(strings_part) && !read_strings(zip, strings_part, sst, fail)) {
        return fail;
    }
    Styles st;
    if (zip.has(styles_part) && !read_styles(zip, styles_part, st, fail)) {
        return fail;
    }
    Parsed cells = read_cells(zip, sheet_part, sst, st, wb.date1904, p.sheet);
    if (cells.error != SheetError::None) {
        return cells;
    }
    // The name is set after read_cells because that call replaces p.sheet with the builder's
    // result.
    p.sheet.name = wb.sheets[index].first;
    return p;
}

}  // namespace qvprt::files::sheet
