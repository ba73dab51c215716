#pragma once
// The main window's setting boxes, radios, edits and enabled flags as data: the editor keeps them,
// an undo step holds them, the window mirrors them.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvprt::editor {

// A box's entries (GBK). They seldom change while the box's selection does with every command, so
// copies of the controls (a command's watch, an undo step) share one list instead of copying it.
class BoxEntries {
  public:
    BoxEntries() : list_(std::make_shared<const std::vector<std::string>>()) {}
    BoxEntries(std::vector<std::string> entries)  // NOLINT: a list of entries is box entries
        : list_(std::make_shared<const std::vector<std::string>>(std::move(entries))) {}
    const std::vector<std::string>& list() const { return *list_; }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    const std::string& operator[](std::size_t i) const { return (*list_)[i]; }
    auto begin() const { return list_->begin(); }
    auto end() const { return list_->end(); }
    bool operator==(const BoxEntries& other) const {
        return list_ == other.list_ || *list_ == *other.list_;
    }
    bool operator==(const std::vector<std::string>& other) const { return *list_ == other; }

  private:
    std::shared_ptr<const std::vector<std::string>> list_;
};

struct ComboBox {
    BoxEntries entries;
    int selection = -1;  // -1: nothing selected
    bool enabled = true;
    bool operator==(const ComboBox&) const = default;
};

// The setting boxes, radios, edits and enabled flags of the main window, as data.
struct Controls {
    ComboBox material, material_param, cut, spacing, arrangement, density;
    ComboBox font_size, decoration, direction, scale;
    bool auto_length = false;    // 1027 "自动"
    bool fixed_length = false;   // 1028 "指定"
    bool local_font = false;     // 1022 "本地字库"
    bool external_font = false;  // 1021 "外部字库"
    bool external_font_enabled = true;
    bool current_only = false;       // 1039 "当前段"
    bool current_and_below = false;  // 1040 "当前段以下"
    bool length_edit_enabled = true;
    bool set_length_enabled = true;
    // The three integer edits' texts as the user sees them.
    std::string length_edit_text, repeat_edit_text, copies_edit_text;
    bool operator==(const Controls&) const = default;
};

}  // namespace qvprt::editor
