#pragma once
// Saved import settings in the user's configuration (Qt's settings, an INI file under the XDG
// config folder): the presets saved under a name, which the window and qvprt-cli both offer, and
// the settings the window last used for each kind of file, which only the window reads.

#include <optional>
#include <string>
#include <vector>

#include "files/sheet_reader.h"
#include "import/import_presets.h"

namespace qvprt::importing {

// The kinds of file whose last settings are kept apart.
enum class FileGroup { Workbook, Text, QElectroTech, Eplan };
FileGroup file_group(files::SheetKind kind);

class PresetStore {
  public:
    // `path`: the settings file (UTF-8); empty: qvprt/import.ini in the user's config folder.
    explicit PresetStore(std::string path = {});

    const std::string& path() const { return path_; }
    // The saved presets, in the order saved; entries that are not presets are left out.
    std::vector<ImportPreset> Saved() const;
    // A built-in preset of that name, else a saved one.
    std::optional<ImportPreset> Find(const std::string& name) const;
    // Saves under preset.name, over a saved one of that name; a built-in name cannot be taken.
    bool Save(const ImportPreset& preset);
    bool Remove(const std::string& name);

    std::optional<ImportPreset> LastUsed(FileGroup group) const;
    void SetLastUsed(FileGroup group, const ImportPreset& settings);

    // What was ignored while reading (GBK): a damaged or foreign file, entries that are no preset.
    std::vector<std::string> Notes() const;

  private:
    std::string path_;
};

}  // namespace qvprt::importing
