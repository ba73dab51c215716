/*
 * Parses the command line's job and import options and applies them. parse_job_option and
 * parse_import_option each take one name and value and return false only for a name they do not
 * handle. On a bad value they set error but still return true, so the caller can tell an unknown
 * option from a wrong value. apply_job_options replays the job options on an editor through the
 * handlers the window's controls call, in a fixed order, and runs after_each after each change.
 * import_options builds import settings from the file kind's defaults, an optional preset and the
 * parsed arguments, then checks them by planning an empty sheet.
 */
#include "cli/options.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "model/coded_values.h"
#include "text/gbk.h"

namespace qvprt::cli {

namespace {

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// More than four digits are refused before stoi, so the value always fits an int. For example,
// "0007" is accepted as 7, while "12345" is refused even when high would allow it.
std::optional<int> Integer(std::string_view s, int low, int high) {
    if (!AllDigits(s) || s.size() > 4) {
        return std::nullopt;
    }
    const int v = std::stoi(std::string(s));
    if (v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

// "low..high", for the message of a refused number.
std::string Range(int low, int high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

// Returns the position of an exact, case-sensitive match: "tab" in {auto, comma, semicolon, tab}
// gives 3.
std::optional<int> Word(std::string_view s, std::initializer_list<std::string_view> words) {
    int i = 0;
    for (const std::string_view w : words) {
        if (s == w) {
            return i;
        }
        ++i;
    }
    return std::nullopt;
}

}  // namespace

bool JobOptions::any_segment_option() const {
    return external_font_library || length || font_size || decoration || direction || scale ||
           repeat;
}

bool parse_job_option(std::string_view name, std::string_view value, JobOptions& o,
                      std::string& error) {
    // v is stored even when it is empty, so a refused value also clears any earlier value of the
    // same option.
    auto take = [&](std::optional<int>& field, std::optional<int> v, const std::string& expected) {
        if (!v) {
            error = "--" + std::string(name) + ": expected " + expected + ", got '" +
                    std::string(value) + "'";
        }
        field = v;
    };
    // The digits are kept as text of any length, because they are later typed into an edit box as
    // a string.
    auto digits = [&](std::optional<std::string>& field, bool allow_auto) {
        if (AllDigits(value) || (allow_auto && value == "auto")) {
            field = std::string(value);
        } else {
            error = "--" + std::string(name) + ": expected " + (allow_auto ? "auto or " : "") +
                    "a whole number, got '" + std::string(value) + "'";
        }
    };
    if (name == "material") {
        take(o.material, model::position_of_word(model::kMaterials, value),
             model::word_list(model::kMaterials));
    } else if (name == "param") {
        take(o.param, Integer(value, 0, 9999), "a position from 0");
    } else if (name == "cut") {
        take(o.cut, model::kCutModes.position_of_word(value), model::kCutModes.word_list());
    } else if (name == "spacing") {
        take(o.spacing, Integer(value, 0, model::kMaxSpacing), Range(0, model::kMaxSpacing));
    } else if (name == "arrangement") {
        take(o.arrangement, model::kArrangements.position_of_word(value),
             model::kArrangements.word_list());
    } else if (name == "density") {
        // The value is checked against the density range and stored one lower; for example, 3 is
        // stored as 2.
        std::optional<int> d = Integer(value, model::kMinDensity, model::kMaxDensity);
        take(o.density, d ? std::optional<int>(*d - 1) : std::nullopt,
             Range(model::kMinDensity, model::kMaxDensity));
    } else if (name == "copies") {
        digits(o.copies, false);
    } else if (name == "length") {
        digits(o.length, true);
    } else if (name == "font-size") {
        // The sizes as numbers, as the edits read them ("01" too).
        const std::string_view automatic = model::kFontSizes.at(0).cli_word;
        // The first font size's word means automatic and maps to 0; the numbers 1 to the largest
        // size map to themselves.
        take(
            o.font_size,
            value == automatic ? std::optional<int>(0) : Integer(value, 1, model::kLargestFontSize),
            std::string(automatic) + " or " + Range(1, model::kLargestFontSize));
    } else if (name == "repeat") {
        digits(o.repeat, false);
    } else if (name == "decoration") {
        take(o.decoration, model::kDecorations.position_of_word(value),
             model::kDecorations.word_list());
    } else if (name == "direction") {
        take(o.direction, model::kDirections.position_of_word(value),
             model::kDirections.word_list());
    } else if (name == "scale") {
        take(o.scale, model::kScales.position_of_word(value), model::kScales.word_list());
    } else if (name == "font-library") {
        std::optional<int> v = Word(value, {"local", "external"});
        if (v) {
            // Position 1 is "external", so true selects the external library and false the local
            // one.
            o.external_font_library = *v == 1;
        } else {
            error = "--font-library: expected local or external, got '" + std::string(value) + "'";
        }
    } else {
        return false;
    }
    return true;
}

bool apply_job_options(editor::Editor& e, const JobOptions& o, std::string& error,
                       const std::function<void()>& after_each) {
    using editor::Control;
    // Calls the handler through the member pointer only for an option that was given, then calls
    // after_each.
    auto box = [&](const std::optional<int>& v, void (editor::Editor::*handler)(int)) {
        if (v) {
            (e.*handler)(*v);
            after_each();
        }
    };
    box(o.material, &editor::Editor::OnMaterialChanged);
    // The parameter box's entries follow the material just applied, so the bound is checked after
    // OnMaterialChanged. For example, with 4 entries, --param 4 fails and the message names 0..3.
    if (o.param) {
        const int entries = static_cast<int>(e.controls().material_param.entries.size());
        if (*o.param >= entries) {
            error = "--param " + std::to_string(*o.param) +
                    ": the parameter box holds positions 0.." + std::to_string(entries - 1) +
                    " for this material";
            return false;
        }
    }
    box(o.param, &editor::Editor::OnMaterialParamChanged);
    box(o.cut, &editor::Editor::OnCutChanged);
    box(o.spacing, &editor::Editor::OnSpacingChanged);
    box(o.arrangement, &editor::Editor::OnArrangementChanged);
    box(o.density, &editor::Editor::OnDensityChanged);
    if (o.copies) {
        e.OnEditTextChanged(Control::CopiesEdit, *o.copies);
        after_each();
    }
    // When no segment option was given, the rows are not touched.
    if (!o.any_segment_option()) {
        return true;
    }

    // Before the segment handlers run, the scope handler is called with false and the first row's
    // text cell is clicked, so the later handlers act on that selection as after the same clicks
    // in the window.
    e.OnScopeChanged(false);
    e.OnRowClicked(0, editor::COL_TEXT);
    after_each();
    // The font library is set before --scale is checked, because that check reads whether the
    // scaling box is still enabled.
    if (o.external_font_library) {
        if (*o.external_font_library) {
            e.OnExternalFontLibrary();
        } else {
            e.OnLocalFontLibrary();
        }
        after_each();
    }
    const bool auto_length = o.length && *o.length == "auto";
    // A fixed length takes three steps: switch to fixed, type the digits into the length edit,
    // then set it.
    if (o.length && !auto_length) {
        e.OnFixedLength();
        e.OnEditTextChanged(Control::LengthEdit, *o.length);
        e.OnSetLength();
        after_each();
    }
    box(o.font_size, &editor::Editor::OnFontSizeChanged);
    if (auto_length) {
        e.OnAutoLength();
        after_each();
    }
    // Like the length, the repeat count is typed as text and then set.
    if (o.repeat) {
        e.OnEditTextChanged(Control::RepeatEdit, *o.repeat);
        e.OnSetRepeat();
        after_each();
    }
    // Returns before the scale, decoration and direction handlers, so none of those three is
    // applied.
    if (o.scale && !e.controls().scale.enabled) {
        error = "--scale: the scaling box is disabled while the external font library is chosen";
        return false;
    }
    box(o.scale, &editor::Editor::OnScaleChanged);
    box(o.decoration, &editor::Editor::OnDecorationChanged);
    box(o.direction, &editor::Editor::OnDirectionChanged);
    return true;
}

bool parse_import_option(std::string_view name, std::string_view value, ImportArgs& a,
                         std::string& error) {
    const std::string option = "--" + std::string(name);
    // Each template is parsed only to validate it. A valid template is kept as its original text;
    // a bad one leaves the list unchanged and sets error from the parser's GBK message.
    auto template_of = [&](std::vector<std::string>& list) {
        importing::CellTemplate::Error e;
        if (!importing::CellTemplate::parse(value, &e)) {
            error = option + " '" + std::string(value) + "': " + text::gbk_to_utf8(e.message);
            return;
        }
        list.emplace_back(value);
    };
    if (name == "sheet") {
        // An empty value sets error, but it is still stored.
        if (value.empty()) {
            error = "--sheet：应为工作表的名称或从1起的序号，而不是''";
        }
        a.sheet = std::string(value);
    } else if (name == "first-row") {
        a.first_row = Integer(value, 1, files::kMaxSheetRow);
        if (!a.first_row) {
            error = "--first-row：应为1到" + std::to_string(files::kMaxSheetRow) +
                    "之间的整数，而不是'" + std::string(value) + "'";
        }
    } else if (name == "line1") {
        template_of(a.line1);
    } else if (name == "line2") {
        template_of(a.line2);
    } else if (name == "repeat") {
        template_of(a.repeat);
    } else if (name == "delimiter") {
        const std::optional<int> d = Word(value, {"auto", "comma", "semicolon", "tab"});
        if (!d) {
            error = "--delimiter: expected comma, semicolon, tab or auto, got '" +
                    std::string(value) + "'";
        } else {
            constexpr files::Delimiter kDelimiters[] = {
                files::Delimiter::Auto, files::Delimiter::Comma, files::Delimiter::Semicolon,
                files::Delimiter::Tab};
            // The word's position indexes kDelimiters, so the word list and the array must stay in
            // the same order.
            a.delimiter = kDelimiters[*d];
        }
    } else if (name == "encoding") {
        // utf-16: the file's byte-order mark says which; without one, little-endian.
        const std::optional<int> e =
            Word(value, {"auto", "utf-8", "gbk", "utf-16", "utf-16be", "windows-1252"});
        if (!e) {
            error = "--encoding：应为gbk、utf-8、utf-16、windows-1252或auto，而不是'" +
                    std::string(value) + "'";
        } else {
            constexpr files::TextEncoding kEncodings[] = {
                files::TextEncoding::Auto,    files::TextEncoding::Utf8,
                files::TextEncoding::Gbk,     files::TextEncoding::Utf16Le,
                files::TextEncoding::Utf16Be, files::TextEncoding::Windows1252};
            // As with the delimiter, the word's position indexes kEncodings, so both lists must
            // keep the same order.
            a.encoding = kEncodings[*e];
        }
    } else if (name == "skip-blank") {
        a.skip_blank = true;
    } else if (name == "merge") {
        a.merge = true;
    } else if (name == "sort") {
        // Any other word is reported, but sort is still set, to false.
        if (value != "natural" && value != "none") {
            error = "--sort: expected natural or none, got '" + std::string(value) + "'";
        }
        a.sort = value == "natural";
    } else if (name == "preset") {
        if (value.empty()) {
            error = "--preset: expected a preset's name, got ''";
        }
        a.preset = std::string(value);
    } else {
        return false;
    }
    // Keeps the first import option seen, such as "--merge", whatever options follow it.
    if (a.first_given.empty()) {
        a.first_given = option;
    }
    return true;
}

std::optional<importing::ImportOptions> import_options(const ImportArgs& a, std::string& error,
                                                       const importing::PresetStore* store,
                                                       std::string* qet_sheet,
                                                       files::SheetKind kind) {
    importing::ImportOptions o = importing::kind_defaults(kind);
    // With a store, only the store is searched. Without one, the built-in list is searched, and
    // when names repeat, the last matching entry wins.
    if (a.preset) {
        std::optional<importing::ImportPreset> p;
        if (store != nullptr) {
            p = store->Find(*a.preset);
        } else {
            for (const importing::ImportPreset& b : importing::builtin_presets()) {
                if (b.name == *a.preset) {
                    p = b;
                }
            }
        }
        if (!p) {
            // The refusal lists the built-in presets and, when there is a store, its saved presets
            // too.
            std::string names;
            for (const importing::ImportPreset& b : importing::builtin_presets()) {
                names += (names.empty() ? "'" : ", '") + b.name + "'";
            }
            if (store != nullptr) {
                for (const importing::ImportPreset& b : store->Saved()) {
                    names += ", '" + b.name + "'";
                }
            }
            error = "--preset '" + *a.preset + "': no such preset; there are " + names;
            return std::nullopt;
        }
        // A preset replaces the kind's defaults as a whole; the command-line values below then
        // override single fields.
        o = p->options;
        if (qet_sheet != nullptr) {
            *qet_sheet = p->qet_sheet;
        }
    }
    // When --line1 or --line2 is given, the count is the longer list's size, but at least 1; when
    // neither is given, it is the base's marker count. For example, two --line1 values and no
    // --line2 give 2 markers.
    const std::size_t markers =
        std::max<std::size_t>({a.line1.size(), a.line2.size(),
                               a.line1.empty() && a.line2.empty() ? o.markers.size() : 1});
    // Past the end of a given list, its last entry is repeated; the default is used only when the
    // list is empty. For example, line1 {A} with 3 markers gives A, A, A.
    auto pick = [](const std::vector<std::string>& given, std::size_t k, const std::string& dflt) {
        return given.empty() ? dflt : given[std::min(k, given.size() - 1)];
    };
    // The base is copied before clearing because each marker's defaults are read from it. Markers
    // past its end reuse its last entry, and an empty base gives default-constructed templates.
    const std::vector<importing::MarkerTemplate> base = o.markers;
    o.markers.clear();
    for (std::size_t k = 0; k < markers; ++k) {
        const importing::MarkerTemplate defaults =
            base.empty() ? importing::MarkerTemplate{} : base[std::min(k, base.size() - 1)];
        o.markers.push_back({pick(a.line1, k, defaults.line1), pick(a.line2, k, defaults.line2)});
    }
    // --repeat values replace the preset's repeats entirely instead of being added to them.
    if (!a.repeat.empty()) {
        o.repeats = a.repeat;
    }
    if (a.first_row) {
        o.first_row = *a.first_row;
    }
    if (a.delimiter) {
        o.read.delimiter = *a.delimiter;
    }
    if (a.encoding) {
        o.read.encoding = *a.encoding;
    }
    // These flags can only turn the behaviour on; when a flag is absent, the preset's or the
    // kind's setting is kept.
    if (a.skip_blank) {
        o.blank = importing::BlankRows::Skip;
    }
    if (a.merge) {
        o.merge = true;
    }
    if (a.sort) {
        o.sort = *a.sort;
    }
    // Planning an empty sheet finds what no file can mend.
    importing::GridShape grid;
    grid.max_rows = model::kMaxRows;
    importing::PlanError e;
    if (!importing::plan_sheet_import(files::Sheet{}, false, o, grid, &e)) {
        // The plan reports its reason in GBK, so it is converted before going into error.
        error = text::gbk_to_utf8(e.message);
        return std::nullopt;
    }
    return o;
}

}  // namespace qvprt::cli
