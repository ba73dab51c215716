/*
 * Builds the built-in presets once, derives a kind's starting options from one of them, and turns
 * a preset's options into a line of length-prefixed key=value fields and back. preset_text writes
 * each field with put, and preset_from_text reads them back with take. It passes unknown keys over
 * and refuses the text unless it holds a template and a plan can be made from its options. The
 * order of builtin_presets matters, because kind_defaults takes the entry at index 1.
 */
#include "import/import_presets.h"

#include <charconv>
#include <map>

namespace qvprt::importing {
namespace {

// With counted, the preset has a single {A} template and merging on; without it, {A} over {C} and
// merging off. Either way it starts at row 2, repeats once, sorts, and reads the sheet named in
// qet_sheet.
ImportPreset qet_ends(const char* name, bool counted) {
    ImportPreset p;
    p.name = name;
    p.options.first_row = 2;
    p.options.markers = {{"{A}", counted ? "" : "{C}"}};
    p.options.repeats = {"1"};
    p.options.sort = true;
    p.options.merge = counted;
    p.qet_sheet = "线端";
    return p;
}

// Values are written with their length first ("5:{A}"), so any text survives, separators too.
void put(std::string& out, std::string_view key, std::string_view value) {
    // Example: put(out, "line1", "{A}") appends "line1=3:{A};".
    out += key;
    out += '=';
    out += std::to_string(value.size());
    out += ':';
    out += value;
    out += ';';
}

// The next "key=N:value;" of `s`, which moves past it; false at the end or on anything else.
bool take(std::string_view& s, std::string& key, std::string& value) {
    // The key is everything before the first '=', and the length is the digits between it and the
    // next ':'. So a value may hold '=', ':' and ';', but a key cannot hold '='.
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    key = std::string(s.substr(0, eq));
    const std::size_t colon = s.find(':', eq);
    if (colon == std::string_view::npos) {
        return false;
    }
    std::size_t n = 0;
    const char* first = s.data() + eq + 1;
    const char* last = s.data() + colon;
    const auto [end, ec] = std::from_chars(first, last, n);
    // Refuses a length with no digits or with other characters, a length longer than what is left,
    // and a value not followed by ';'. The length is checked before the sum so that colon + 1 + n
    // cannot wrap. Example: "sort=1:1;" has eq 4, colon 6 and n 1, with ';' at index 8, so nine
    // characters are removed.
    if (ec != std::errc() || end != last || n > s.size() - colon - 1 || colon + 1 + n >= s.size() ||
        s[colon + 1 + n] != ';') {
        return false;
    }
    value = std::string(s.substr(colon + 1, n));
    s.remove_prefix(colon + 2 + n);
    return true;
}

std::optional<int> small_number(const std::string& v, int low, int high) {
    int n = 0;
    // from_chars takes no leading blanks or '+', so " 3" and "+3" fail, as does any text with
    // characters after the digits or a value outside low..high.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

const std::vector<ImportPreset>& builtin_presets() {
    // Built once, on the first call. kind_defaults relies on the second entry being the uncounted
    // qet_ends preset.
    static const std::vector<ImportPreset> presets = [] {
        std::vector<ImportPreset> p;
        // Default options and an empty qet_sheet.
        p.push_back({"A列线号", ImportOptions{}, {}});
        p.push_back(qet_ends("QElectroTech 线端（本端/对端）", false));
        p.push_back(qet_ends("QElectroTech 线号计数", true));
        ImportPreset ends;
        ends.name = "两端（起点/终点）";
        ends.options.first_row = 2;
        // Two templates, {A} over {C} and {A} over {B}; sort and merge stay at their defaults.
        ends.options.markers = {{"{A}", "{C}"}, {"{A}", "{B}"}};
        ends.options.repeats = {"1"};
        ends.qet_sheet = "导线";
        p.push_back(std::move(ends));
        return p;
    }();
    return presets;
}

ImportOptions kind_defaults(files::SheetKind kind) {
    if (kind != files::SheetKind::Qet) {
        return {};
    }
    // Index 1 is the uncounted qet_ends preset (row 2, {A} over {C}, repeat 1, merge off); only
    // sorting is turned off here.
    ImportOptions o = builtin_presets()[1].options;
    o.sort = false;
    return o;
}

bool same_defaults(files::SheetKind a, files::SheetKind b) {
    // True when both kinds are Qet or neither is, so every non-Qet kind shares one set of
    // defaults.
    return (a == files::SheetKind::Qet) == (b == files::SheetKind::Qet);
}

std::string preset_text(const ImportPreset& p) {
    const ImportOptions& o = p.options;
    std::string s;
    // Keys go out in a fixed order. Each marker writes line1 and then line2, even an empty line2,
    // so that preset_from_text can pair each line2 with the line1 before it. The name is not
    // written.
    put(s, "first_row", std::to_string(o.first_row));
    for (const MarkerTemplate& m : o.markers) {
        put(s, "line1", m.line1);
        put(s, "line2", m.line2);
    }
    for (const std::string& r : o.repeats) {
        put(s, "repeat", r);
    }
    // blank and mode are written only when set, so a preset read back leaves them unset as well.
    if (o.blank) {
        put(s, "blank", *o.blank == BlankRows::Skip ? "skip" : "stop");
    }
    if (o.mode) {
        put(s, "mode",
            *o.mode == ImportMode::Append    ? "append"
            : *o.mode == ImportMode::Replace ? "replace"
                                             : "overwrite");
    }
    // The enums are stored as their integer values, which preset_from_text accepts only in 0..3
    // and 0..4.
    put(s, "delimiter", std::to_string(static_cast<int>(o.read.delimiter)));
    put(s, "encoding", std::to_string(static_cast<int>(o.read.encoding)));
    put(s, "sort", o.sort ? "1" : "0");
    put(s, "merge", o.merge ? "1" : "0");
    put(s, "qet_sheet", p.qet_sheet);
    return s;
}

std::optional<ImportPreset> preset_from_text(std::string name, std::string_view text) {
    ImportPreset p;
    p.name = std::move(name);
    ImportOptions& o = p.options;
    // Cleared so that only the text supplies templates and repeat values, with no defaults from
    // ImportOptions mixed in.
    o.markers.clear();
    o.repeats.clear();
    std::string key, value;
    // An empty text reads no key and is refused below for having no template. A repeated key such
    // as first_row keeps its last value.
    while (!text.empty()) {
        if (!take(text, key, value)) {
            return std::nullopt;
        }
        if (key == "first_row") {
            const std::optional<int> n = small_number(value, 1, files::kMaxSheetRow);
            if (!n) {
                return std::nullopt;
            }
            o.first_row = *n;
        } else if (key == "line1") {
            o.markers.push_back({value, {}});
        } else if (key == "line2") {
            if (o.markers.empty()) {
                return std::nullopt;
            }
            o.markers.back().line2 = value;
        } else if (key == "repeat") {
            o.repeats.push_back(value);
        } else if (key == "blank") {
            // Any value but "skip" reads as Stop, any mode but "append" or "replace" as Overwrite,
            // and any sort or merge value but "1" as false.
            o.blank = value == "skip" ? BlankRows::Skip : BlankRows::Stop;
        } else if (key == "mode") {
            o.mode = value == "append"    ? ImportMode::Append
                     : value == "replace" ? ImportMode::Replace
                                          : ImportMode::Overwrite;
        } else if (key == "delimiter") {
            const std::optional<int> n = small_number(value, 0, 3);
            if (!n) {
                return std::nullopt;
            }
            o.read.delimiter = static_cast<files::Delimiter>(*n);
        } else if (key == "encoding") {
            const std::optional<int> n = small_number(value, 0, 4);
            if (!n) {
                return std::nullopt;
            }
            o.read.encoding = static_cast<files::TextEncoding>(*n);
        } else if (key == "sort") {
            o.sort = value == "1";
        } else if (key == "merge") {
            o.merge = value == "1";
        } else if (key == "qet_sheet") {
            p.qet_sheet = value;
        }
        // Keys of a later version are passed over.
    }
    if (o.markers.empty()) {
        return std::nullopt;
    }
    // A template that is not well formed, or fixed text the printer cannot take, is no preset.
    GridShape grid;
    // Plans an empty sheet into a one-row grid; the plan itself is dropped, and only whether one
    // is made counts.
    grid.max_rows = 1;
    if (!plan_sheet_import(files::Sheet{}, false, o, grid)) {
        return std::nullopt;
    }
    return p;
}

}  // namespace qvprt::importing
