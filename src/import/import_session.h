#pragma once
// One import between reading its file and writing the grid: the file's bytes (read once), the
// sheet read from them with the current options, and the plan for that sheet. The import dialog
// changes the options and shows the plan; nothing of the open job changes here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/sheet_reader.h"
#include "import/import_plan.h"

namespace qvprt::importing {

class ImportSession {
  public:
    // `path` (UTF-8) names the file in messages; `bytes` are its content.
    ImportSession(std::string path, std::vector<std::uint8_t> bytes, ImportOptions options,
                  GridShape grid);

    const std::string& path() const { return path_; }
    // The sheet as read with options().read; on a reading failure its message says why.
    const files::SheetResult& sheet() const { return sheet_; }
    bool text_file() const { return sheet_.kind == files::SheetKind::Csv; }
    const ImportOptions& options() const { return options_; }

    // Takes new options and plans again; the bytes are parsed again only when the sheet, the
    // delimiter or the encoding changed.
    void SetOptions(const ImportOptions& options);

    // The plan for the options; empty when the sheet could not be read or a template is not
    // well formed (error() says which).
    const std::optional<ImportPlan>& plan() const { return plan_; }
    const std::string& error() const { return error_; }  // GBK; empty with a plan

    // What the write mode does to the grid, e.g. "覆盖第1-12行，保留其后964行" (GBK).
    std::string summary() const;

  private:
    void Read();
    void Plan();

    std::string path_;
    std::vector<std::uint8_t> bytes_;
    ImportOptions options_;
    GridShape grid_;
    files::SheetResult sheet_;
    std::optional<ImportPlan> plan_;
    std::string error_;
};

}  // namespace qvprt::importing
