#pragma once
// Import settings under a name (导入方案): the built-in ones, the defaults a kind of file starts
// from, and saved ones as a line of text each, so that the window and qvprt-cli keep them alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/sheet_reader.h"
#include "import/import_plan.h"

namespace qvprt::importing {

struct ImportPreset {
    std::string name;  // UTF-8
    ImportOptions options;
    // The sheet to read on a QElectroTech project (its sheets 线端 and 导线); empty: the first.
    std::string qet_sheet;
};

// "A列线号" (today's defaults), "QElectroTech 线端（本端/对端）", "QElectroTech 线号计数",
// "两端（起点/终点）", in that order.
const std::vector<ImportPreset>& builtin_presets();

// The settings a kind of file starts from: a QElectroTech project its wire ends' sheet, 起始行 2,
// {A} over {C} once each; every other kind today's defaults.
ImportOptions kind_defaults(files::SheetKind kind);
// Whether two kinds start from different settings.
bool same_defaults(files::SheetKind a, files::SheetKind b);

// A preset as one line of text and back: the name is not part of it, and the sheet is kept only
// as qet_sheet (a sheet's index belongs to the file it was chosen in). Empty when the text is not
// one (a damaged or foreign settings file).
std::string preset_text(const ImportPreset& preset);
std::optional<ImportPreset> preset_from_text(std::string name, std::string_view text);

}  // namespace qvprt::importing
