// Excel's XML Spreadsheet 2003 (SpreadsheetML), which Excel saves as .xml and web systems as
// ".xls": the worksheets' names, the active one (ExcelWorkbook/ActiveSheet), the number formats
// of the styles, then the rows of the sheet read.
//
// Positions follow Row/@ss:Index and Cell/@ss:Index (from 1); a cell without an index follows the
// one before it and the columns that one merges across. A merged range keeps its value in its
// top-left cell; the file writes no cells for the rest of it, so they stay empty.
#include <QString>
#include <algorithm>
#include <map>
#include <optional>

#include "files/sheet_xml.h"
#include "text/gbk.h"

namespace qvprt::files::sheet {
namespace {

// Excel's named number formats: which show dates and times.
struct NamedFormat {
    const char* name;
    bool is_date;
};
constexpr NamedFormat kNamedFormats[] = {
    {"General Date", true}, {"Long Date", true},       {"Medium Date", true},
    {"Short Date", true},   {"Long Time", true},       {"Medium Time", true},
    {"Short Time", true},   {"General Number", false}, {"Fixed", false},
    {"Standard", false},    {"Percent", false},        {"Scientific", false},
    {"Currency", false},    {"Euro Currency", false},  {"Yes/No", false},
    {"True/False", false},  {"On/Off", false},
};

bool format_is_date(const std::string& code) {
    for (const NamedFormat& f : kNamedFormats) {
        if (code == f.name) {
            return f.is_date;
        }
    }
    return date_format_code(code);
}

struct Style {
    std::optional<std::string> format;  // set when the style has a NumberFormat (empty: General)
    std::string parent;
};

// A style's name; none when it is too long to be one.
std::optional<std::string> style_name(QStringView s) {
    if (s.size() > kMaxStyleNameChars) {
        return std::nullopt;
    }
    return utf8(s);
}

Parsed long_style_name() {
    return failed(SheetError::TooComplex,
                  "样式名超过" + std::to_string(kMaxStyleNameChars) + "个字符");
}

// Positions far past any sheet: sums of them cannot overflow.
constexpr long long kFar = 1LL << 40;

long long position(QStringView s, long long fallback) {
    return std::clamp<long long>(attr_number(s, fallback), 0, kFar);
}

// The largest row and column a workbook can have.
constexpr long long kLastRow = 1048576;
constexpr long long kLastColumn = 16384;

// A Row's or Cell's ss:Index: from 1 and past the one before (`last`), up to `most`, or the one
// after `last` when there is none; nothing when it is out of place, which Excel refuses as well:
// read anyway, the values would move or vanish without a word.
std::optional<long long> index_after(QStringView s, long long last, long long most) {
    if (s.isNull()) {
        return std::min(last + 1, kFar);
    }
    const long long v = attr_number(s, -1);
    if (v <= last || v > most) {
        return std::nullopt;
    }
    return v;
}

class Reader {
  public:
    Reader(Bytes bytes, std::map<std::string, Style>& styles) : bytes_(bytes), styles_(styles) {}

    // Reads the file, keeping the cells of sheet `target` (-1: the active one, as far as the file
    // has said so when its first worksheet begins).
    Parsed run(int target);
    const std::vector<std::string>& names() const { return names_; }
    int active() const {
        return static_cast<int>(std::clamp<long long>(active_, -1, kMaxSheetsInBook));
    }
    int target() const { return target_; }
    // The active sheet or a style came after the sheet read began: read again.
    bool late() const { return late_; }

  private:
    std::string format_of(const std::string& cell_style, const std::string& row_style);
    const std::optional<std::string>& resolved(const std::string& id);
    bool end_cell(SheetBuilder& sheet);

    Bytes bytes_;
    std::map<std::string, Style>& styles_;
    std::vector<std::string> names_;
    long long active_ = -1;
    int target_ = -1;
    bool late_ = false;
    bool target_begun_ = false;

    // The cell being read.
    long long row_ = 0, col_ = 0;  // 1-based; 0 before the first
    std::string row_style_;
    std::string cell_style_;
    long long merge_across_ = 0;
    bool formula_ = false;
    bool has_data_ = false;
    std::string type_;
    std::string text_;
    std::string why_;
    // The format each style named so far comes to through its parents: every cell of a style
    // would otherwise follow the same chain again.
    std::map<std::string, std::optional<std::string>> resolved_;
};

const std::optional<std::string>& Reader::resolved(const std::string& id) {
    static const std::optional<std::string> kNone;
    const auto known = resolved_.find(id);
    if (known != resolved_.end()) {
        return known->second;
    }
    if (!styles_.contains(id)) {
        return kNone;  // not kept: a file can name any number of styles it lacks
    }
    std::optional<std::string>& format = resolved_[id];
    const std::string* at = &id;
    for (int depth = 0; depth < 16 && !at->empty(); ++depth) {
        const auto it = styles_.find(*at);
        if (it == styles_.end()) {
            break;
        }
        if (it->second.format) {
            format = it->second.format;
            break;
        }
        at = &it->second.parent;
    }
    return format;
}

std::string Reader::format_of(const std::string& cell_style, const std::string& row_style) {
    for (const std::string* start : {&cell_style, &row_style}) {
        if (const std::optional<std::string>& f = resolved(*start)) {
            return *f;
        }
    }
    const auto d = styles_.find("Default");
    return d != styles_.end() && d->second.format ? *d->second.format : std::string();
}

bool Reader::end_cell(SheetBuilder& sheet) {
    SheetCell c;
    c.formula = formula_;
    if (has_data_) {
        if (type_ == "Number") {
            double v = 0;
            if (!parse_double(text_, v)) {
                why_ = "数值“" + shown(text_) + "”无效";
                return false;
            }
            std::string code = format_of(cell_style_, row_style_);
            const bool is_date = format_is_date(code);
            c = number_cell(v, std::move(code), is_date, false);
            c.formula = formula_;
        } else if (type_ == "DateTime") {
            double serial = 0;
            bool impossible = false;
            const std::optional<SheetDateTime> d =
                iso_date(text_, days_from_civil(1899, 12, 30), serial, &impossible);
            if (impossible) {
                c = invalid_cell();
            } else if (!d) {
                why_ = "日期“" + shown(text_) + "”无效";
                return false;
            } else {
                c.type = CellType::Date;
                c.date = *d;
                c.number = serial;
                c.format = format_of(cell_style_, row_style_);
                if (c.format == "General") {
                    c.format.clear();
                }
            }
            c.formula = formula_;
        } else if (type_ == "Boolean") {
            c.type = CellType::Bool;
            c.boolean = text_ == "1" || QString::fromStdString(text_).trimmed().toLower() ==
                                            QLatin1StringView("true");
        } else if (type_ == "Error") {
            c.type = CellType::Error;
            c.text = text_;
        } else {
            c.type = CellType::String;
            c.text = text_;
        }
    }
    if (row_ >= 1 && col_ >= 1 && !sheet.put(row_ - 1, col_ - 1, std::move(c))) {
        return false;
    }
    col_ = std::min(col_ + merge_across_, kFar);
    return true;
}

Parsed Reader::run(int target) {
    XmlPart x(bytes_, "XML");
    SheetBuilder sheet;
    target_ = target;
    names_.clear();
    bool in_target = false;
    bool in_active = false;
    std::string active_text;
    Style* style = nullptr;
    int cell_depth = 0;  // of the cell being read; 0 outside cells
    int data_depth = 0;  // of its Data element
    long long row_span = 0;
    while (!x.done()) {
        x.next();
        if (x.is_start()) {
            const QStringView n = x.name();
            if (n == QLatin1StringView("Worksheet")) {
                if (names_.size() >= static_cast<std::size_t>(kMaxSheetsInBook)) {
                    return too_many("工作表", kMaxSheetsInBook);
                }
                const int index = static_cast<int>(names_.size());
                std::string name = capped(utf8(x.attr("Name")));
                names_.push_back(name.empty() ? "Sheet" + std::to_string(index + 1) : name);
                if (target_ < 0) {
                    target_ = std::max(active(), 0);
                }
                in_target = index == target_;
                target_begun_ = target_begun_ || in_target;
                row_ = 0;
            } else if (n == QLatin1StringView("Style")) {
                late_ = late_ || target_begun_;
                std::optional<std::string> id = style_name(x.attr("ID"));
                std::optional<std::string> parent = style_name(x.attr("Parent"));
                if (!id || !parent) {
                    return long_style_name();
                }
                style = &styles_[std::move(*id)];
                if (styles_.size() > kMaxTableEntries) {
                    return too_many("样式", static_cast<long long>(kMaxTableEntries));
                }
                *style = Style{};
                style->parent = std::move(*parent);
                resolved_.clear();
            } else if (style != nullptr && n == QLatin1StringView("NumberFormat")) {
                std::string code = utf8(x.attr("Format"));
                if (code.size() > kMaxFormatCodeBytes) {
                    return failed(SheetError::TooComplex,
                                  "数字格式超过" + std::to_string(kMaxFormatCodeBytes) + "字节");
                }
                style->format = std::move(code);
                resolved_.clear();
            } else if (n == QLatin1StringView("ActiveSheet")) {
                in_active = true;
                active_text.clear();
            } else if (in_target && n == QLatin1StringView("Row")) {
                const std::optional<long long> at = index_after(x.attr("Index"), row_, kLastRow);
                if (!at) {
                    return damaged("行号（ss:Index=" + utf8(x.attr("Index")).substr(0, 20) +
                                   "）无效：应在1-" + std::to_string(kLastRow) +
                                   "之间且大于前一行");
                }
                row_ = *at;
                row_span = position(x.attr("Span"), 0);
                std::optional<std::string> id = style_name(x.attr("StyleID"));
                if (!id) {
                    return long_style_name();
                }
                row_style_ = std::move(*id);
                col_ = 0;
            } else if (in_target && n == QLatin1StringView("Cell")) {
                const std::optional<long long> at = index_after(x.attr("Index"), col_, kLastColumn);
                if (!at) {
                    return damaged("第" + std::to_string(std::min(row_, kLastRow)) +
                                   "行的列号（ss:Index=" + utf8(x.attr("Index")).substr(0, 20) +
                                   "）无效：应在1-" + std::to_string(kLastColumn) +
                                   "之间且大于前一格");
                }
                col_ = *at;
                merge_across_ = position(x.attr("MergeAcross"), 0);
                std::optional<std::string> id = style_name(x.attr("StyleID"));
                if (!id) {
                    return long_style_name();
                }
                cell_style_ = std::move(*id);
                formula_ = !x.attr("Formula").isNull();
                has_data_ = false;
                type_.clear();
                text_.clear();
                cell_depth = x.depth();
            } else if (cell_depth > 0 && x.depth() == cell_depth + 1 &&
                       n == QLatin1StringView("Data")) {
                // Only the cell's own Data: a comment holds one too.
                has_data_ = true;
                type_ = utf8(x.attr("Type"));
                data_depth = x.depth();
            }
        } else if (x.is_end()) {
            const QStringView n = x.name();
            if (data_depth > 0 && x.depth() < data_depth) {
                data_depth = 0;
            }
            if (cell_depth > 0 && x.depth() < cell_depth) {
                cell_depth = 0;
                if (!end_cell(sheet)) {
                    return sheet.ok() ? damaged(why_) : sheet.failure();
                }
            } else if (n == QLatin1StringView("Style")) {
                style = nullptr;
            } else if (in_active && n == QLatin1StringView("ActiveSheet")) {
                in_active = false;
                late_ = late_ || target_begun_;
                active_ = attr_number(QString::fromStdString(active_text), -1);
            } else if (in_target && n == QLatin1StringView("Row")) {
                // Span: this row's copies in formatting, which hold no cells.
                row_ = std::min(row_ + row_span, kFar);
            } else if (n == QLatin1StringView("Worksheet")) {
                in_target = false;
            }
        } else if (x.is_text()) {
            if (data_depth > 0) {
                append_capped(text_, utf8_head(x.text()));
            } else if (in_active) {
                append_capped(active_text, utf8_head(x.text()));
            }
        }
    }
    if (!x.finish()) {
        return x.failure();
    }
    Parsed p;
    p.sheet = sheet.take({});
    return p;
}

// An XML declaration naming a GB encoding, which QXmlStreamReader does not read: the file as
// UTF-8, its declaration saying so. Empty when the file is none such.
std::string gb_as_utf8(Bytes bytes) {
    const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t close = s.substr(0, 256).find("?>");
    if (!s.starts_with("<?xml") || close == std::string_view::npos) {
        return {};
    }
    std::string decl(s.substr(0, close));
    for (char& c : decl) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (const char* gb :
         {"\"gb2312\"", "\"gbk\"", "\"gb18030\"", "'gb2312'", "'gbk'", "'gb18030'"}) {
        const std::size_t at = decl.find(gb);
        if (at != std::string::npos) {
            const std::size_t len = std::char_traits<char>::length(gb);
            return std::string(s.substr(0, at)) + "\"UTF-8\"" +
                   text::gbk_to_utf8(s.substr(at + len));
        }
    }
    return {};
}

}  // namespace

Parsed parse_xml2003(Bytes bytes, int sheet) {
    const std::string converted = gb_as_utf8(bytes);
    if (!converted.empty()) {
        bytes = Bytes(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size());
    }
    std::map<std::string, Style> styles;
    Reader reader(bytes, styles);
    Parsed cells = reader.run(sheet);
    if (cells.error == SheetError::None) {
        const int count = static_cast<int>(reader.names().size());
        const int active = reader.active() >= 0 && reader.active() < count ? reader.active() : 0;
        const int wanted = sheet >= 0 ? sheet : active;
        // The active sheet or the styles came after the sheet's rows: the first pass found them.
        if (wanted < count && (wanted != reader.target() || reader.late())) {
            cells = reader.run(wanted);
        }
    }
    if (cells.error != SheetError::None) {
        return cells;
    }
    if (reader.names().empty()) {
        return failed(SheetError::NoSheet);
    }
    Parsed p;
    if (!choose_sheet(p, reader.names(), reader.active(), sheet)) {
        return p;
    }
    if (p.sheet_index == reader.target()) {
        p.sheet = std::move(cells.sheet);
    }
    p.sheet.name = p.sheet_names[static_cast<std::size_t>(p.sheet_index)];
    return p;
}

}  // namespace qvprt::files::sheet
