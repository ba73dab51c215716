#pragma once
// The options that stand for the window's setting boxes, edits and attribute panel.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Editor.h"
#include "import/import_plan.h"
#include "import/import_preset_store.h"

namespace qvprt::cli {

// Box positions and edit texts, checked for what the controls could hold: a box option names
// one of its entries, an edit option holds digits only (as the edits accept). Whether a value is
// allowed is left to the editor's handlers, which refuse it with the window's messages.
struct JobOptions {
    std::optional<int> material, param, cut, spacing, arrangement, density;
    std::optional<std::string> copies;
    // Segment attributes for every row.
    std::optional<bool> external_font_library;
    std::optional<std::string> length;  // "auto" or digits
    std::optional<int> font_size, decoration, direction, scale;
    std::optional<std::string> repeat;

    bool any_segment_option() const;
};

// Takes one option's value into `options`. Answers false when `name` is no such option; sets
// `error` (and answers true) when the value is not one the option takes.
bool parse_job_option(std::string_view name, std::string_view value, JobOptions& options,
                      std::string& error);

// Applies the options through the window's handlers, in this order: material, parameter, cut,
// spacing, arrangement, density, copies; then, with the scope "当前段以下" and row 0 clicked,
// the font library, a fixed length, the font size, an automatic length, the repeat count, the
// scaling, the decoration and the direction. A fixed length goes before the font size and an
// automatic one after it, so that each pairs with the other kind of size.
// Answers false with `error` when a control could not take the value (a parameter position the
// box does not have, the scaling box while it is disabled).
bool apply_job_options(editor::Editor& editor, const JobOptions& options, std::string& error,
                       const std::function<void()>& after_each);

// What the import settings (导入设置) take for a spreadsheet or text INPUT.
struct ImportArgs {
    std::optional<std::string> sheet;  // a name, or N from 1 in the workbook's order
    std::optional<int> first_row;
    // The k-th --line1 and --line2 are the lines of the k-th marker of every row; a marker given
    // fewer takes the last one given.
    std::vector<std::string> line1, line2;
    std::vector<std::string> repeat;  // one per marker, likewise
    std::optional<files::Delimiter> delimiter;
    std::optional<files::TextEncoding> encoding;
    bool skip_blank = false;
    bool merge = false;                 // --merge
    std::optional<bool> sort;           // --sort natural|none
    std::optional<std::string> preset;  // --preset NAME: its fields, the options above over them
    std::string first_given;  // the first of these options given ("--sheet"), for a refusal

    bool any() const { return !first_given.empty(); }
};

// Takes one import option's value (`skip-blank` and `merge` take none). Answers false when `name`
// is no such option; sets `error` (and answers true) when the value is not one the option takes, a
// template that is not well formed included.
bool parse_import_option(std::string_view name, std::string_view value, ImportArgs& args,
                         std::string& error);

// The options the editor's import starts from: the preset's (built-in or saved in `store`), else
// the defaults of the input's `kind`, with the options given over their fields. Empty, with
// `error`, when there is no such preset or they cannot be planned (a fixed text the printer
// cannot print). `qet_sheet` receives the sheet the preset reads on a QElectroTech project.
std::optional<importing::ImportOptions> import_options(
    const ImportArgs& args, std::string& error, const importing::PresetStore* store = nullptr,
    std::string* qet_sheet = nullptr, files::SheetKind kind = files::SheetKind::Unknown);

}  // namespace qvprt::cli
