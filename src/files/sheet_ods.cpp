// .ods: the tables of content.xml, the active one named in settings.xml (else the first), the
// cells of the one read with their number formats rebuilt from the data styles of styles.xml and
// content.xml.
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "compat/charconv.h"
#include "files/sheet_xml.h"

namespace qvprt::files::sheet {
namespace {

// Holds one number format code built piece by piece from the child elements of a data style, in
// document order, plus the conditional branches that the style's map elements add in front of it.
struct DataStyle {
    std::string code;
    // Set only when the style's whole content is one number element, with neither decimal-places
    // nor grouping, whose code came out as "0". format_of then returns an empty code so the value
    // keeps its default display.
    bool general = false;                                   // a bare number:number
    std::vector<std::pair<std::string, std::string>> maps;  // condition, style applied
};

// A named cell style. An empty data_style means the format is looked for through parent instead.
struct CellStyle {
    std::string data_style;
    std::string parent;
};

// Filled by both read_styles passes, styles.xml first and then content.xml, and read afterwards by
// ContentReader. A later definition under the same name replaces the earlier one.
struct Styles {
    std::map<std::string, DataStyle> data;
    // Codes built so far, by data style and depth: maps may name the same styles over and over.
    mutable std::map<std::pair<std::string, int>, std::string> built;
    // Once set, it stays set: format_of returns empty for every style from then on, and make_cell
    // and table_failure turn it into a sheet failure.
    mutable bool too_long = false;  // a code past kMaxFormatCodeBytes was asked for
    std::map<std::string, CellStyle> cells;
    // The format each cell style comes to through its parents, found once: every cell of a style
    // would otherwise follow (and copy) the same chain of names again.
    mutable std::map<std::string, std::string, std::less<>> cell_formats;
    // Holds the fixed key under which that default is stored in `cells`, so cell_format resolves
    // it like any named style. It stays empty when the parts have no such default.
    std::string default_cell;  // style:default-style of the table-cell family
};

// Compares local names only; the element's namespace is not checked.
bool is_data_style(QStringView n) {
    return n == QLatin1StringView("number-style") || n == QLatin1StringView("currency-style") ||
           n == QLatin1StringView("percentage-style") || n == QLatin1StringView("date-style") ||
           n == QLatin1StringView("time-style") || n == QLatin1StringView("boolean-style") ||
           n == QLatin1StringView("text-style");
}

// Any value other than "long", including an absent attribute, gives the short form of the date or
// time part.
bool is_long(const XmlPart& x) {
    return x.attr("style") == QLatin1StringView("long");
}

// Literal text of a data style: kept bare when it is only separators, else quoted.
std::string literal(const std::string& t) {
    // A run such as " - " or "(%)" stays bare. Text with any other character, such as letters, is
    // wrapped in double quotes so its letters are not read as format codes.
    if (t.find_first_not_of(" -/:.,()%") == std::string::npos) {
        return t;
    }
    return "\"" + t + "\"";
}

// Builds the digit part of a number code and reports through `general` whether the element had
// neither decimal places nor grouping. Example: decimal-places 2, min-decimal-places 1,
// min-integer-digits 1 and grouping true give "###0", then "#,##0", then "#,##0.0#".
std::string number_code(const XmlPart& x, bool& general) {
    // -1 marks decimal-places as absent; min-decimal-places falls back to decimal-places.
    const long long decimals = attr_number(x.attr("decimal-places"), -1);
    const long long min_decimals = attr_number(x.attr("min-decimal-places"), decimals);
    // Capped at 32 so a huge attribute cannot build a huge string.
    const long long min_int = std::min<long long>(attr_number(x.attr("min-integer-digits"), 1), 32);
    const bool grouping = x.attr("grouping") == QLatin1StringView("true");
    general = decimals < 0 && !grouping;
    // There is at least one zero even when min-integer-digits is 0 or negative.
    const std::size_t zeros = static_cast<std::size_t>(std::max<long long>(1, min_int));
    std::string s = std::string(zeros, '0');
    if (grouping) {
        // "#,##0": at least four digit places, the comma before the last three.
        s = std::string(zeros < 4 ? 4 - zeros : 0, '#') + s;
        s.insert(s.size() - 3, ",");
    }
    if (decimals > 0) {
        const long long d = std::min<long long>(decimals, 32);
        // Clamping keeps the required decimals within 0..d, so d - md never goes negative.
        const long long md = std::clamp<long long>(min_decimals, 0, d);
        s += "." + std::string(static_cast<std::size_t>(md), '0') +
             std::string(static_cast<std::size_t>(d - md), '#');
    }
    return s;
}

// Reads the data styles and cell styles of one part into `st`.
bool read_styles(ZipArchive& zip, const std::string& part, Styles& st, Parsed& fail,
                 bool stop_at_body) {
    // The state below describes the data style being read; it is reset at each data style's start
    // tag.
    XmlPart x(zip, part);
    // Points into st.data. Map nodes stay put when other entries are inserted, so the pointer
    // lasts until the style's end tag clears it.
    DataStyle* ds = nullptr;
    // truncate-on-overflow="false" means hours are not wrapped at 24, and they are written as
    // "[h]" or "[hh]".
    bool duration = false;
    // Non-zero while inside a text or currency-symbol element; its characters collect in `text`
    // until the matching end tag.
    int text_depth = 0;
    std::string text;
    bool has_other = false;
    int numbers = 0;
    bool general = false;
    while (!x.done()) {
        x.next();
        if (x.is_start()) {
            const QStringView n = x.name();
            if (is_data_style(n)) {
                // A new definition can change what any cell style resolves to, so the cached cell
                // formats are dropped.
                st.cell_formats.clear();
                // Reusing a name, for example in content.xml after styles.xml, resets that entry
                // rather than appending to it.
                ds = &st.data[utf8(x.attr("name"))];
                // The entry is inserted before the count is checked, so the map can hold one entry
                // over the cap when this fails.
                if (st.data.size() > kMaxTableEntries) {
                    fail = too_many("数据样式", static_cast<long long>(kMaxTableEntries));
                    return false;
                }
                *ds = DataStyle{};
                duration = x.attr("truncate-on-overflow") == QLatin1StringView("false");
                has_other = false;
                numbers = 0;
                general = false;
                if (n == QLatin1StringView("boolean-style")) {
                    // Child elements may still append to this code.
                    ds->code = "BOOLEAN";
                }
            } else if (ds != nullptr) {
                if (n == QLatin1StringView("number")) {
                    ds->code += number_code(x, general);
                    ++numbers;
                } else if (n == QLatin1StringView("scientific-number")) {
                    // The flag is discarded, so a scientific style is never treated as general.
                    bool g = false;
                    // Example: decimal-places 2 with min-exponent-digits absent gives "0.00" +
                    // "E+" + "00" = "0.00E+00". The exponent digits are clamped to 1..9.
                    ds->code +=
                        number_code(x, g) + "E+" +
                        std::string(static_cast<std::size_t>(std::clamp<long long>(
                                        attr_number(x.attr("min-exponent-digits"), 2), 1, 9)),
                                    '0');
                    has_other = true;
                } else if (n == QLatin1StringView("fraction")) {
                    // Always the same code, whatever digit attributes the fraction element
                    // carries.
                    ds->code += "# ?/?";
                    has_other = true;
                } else if (n == QLatin1StringView("text") ||
                           n == QLatin1StringView("currency-symbol")) {
                    text_depth = 1;
                    text.clear();
                } else if (n == QLatin1StringView("day")) {
                    ds->code += is_long(x) ? "dd" : "d";
                } else if (n == QLatin1StringView("month")) {
                    const bool textual = x.attr("textual") == QLatin1StringView("true");
                    ds->code += textual ? (is_long(x) ? "mmmm" : "mmm") : (is_long(x) ? "mm" : "m");
                } else if (n == QLatin1StringView("year")) {
                    ds->code += is_long(x) ? "yyyy" : "yy";
                } else if (n == QLatin1StringView("day-of-week")) {
                    ds->code += is_long(x) ? "dddd" : "ddd";
                } else if (n == QLatin1StringView("hours")) {
                    const std::string h = is_long(x) ? "hh" : "h";
                    // A duration style turns "h" into "[h]", so elapsed hours past 24 are shown in
                    // full.
                    ds->code += duration ? "[" + h + "]" : h;
                } else if (n == QLatin1StringView("minutes")) {
                    ds->code += is_long(x) ? "mm" : "m";
                } else if (n == QLatin1StringView("seconds")) {
                    ds->code += is_long(x) ? "ss" : "s";
                    // Fractional second digits come from decimal-places, clamped to 0..9. For
                    // example, 2 gives "ss.00".
                    const long long d =
                        std::clamp<long long>(attr_number(x.attr("decimal-places"), 0), 0, 9);
                    if (d > 0) {
                        ds->code += "." + std::string(static_cast<std::size_t>(d), '0');
                    }
                } else if (n == QLatin1StringView("am-pm")) {
                    ds->code += "AM/PM";
                } else if (n == QLatin1StringView("text-content")) {
                    ds->code += "@";
                    has_other = true;
                } else if (n == QLatin1StringView("map")) {
                    // A condition such as "value()>=0" becomes ">=0"; format_of wraps it in
                    // brackets.
                    std::string cond = utf8(x.attr("condition"));
                    if (cond.starts_with("value()")) {
                        cond = cond.substr(7);
                    }
                    // The applied style name is only looked up in format_of, so a map may name a
                    // data style that is defined later.
                    ds->maps.emplace_back(cond, utf8(x.attr("apply-style-name")));
                    if (ds->maps.size() > kMaxStyleConditions) {
                        fail = too_many("一个数据样式的条件",
                                        static_cast<long long>(kMaxStyleConditions));
                        return false;
                    }
                }
            } else if (n == QLatin1StringView("style")) {
                st.cell_formats.clear();
                // The entry is created or reused under the style's name, and both fields below are
                // overwritten. An absent data-style-name therefore clears any earlier one.
                CellStyle& cs = st.cells[utf8(x.attr("name"))];
                if (st.cells.size() > kMaxTableEntries) {
                    fail = too_many("单元格样式", static_cast<long long>(kMaxTableEntries));
                    return false;
                }
                cs.data_style = utf8(x.attr("data-style-name"));
                cs.parent = utf8(x.attr("parent-style-name"));
            } else if (n == QLatin1StringView("default-style") &&
                       x.attr("family") == QLatin1StringView("table-cell")) {
                // A fixed key stored in `cells`, so make_cell's last fallback and cell_format
                // treat the default like a named style.
                st.default_cell =
                    "\x01"
                    "default";
                st.cell_formats.clear();
                st.cells[st.default_cell].data_style = utf8(x.attr("data-style-name"));
            } else if (stop_at_body && n == QLatin1StringView("body")) {
                break;
            }
        } else if (x.is_end()) {
            if (ds != nullptr && is_data_style(x.name())) {
                // Example: a lone <number/> gives code "0" with numbers 1 and no other parts, so
                // the style is general. Extra text or a second number element makes it not
                // general.
                ds->general = general && numbers == 1 && !has_other && ds->code == "0";
                ds = nullptr;
            } else if (text_depth > 0 && (x.name() == QLatin1StringView("text") ||
                                          x.name() == QLatin1StringView("currency-symbol"))) {
                // Text that closes outside any data style is dropped.
                if (ds != nullptr) {
                    ds->code +=
                        x.name() == QLatin1StringView("text") ? literal(text) : "[$" + text + "]";
                }
                text_depth = 0;
            }
        } else if (x.is_text() && text_depth > 0) {
            // Text is capped as it is appended, however many text events the element has.
            append_capped(text, utf8_head(x.text()));
        }
    }
    // finish reports any stream or parse error, including after the early break at the body.
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

// Builds a data style's full code: each map adds "[cond]" plus the applied style's code and ";",
// then the style's own code follows. Example: a map ">=0" to a style coded "0.00", on a style
// whose own code is "0", gives "[>=0]0.00;0".
std::string format_of(const Styles& st, const std::string& data_name, int depth = 0) {
    const auto it = st.data.find(data_name);
    // The depth limit ends chains of maps that lead back into each other. Unknown names yield an
    // empty code.
    if (it == st.data.end() || depth > 4 || st.too_long) {
        return {};
    }
    // The cache key includes depth, because the same style cut off at a different depth can build
    // a different code.
    const auto key = std::make_pair(data_name, depth);
    if (const auto b = st.built.find(key); b != st.built.end()) {
        return b->second;
    }
    const DataStyle& d = it->second;
    std::string code;
    for (const auto& [cond, name] : d.maps) {
        code += "[" + cond + "]" + format_of(st, name, depth + 1) + ";";
        // Stops adding branches once the limit is passed; the check below then marks the whole
        // build as too long.
        if (code.size() > kMaxFormatCodeBytes) {
            break;
        }
    }
    // A general style with no branches yields an empty code, meaning the default display.
    if (d.maps.empty() && d.general) {
        code.clear();
    } else {
        code += d.code;
    }
    if (code.size() > kMaxFormatCodeBytes) {
        st.too_long = true;
        code.clear();
    }
    // Empty results are cached too, so repeated lookups of a failing style cost one map find.
    st.built[key] = code;
    return code;
}

// The data style's format for a cell style, following parent styles.
std::string cell_format(const Styles& st, const std::string& name) {
    // This cache is cleared by read_styles whenever a style is added, so an entry never outlives a
    // change to the chains.
    if (const auto known = st.cell_formats.find(name); known != st.cell_formats.end()) {
        return known->second;
    }
    // Unknown names return empty without a cache entry, so lookups of undefined styles do not grow
    // the cache.
    if (!st.cells.contains(name)) {
        return {};
    }
    // The entry is made before the walk. If no style in the chain names a data style, the empty
    // result is cached.
    std::string& code = st.cell_formats[name];
    const std::string* at = &name;
    // At most 8 links are followed, which also ends parent cycles; an empty parent ends the chain.
    for (int i = 0; i < 8 && !at->empty(); ++i) {
        const auto it = st.cells.find(*at);
        if (it == st.cells.end()) {
            break;
        }
        if (!it->second.data_style.empty()) {
            // The nearest style in the chain that names a data style decides the format, even when
            // that code is empty.
            code = format_of(st, it->second.data_style);
            break;
        }
        // Points into the map's stored value, which stays valid since the walk inserts nothing
        // into `cells`.
        at = &it->second.parent;
    }
    return code;
}

// ActiveTable of the first view in settings.xml; empty when there is none.
bool read_active_table(ZipArchive& zip, std::string& active, Parsed& fail) {
    // Scans settings.xml for the first view's ActiveTable item, appending its text to `active` and
    // stopping at its end tag or at the end of the Views map.
    XmlPart x(zip, "settings.xml");
    bool in_view_settings = false;
    bool in_views = false;
    int entry_depth = 0;  // of the first view's entry; its own items are one level deeper
    bool in_active = false;
    while (!x.done()) {
        x.next();
        // Both the prefixed and the bare set name are accepted.
        if (x.at_start("config-item-set")) {
            const QStringView n = x.attr("name");
            if (n == QLatin1StringView("ooo:view-settings") ||
                n == QLatin1StringView("view-settings")) {
                in_view_settings = true;
            }
        } else if (x.at_end("config-item-set")) {
            in_view_settings = false;
        } else if (in_view_settings && x.at_start("config-item-map-indexed") &&
                   x.attr("name") == QLatin1StringView("Views")) {
            in_views = true;
        } else if (in_views && entry_depth == 0 && x.at_start("config-item-map-entry")) {
            entry_depth = x.depth();
        } else if (in_views && entry_depth > 0 && x.depth() == entry_depth + 1 &&
                   x.at_start("config-item") &&
                   x.attr("name") == QLatin1StringView("ActiveTable")) {
            in_active = true;
        } else if (in_active && x.is_text()) {
            append_capped(active, utf8_head(x.text()));
        } else if (x.at_end("config-item") && in_active) {
            // Stops at the end of ActiveTable, so nothing after it is parsed.
            break;
        } else if (in_views && x.at_end("config-item-map-indexed")) {
            // When Views ends without an ActiveTable, `active` stays empty and the caller falls
            // back to the first table.
            break;
        }
    }
    if (!x.finish()) {
        fail = x.failure();
        return false;
    }
    return true;
}

// Trims the text, allows one leading '+', and accepts only a non-empty number that uses up all the
// rest. Example: " +1.5 " gives 1.5, while "1.5x" and "" fail.
bool parse_double(QStringView s, double& v) {
    const std::string t = utf8(s.trimmed());
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') {
        ++b;
    }
    // from_chars does not take a leading '+', hence the skip above.
    const auto [end, ec] = compat::from_chars(b, e, v);
    return ec == std::errc() && end == e && b != e;
}

// "PT27H17M54S", "P1DT2H", "-PT1H": seconds.
bool parse_duration(QStringView s, double& secs) {
    // Only D is accepted before T, and only H, M and S after it; years, months and weeks are
    // rejected. Example: "P1DT2H" gives 86400 + 7200 = 93600 seconds.
    qsizetype i = 0;
    const bool negative = i < s.size() && s[i] == u'-';
    if (negative) {
        ++i;
    }
    if (i >= s.size() || s[i] != u'P') {
        return false;
    }
    ++i;
    secs = 0;
    bool time = false;
    bool any = false;
    while (i < s.size()) {
        if (s[i] == u'T') {
            time = true;
            ++i;
            continue;
        }
        const qsizetype from = i;
        // Each component's number is made of digits and '.' only; a sign inside the duration is
        // rejected.
        while (i < s.size() && (s[i].isDigit() || s[i] == u'.')) {
            ++i;
        }
        // A number must be followed by a unit letter; "PT5" fails.
        if (i == from || i >= s.size()) {
            return false;
        }
        double v = 0;
        if (!parse_double(s.mid(from, i - from), v)) {
            return false;
        }
        const char16_t unit = s[i].unicode();
        if (unit == u'D' && !time) {
            secs += v * 86400;
        } else if (unit == u'H' && time) {
            secs += v * 3600;
        } else if (unit == u'M' && time) {
            secs += v * 60;
        } else if (unit == u'S' && time) {
            secs += v;
        } else {
            return false;
        }
        any = true;
        ++i;
    }
    if (negative) {
        secs = -secs;
    }
    // At least one component is required, so "P" and "PT" fail. The magnitude bound keeps the
    // later rounding to whole seconds within range.
    return any && std::isfinite(secs) && std::fabs(secs) < 1e13;
}

// Passed to attr_in to tell office:value-type from calcext:value-type, which share a local name.
constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kCalcextNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Repeat counts and positions past this are all "far beyond what is read", so sums of them
// cannot overflow.
constexpr long long kFarPosition = 1LL << 40;

// Uses 1 as the fallback passed to attr_number, then clamps to 1..kFarPosition, so a zero or
// negative count still advances by one.
long long repeat_count(QStringView s) {
    return std::clamp<long long>(attr_number(s, 1), 1, kFarPosition);
}

// The attributes of one cell, plus its text, copied out while the element is streamed. make_cell
// decides the type only once the element's content has been read.
struct RawCell {
    std::string value_type;  // office:value-type
    std::string calc_type;   // calcext:value-type
    // Kept as raw text; make_cell parses each one according to the value type.
    QString value, date_value, time_value, bool_value;
    std::string string_value;
    // Separates an absent string-value from an empty one.
    bool has_string_value = false;
    bool has_value = false;
    bool formula = false;
    std::string style;
    std::string text;
    // Counts top-level paragraphs so that each one after the first is preceded by a newline.
    int paragraphs = 0;
};

// Streams content.xml once: it lists every table's name, copies the cells of at most two tables
// into SheetBuilders, and resolves each cell's format through the shared Styles.
class ContentReader {
  public:
    // A negative wanted means no table was asked for, so the active one, else the first, is shown.
    ContentReader(ZipArchive& zip, Styles& st, std::string active, int wanted)
        : x_(zip, "content.xml"), st_(st), active_(std::move(active)), wanted_(wanted) {}

    Parsed run();

  private:
    bool read_table(SheetBuilder* keep);
    bool read_cell(RawCell& c, bool keep);
    SheetCell make_cell(const RawCell& c, std::string_view row_style, long long col, bool& bad);
    Parsed table_failure() const;

    XmlPart x_;
    Styles& st_;
    std::string active_;
    int wanted_;
    // Day number of serial 0. A table:null-date element replaces it for the cells read after it.
    long long null_days_ = days_from_civil(1899, 12, 30);
    std::vector<std::string> column_styles_;  // default cell styles of the columns kept
    // The message reported when a cell value cannot be parsed.
    std::string why_;
    Parsed cap_;  // the sheet passed one of its caps
};

// Reports, in order of priority: a sheet cap, a format code that grew too long, a stream failure,
// and otherwise damage described by why_.
Parsed ContentReader::table_failure() const {
    if (cap_.error != SheetError::None) {
        return cap_;
    }
    if (st_.too_long) {
        return failed(SheetError::TooComplex,
                      "数字格式超过" + std::to_string(kMaxFormatCodeBytes) + "字节");
    }
    return x_.ok() ? damaged(why_) : x_.failure();
}

Parsed ContentReader::run() {
    std::vector<std::string> names;
    int active = -1;
    // The cells of the table asked for; without a table asked for, of the one named active and
    // of the first, which opens when the named one is not there.
    std::optional<SheetBuilder> first, named;
    // Automatic styles of content.xml come before the body.
    while (!x_.done()) {
        x_.next();
        if (x_.is_start()) {
            const QStringView n = x_.name();
            // Only a date that iso_date accepts replaces the default null date.
            if (n == QLatin1StringView("null-date")) {
                double serial = 0;
                if (const auto d = iso_date(utf8(x_.attr("date-value")), 0, serial)) {
                    null_days_ = days_from_civil(d->year, d->month, d->day);
                }
            } else if (n == QLatin1StringView("table") && x_.depth() <= 4) {
                if (names.size() >= static_cast<std::size_t>(kMaxSheetsInBook)) {
                    return failed(SheetError::TooComplex,
                                  "工作表超过" + std::to_string(kMaxSheetsInBook) + "个");
                }
                const int index = static_cast<int>(names.size());
                names.push_back(capped(utf8(x_.attr("name"))));
                // Only the first table whose name equals the active name is marked active.
                const bool is_active = active < 0 && !active_.empty() && names.back() == active_;
                if (is_active) {
                    active = index;
                }
                SheetBuilder* keep = nullptr;
                // With a table asked for, only that index goes into `first`. Otherwise table 0
                // goes into `first` and the active table into `named`; when the active table is
                // table 0, `named` stays empty.
                if (wanted_ >= 0 ? index == wanted_ : index == 0) {
                    keep = &first.emplace();
                } else if (wanted_ < 0 && is_active) {
                    keep = &named.emplace();
                }
                // Every table is read, kept or not, so that the stream moves past it and its name
                // is listed.
                if (!read_table(keep)) {
                    return table_failure();
                }
            }
        }
    }
    if (!x_.finish()) {
        return x_.failure();
    }
    if (names.empty()) {
        return failed(SheetError::NoSheet);
    }
    Parsed p;
    // choose_sheet fills in the chosen index and names, or fills p with the failure it returns.
    if (!choose_sheet(p, std::move(names), active, wanted_)) {
        return p;
    }
    // `named` is used only when the chosen index is the active table and that table was kept
    // apart; otherwise `first` holds the chosen one.
    SheetBuilder& kept = named && p.sheet_index == active ? *named : *first;
    p.sheet = kept.take(p.sheet_names[static_cast<std::size_t>(p.sheet_index)]);
    return p;
}

bool ContentReader::read_table(SheetBuilder* keep) {
    // An end tag shallower than the table's own start ends the table.
    const int depth = x_.depth();
    long long row = 0;  // rows before the current one
    long long column_index = 0;
    // Column styles are kept only for a table whose cells are read.
    column_styles_.assign(keep != nullptr ? kMaxSheetColumns : 0, std::string());
    SheetRow cells;
    while (!x_.done()) {
        x_.next();
        if (x_.is_end() && x_.depth() < depth) {
            break;
        }
        // For a table that is not kept, everything up to its end is skipped unread.
        if (!x_.is_start() || keep == nullptr) {
            continue;
        }
        const QStringView n = x_.name();
        if (n == QLatin1StringView("table-column")) {
            const long long rep = repeat_count(x_.attr("number-columns-repeated"));
            const std::string style = utf8(x_.attr("default-cell-style-name"));
            // Columns past kMaxSheetColumns still advance column_index but store no style.
            for (long long c = column_index; c < kMaxSheetColumns && c < column_index + rep; ++c) {
                column_styles_[static_cast<std::size_t>(c)] = style;
            }
            // Clamping keeps later sums from overflowing, as kFarPosition promises.
            column_index = std::min(column_index + rep, kFarPosition);
        } else if (n == QLatin1StringView("table-row")) {
            const long long rep = repeat_count(x_.attr("number-rows-repeated"));
            const std::string row_style = utf8(x_.attr("default-cell-style-name"));
            const int row_depth = x_.depth();
            // Below the rows kept, cells are read only until one holds a value.
            const bool look = !SheetBuilder::past_end(row) || !keep->more_rows();
            cells.clear();
            long long col = 0;
            while (!x_.done()) {
                x_.next();
                if (x_.is_end() && x_.depth() < row_depth) {
                    break;
                }
                if (x_.is_start() && (x_.name() == QLatin1StringView("table-cell") ||
                                      x_.name() == QLatin1StringView("covered-table-cell"))) {
                    const long long crep = repeat_count(x_.attr("number-columns-repeated"));
                    // Cells past the column limit, or in rows no longer looked at, have only their
                    // subtree skipped.
                    const bool wanted = look && col < kMaxSheetColumns;
                    RawCell rc;
                    // read_cell consumes the cell's whole subtree whether or not it is wanted.
                    if (!read_cell(rc, wanted)) {
                        return false;
                    }
                    // A cell without a value or text is empty in every column it repeats over,
                    // which in a saved sheet runs to the last column.
                    const bool empty = rc.value_type.empty() && rc.calc_type.empty() &&
                                       rc.text.empty() && !rc.has_string_value;
                    if (wanted && !empty) {
                        bool bad = false;
                        // A repeated cell is copied into each column it covers, up to the column
                        // limit. Example: crep 3 at col 2 fills columns 2, 3 and 4.
                        for (long long c = col; c < kMaxSheetColumns && c < col + crep; ++c) {
                            SheetCell sc = make_cell(rc, row_style, c, bad);
                            if (bad) {
                                return false;
                            }
                            // Empty results are not stored, and the row grows only up to its last
                            // cell with content.
                            if (sc.type != CellType::Empty) {
                                const auto at = static_cast<std::size_t>(c);
                                if (cells.size() <= at) {
                                    cells.resize(at + 1);
                                }
                                cells[at] = std::move(sc);
                            }
                        }
                    }
                    col = std::min(col + crep, kFarPosition);
                }
            }
            // A stream failure inside a row ends the table; table_failure then reports it.
            if (!x_.ok()) {
                return false;
            }
            // Repeated rows with content are copies; empty ones, however many, cost nothing.
            if (!cells.empty()) {
                for (long long r = row; r < row + rep; ++r) {
                    // The builder's cap failure is saved in cap_ so that table_failure reports it
                    // rather than a parse error.
                    if (!keep->put_row(r, cells)) {
                        cap_ = keep->failure();
                        return false;
                    }
                    // Once a row lies past the end, the remaining repeats of the same content are
                    // not put.
                    if (SheetBuilder::past_end(r)) {
                        break;
                    }
                }
            }
            row = std::min(row + rep, kFarPosition);
        }
    }
    // Ends true on the table's end tag, or false if the stream failed before it.
    return x_.ok();
}

// The cell's attributes and, when `keep`, its text: paragraphs joined by line breaks, comments
// left out, character data as it stands.
bool ContentReader::read_cell(RawCell& c, bool keep) {
    const int depth = x_.depth();
    if (keep) {
        // Read in the office namespace so the calcext value-type below is not taken for it.
        c.value_type = utf8(x_.attr_in("value-type", kOfficeNs));
        c.value = x_.attr("value").toString();
        // An absent value attribute leaves the number cell empty in make_cell; an empty one is
        // parsed and fails.
        c.has_value = !x_.attr("value").isNull();
        c.date_value = x_.attr("date-value").toString();
        c.time_value = x_.attr("time-value").toString();
        c.bool_value = x_.attr("boolean-value").toString();
        c.has_string_value = !x_.attr("string-value").isNull();
        c.string_value = capped(utf8(x_.attr("string-value")));
        c.formula = !x_.attr("formula").isNull();
        c.style = utf8(x_.attr("style-name"));
        // LibreOffice marks errors only in its own namespace, beside office:value-type.
        c.calc_type = utf8(x_.attr_in("value-type", kCalcextNs));
    }
    // Counts nested p and h elements, so only top-level paragraphs add newlines.
    int in_p = 0;
    // Depth inside annotations; nothing within them, paragraphs included, reaches the text.
    int in_note = 0;
    while (!x_.done()) {
        x_.next();
        if (x_.is_end() && x_.depth() < depth) {
            // The cell's own end tag is the only normal way out; for an unwanted cell, the loop
            // above only skips events.
            return true;
        }
        if (!keep) {
            continue;
        }
        if (x_.is_start()) {
            const QStringView n = x_.name();
            if (n == QLatin1StringView("annotation")) {
                ++in_note;
            } else if (in_note > 0) {
            } else if (n == QLatin1StringView("p") || n == QLatin1StringView("h")) {
                // A newline goes before every top-level paragraph after the first, so paragraphs
                // "a" and "b" give "a\nb".
                if (in_p == 0 && c.paragraphs++ > 0) {
                    append_capped(c.text, "\n");
                }
                ++in_p;
            } else if (in_p > 0 && n == QLatin1StringView("s") &&
                       c.text.size() < kMaxCellTextBytes) {
                // The space count from c is clamped to 1..1024, and is added only while the text
                // is under its cap.
                const long long k = std::clamp<long long>(attr_number(x_.attr("c"), 1), 1, 1024);
                append_capped(c.text, std::string(static_cast<std::size_t>(k), ' '));
            } else if (in_p > 0 && n == QLatin1StringView("tab")) {
                append_capped(c.text, "\t");
            } else if (in_p > 0 && n == QLatin1StringView("line-break")) {
                append_capped(c.text, "\n");
            }
        } else if (x_.is_end()) {
            const QStringView n = x_.name();
            if (n == QLatin1StringView("annotation")) {
                --in_note;
            } else if (in_note == 0 &&
                       (n == QLatin1StringView("p") || n == QLatin1StringView("h"))) {
                --in_p;
            }
        } else if (x_.is_text() && in_p > 0 && in_note == 0) {
            append_capped(c.text, utf8_head(x_.text()));
        }
    }
    return x_.ok();
}

// Converts one raw cell by its value type. Unparsable values set `bad` and why_, which ends the
// table; values that parse but cannot be shown become invalid_cell; anything else stays Empty.
SheetCell ContentReader::make_cell(const RawCell& c, std::string_view row_style, long long col,
                                   bool& bad) {
    SheetCell out;
    out.formula = c.formula;
    const std::string& vt = c.value_type;
    // Called only for numbers, dates and times. The style comes from the cell, then the row's
    // default, then the column's default, then the table-cell default.
    auto format = [&] {
        std::string style = c.style;
        if (style.empty()) {
            style = row_style;
        }
        if (style.empty()) {
            // The caller only passes columns below kMaxSheetColumns, the size given to
            // column_styles_.
            style = column_styles_[static_cast<std::size_t>(col)];
        }
        if (style.empty()) {
            style = st_.default_cell;
        }
        std::string code = cell_format(st_, style);
        // A code that became too long anywhere fails the table through `bad`.
        if (st_.too_long) {
            bad = true;
        }
        return code;
    };
    // The calcext error type wins over the office type, and the cell's displayed text is kept as
    // the error text.
    if (c.calc_type == "error") {
        out.type = CellType::Error;
        out.text = c.text;
    } else if (vt == "float" || vt == "percentage" || vt == "currency") {
        double v = 0;
        // A numeric type with no value attribute gives an Empty cell, which the caller does not
        // store.
        if (!c.has_value) {
            return out;
        }
        if (!parse_double(c.value, v)) {
            bad = true;
            why_ = "数值“" + shown(c.value.toStdString()) + "”无效";
            return out;
        }
        // Text such as "inf" parses but is not finite, so it becomes an invalid cell rather than a
        // failure.
        if (!std::isfinite(v)) {
            return invalid_cell();
        }
        out.type = CellType::Number;
        out.number = v;
        out.format = format();
    } else if (vt == "date") {
        double serial = 0;
        bool impossible = false;
        const std::optional<SheetDateTime> d =
            iso_date(c.date_value.toStdString(), null_days_, serial, &impossible);
        // An impossible date becomes an invalid cell; a date that cannot be parsed at all fails
        // the table below.
        if (impossible) {
            return invalid_cell();
        }
        if (!d) {
            bad = true;
            why_ = "日期“" + shown(c.date_value.toStdString()) + "”无效";
            return out;
        }
        out.type = CellType::Date;
        out.date = *d;
        out.number = serial;
        out.format = format();
    } else if (vt == "time") {
        double secs = 0;
        if (!parse_duration(c.time_value, secs)) {
            bad = true;
            why_ = "时间“" + shown(c.time_value.toStdString()) + "”无效";
            return out;
        }
        // A duration shows as its hours or as the day it reaches from the null date; a negative
        // one, or one that reaches past 9999-12-31, has neither and is no value to print.
        const long long whole = std::llround(secs);
        // Example: 100000 s gives 27 hours, minute 46 and second 40, on the day one after the null
        // date.
        if (whole < 0 || null_days_ + whole / 86400 > days_from_civil(9999, 12, 31)) {
            return invalid_cell();
        }
        out.type = CellType::Date;
        out.date.has_date = false;
        out.date.duration = true;
        out.date.hours = whole / 3600;
        out.date.minute = static_cast<int>(whole / 60 % 60);
        out.date.second = static_cast<int>(whole % 60);
        civil_from_days(null_days_ + whole / 86400, out.date.year, out.date.month, out.date.day);
        // The serial keeps the unrounded seconds, as a fraction of a day.
        out.number = secs / 86400.0;
        out.format = format();
    } else if (vt == "boolean") {
        out.type = CellType::Bool;
        // Any value other than "true" gives false.
        out.boolean = c.bool_value == QLatin1StringView("true");
    } else if (vt == "string" || (vt.empty() && !c.text.empty())) {
        out.type = CellType::String;
        out.text = c.has_string_value ? c.string_value : c.text;
    } else if (!vt.empty() && c.has_string_value) {
        out.type = CellType::String;
        out.text = c.string_value;
    }
    return out;
}

}  // namespace

Parsed parse_ods(ZipArchive& zip, int sheet) {
    Parsed fail;
    Styles st;
    // styles.xml is optional and is read to its end.
    if (zip.has("styles.xml") && !read_styles(zip, "styles.xml", st, fail, false)) {
        return fail;
    }
    // The content pass stops at the body; ContentReader then streams content.xml again for the
    // tables.
    if (!read_styles(zip, "content.xml", st, fail, true)) {
        return fail;
    }
    std::string active;
    // Without settings.xml, `active` stays empty and the first table is used.
    if (zip.has("settings.xml") && !read_active_table(zip, active, fail)) {
        return fail;
    }
    ContentReader reader(zip, st, active, sheet);
    return reader.run();
}

}  // namespace qvprt::files::sheet
