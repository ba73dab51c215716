/*
 * Keeps named import presets, and the settings last used for each group of file kinds, in an INI
 * file through QSettings: an array "presets" of name and settings-text pairs, and a group
 * "last_used" keyed by group. Each call opens the file anew, reads the whole array, changes it in
 * memory and writes it back, so only the path is held between calls. Built-in presets are never
 * stored: Save refuses their names, and readers skip them. preset_text and preset_from_text
 * convert the text; entries it cannot read are dropped by Saved and counted by Notes.
 */
#include "import/import_preset_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "compat/qt.h"
#include "text/gbk.h"

namespace qvprt::importing {
namespace {

// Indexed by FileGroup cast to int, so the order here must match the enum's numbering.
const char* const kGroupKeys[] = {"workbook", "text", "qelectrotech", "eplan"};

// The size is passed so the whole string converts, not only up to a first zero byte.
QString qs(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

// Names are kept as values: a settings key cannot hold every character a name may.
struct Entry {
    std::string name, text;
};

// A missing name or settings key reads as an empty string, which callers then skip or count as
// ignored.
std::vector<Entry> read_entries(QSettings& s) {
    std::vector<Entry> entries;
    const int n = s.beginReadArray(QStringLiteral("presets"));
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        entries.push_back({utf8(s.value(QStringLiteral("name")).toString()),
                           utf8(s.value(QStringLiteral("settings")).toString())});
    }
    s.endArray();
    return entries;
}

void write_entries(QSettings& s, const std::vector<Entry>& entries) {
    // Removing the array first drops old entries past the new count, e.g. saving 4 entries over 5
    // leaves no stale fifth one.
    s.remove(QStringLiteral("presets"));
    s.beginWriteArray(QStringLiteral("presets"), static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        s.setArrayIndex(static_cast<int>(i));
        s.setValue(QStringLiteral("name"), qs(entries[i].name));
        s.setValue(QStringLiteral("settings"), qs(entries[i].text));
    }
    s.endArray();
}

// Matches the name exactly against each built-in preset.
bool builtin(const std::string& name) {
    for (const ImportPreset& p : builtin_presets()) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Csv and Unknown count as text. The workbook kinds break out of the switch to the Workbook
// return, as would any value not listed.
FileGroup file_group(files::SheetKind kind) {
    switch (kind) {
        case files::SheetKind::Csv:
        case files::SheetKind::Unknown:
            return FileGroup::Text;
        case files::SheetKind::Qet:
            return FileGroup::QElectroTech;
        case files::SheetKind::Eplan:
            return FileGroup::Eplan;
        case files::SheetKind::Xls:
        case files::SheetKind::Xlsx:
        case files::SheetKind::Ods:
        case files::SheetKind::Html:
        case files::SheetKind::Xml2003:
            break;
    }
    return FileGroup::Workbook;
}

// An empty path means "qvprt/import.ini" in the user's generic config directory.
PresetStore::PresetStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        path_ = utf8(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                         .filePath(QStringLiteral("qvprt/import.ini")));
    }
}

// Rereads the file on each call. An unreadable file gives no presets, and a saved name equal to a
// built-in one is skipped, so it can never shadow the built-in.
std::vector<ImportPreset> PresetStore::Saved() const {
    QSettings s(qs(path_), QSettings::IniFormat);
    std::vector<ImportPreset> out;
    if (s.status() != QSettings::NoError) {
        return out;
    }
    for (Entry& e : read_entries(s)) {
        if (e.name.empty() || builtin(e.name)) {
            continue;
        }
        if (std::optional<ImportPreset> p = preset_from_text(std::move(e.name), e.text)) {
            out.push_back(std::move(*p));
        }
    }
    return out;
}

// Built-ins are searched first, so they win over any saved entry with the same name.
std::optional<ImportPreset> PresetStore::Find(const std::string& name) const {
    for (const ImportPreset& p : builtin_presets()) {
        if (p.name == name) {
            return p;
        }
    }
    for (ImportPreset& p : Saved()) {
        if (p.name == name) {
            return std::move(p);
        }
    }
    return std::nullopt;
}

// Returns false for an empty or built-in name, or when writing fails.
bool PresetStore::Save(const ImportPreset& preset) {
    if (preset.name.empty() || builtin(preset.name)) {
        return false;
    }
    // The directory is made first so that sync can create the file.
    QDir().mkpath(QFileInfo(qs(path_)).absolutePath());
    QSettings s(qs(path_), QSettings::IniFormat);
    // An unreadable file is taken as holding no presets.
    std::vector<Entry> entries =
        s.status() == QSettings::NoError ? read_entries(s) : std::vector<Entry>{};
    bool replaced = false;
    // Every entry with this name gets the new text and keeps its place; an unknown name is
    // appended at the end.
    for (Entry& e : entries) {
        if (e.name == preset.name) {
            e.text = preset_text(preset);
            replaced = true;
        }
    }
    if (!replaced) {
        entries.push_back({preset.name, preset_text(preset)});
    }
    write_entries(s, entries);
    s.sync();
    return s.status() == QSettings::NoError;
}

// Drops every entry with the name; false when none matched, so a built-in name always gives false.
bool PresetStore::Remove(const std::string& name) {
    QSettings s(qs(path_), QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        return false;
    }
    std::vector<Entry> entries = read_entries(s);
    const auto end = std::remove_if(entries.begin(), entries.end(),
                                    [&](const Entry& e) { return e.name == name; });
    if (end == entries.end()) {
        return false;
    }
    entries.erase(end, entries.end());
    write_entries(s, entries);
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<ImportPreset> PresetStore::LastUsed(FileGroup group) const {
    QSettings s(qs(path_), QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        return std::nullopt;
    }
    const QString key =
        QStringLiteral("last_used/") + QLatin1StringView(kGroupKeys[static_cast<int>(group)]);
    if (!s.contains(key)) {
        return std::nullopt;
    }
    // The stored text is parsed with an empty name.
    return preset_from_text({}, utf8(s.value(key).toString()));
}

// Failure to write is not reported to the caller.
void PresetStore::SetLastUsed(FileGroup group, const ImportPreset& settings) {
    QDir().mkpath(QFileInfo(qs(path_)).absolutePath());
    QSettings s(qs(path_), QSettings::IniFormat);
    s.setValue(
        QStringLiteral("last_used/") + QLatin1StringView(kGroupKeys[static_cast<int>(group)]),
        qs(preset_text(settings)));
    s.sync();
}

// A missing file gives no notes.
std::vector<std::string> PresetStore::Notes() const {
    std::vector<std::string> notes;
    if (!QFileInfo::exists(qs(path_))) {
        return notes;
    }
    QSettings s(qs(path_), QSettings::IniFormat);
    // Qt reads what it can of any file; one that gives none of our groups is not ours.
    const QStringList groups = s.childGroups();
    // An empty file counts as ours, so a new, blank file raises no note.
    const bool ours = groups.contains(QStringLiteral("presets")) ||
                      groups.contains(QStringLiteral("last_used")) ||
                      QFileInfo(qs(path_)).size() == 0;
    if (s.status() != QSettings::NoError || !ours) {
        notes.push_back(text::gbk("导入设置文件“") + text::utf8_to_gbk(path_).bytes +
                        text::gbk("”已损坏或不是本程序的，已忽略"));
        return notes;
    }
    int ignored = 0;
    for (const Entry& e : read_entries(s)) {
        // The same tests Saved applies, so the count is exactly the entries it leaves out.
        if (e.name.empty() || builtin(e.name) || !preset_from_text(e.name, e.text)) {
            ++ignored;
        }
    }
    if (ignored > 0) {
        notes.push_back(
            text::gbk("导入设置文件中有" + std::to_string(ignored) + "个方案无法识别，已忽略"));
    }
    return notes;
}

}  // namespace qvprt::importing
