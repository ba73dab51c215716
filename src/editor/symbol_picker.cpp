/*
 * The picker's picture is treated as a 16 by 5 grid. A point inside it is mapped to an entry of
 * the symbol table, and each entry has a name for its tooltip. Each double-clicked symbol is
 * appended to the string the picker collects.
 */
#include "editor/symbol_picker.h"

#include "layout/symbol_table.h"
#include "text/gbk.h"

namespace qvprt::editor {
namespace {
constexpr int kColumns = 16;
constexpr int kRows = 5;
}  // namespace

int SymbolAt(const PictureRect& picture, int x, int y) {
    if (x < picture.left || y < picture.top || x - picture.left >= picture.width ||
        y - picture.top >= picture.height) {
        return -1;
    }
    // Example: a picture 250 wide has cells 15 wide, so x offsets 240 to 249 give column 16 and
    // are refused below.
    const int cell_width = picture.width / kColumns;
    const int cell_height = picture.height / kRows;
    // A picture smaller than its grid has no cells to hit.
    if (cell_width == 0 || cell_height == 0) {
        return -1;
    }
    const int column = (x - picture.left) / cell_width;
    const int row = (y - picture.top) / cell_height;
    const int entry = row * kColumns + column;
    if (column >= kColumns || row >= kRows || entry >= layout::SYMBOL_COUNT) {
        return -1;
    }
    return entry;
}

std::string SymbolName(int entry) {
    if (entry < 0 || entry >= layout::SYMBOL_COUNT) {
        return {};
    }
    return text::gbk(layout::kSymbolNames[entry]);
}

bool SymbolPicker::OnDoubleClick(const PictureRect& picture, int x, int y) {
    const int entry = SymbolAt(picture, x, y);
    if (entry < 0) {
        return false;
    }
    // The table's entry is appended as it stands, after whatever the user collected or typed
    // before.
    symbols_ += layout::kSymbolTable[entry];
    return true;
}

}  // namespace qvprt::editor
