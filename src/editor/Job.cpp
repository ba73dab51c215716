/*
 * Keeps the grid's rows and the record list paired and redraws lazily, writing only cells that may
 * be stale. Edit, InsertRow, EraseRow, AppendRows and Restore change rows and records together.
 * Each widens the ranges they leave behind: the changed-row range, the first row to renumber, and
 * the star row. ShowAttributes and ShowCurrentRow consume those ranges and reset them, so both are
 * run after a batch of changes. Attribute cells are GBK text, taken from per-table caches.
 */
#include "editor/Job.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/coded_values.h"
#include "model/stream_layout.h"
#include "printing/job_stream.h"
#include "text/gbk.h"

namespace qvprt::editor {

namespace {

// A table's cells in GBK, converted once per table: every row shows them.
template <const auto& Table>
const std::string& TableCellGbk(int position) {
    using TableType = std::remove_cvref_t<decltype(Table)>;
    // A function-local static, so each table's cells are converted on the first call for that
    // table and reused by every later row.
    static const auto cells = [] {
        std::array<std::string, TableType::size()> v;
        for (int i = 0; i < TableType::size(); ++i) {
            v[static_cast<std::size_t>(i)] = text::gbk(Table.at(i).cell());
        }
        return v;
    }();
    // A position outside the table shows its fallback, as at() gives it.
    return cells[static_cast<std::size_t>(Table.has_position(position) ? position
                                                                       : Table.fallback)];
}

}  // namespace

std::string DecorationText(char code) {
    // A code the table does not list gives a negative position and an empty cell, rather than the
    // table's fallback.
    const int position = model::kDecorations.position_of(code);
    return position >= 0 ? TableCellGbk<model::kDecorations>(position) : std::string();
}

std::string DirectionText(const std::array<char, 2>& direction) {
    // Any first byte but the horizontal one prints vertically.
    return TableCellGbk<model::kDirections>(model::kDirections.position_of(direction));
}

std::string ScaleText(int char_scale) {
    // Values outside 0..255 cannot be a table byte, so they take position -1 and show the
    // external-font cell; for example, 300 shows that cell without a lookup.
    const int position = char_scale >= 0 && char_scale <= 0xFF
                             ? model::kScales.position_of(static_cast<std::uint8_t>(char_scale))
                             : -1;
    return std::string(position >= 0 ? model::kScales.at(position).cell()
                                     : model::kExternalFontScaleCell);
}

std::string AttributeCell(const model::SegmentNode& record, int column) {
    switch (column) {
        case COL_REPEAT:
            return std::to_string(record.repeat);
        case COL_FONTSIZE:
            // The size the row prints at; an automatic size not yet chosen (no text fitted) says
            // so.
            if (record.auto_font != 0 && record.font_size == 0) {
                return text::gbk("自动");
            }
            return std::to_string(record.font_size);
        case COL_DECORATION:
            return DecorationText(record.decoration);
        case COL_DIRECTION:
            return DirectionText(record.direction);
        case COL_SCALE:
            return ScaleText(record.char_scale);
        default:
            return {};
    }
}

model::SegmentNode& Job::Edit(int row) {
    return Edit(row, *records_.at(row));
}

model::SegmentNode& Job::Edit(int row, const model::SegmentNode& record) {
    // Touching the row moves its version on, so undo sees the row as changed before the caller
    // alters the record.
    grid_.TouchRow(row);
    MarkChanged(row);
    // The list owns every record; Job is the one place that hands one out for a change.
    return const_cast<model::SegmentNode&>(record);
}

model::SegmentList& Job::EditRecords() {
    // Every row's version moves on, because the caller may change any record through the returned
    // list.
    for (int row = 0; row < size(); ++row) {
        grid_.TouchRow(row);
    }
    MarkAllChanged();
    return records_;
}

void Job::MarkChanged(int row) {
    changed_from_ = std::min(changed_from_, row);
    changed_to_ = std::max(changed_to_, row);
}

void Job::MarkAllChanged() {
    changed_from_ = 0;
    changed_to_ = size() - 1;
}

void Job::ShowAttributes() {
    SegmentGrid::Batch batch(grid_);
    Renumber();
    // Rows may have been erased since they were marked, so the range is cut at the last existing
    // row; if nothing remains, the range is just reset.
    const int last = std::min(changed_to_, size() - 1);
    if (changed_from_ > last) {
        changed_from_ = kNoneChanged;
        changed_to_ = -1;
        return;
    }
    // Fetches the first record once, then walks next links instead of indexing each row.
    const model::SegmentNode* record = records_.at(changed_from_);
    for (int row = changed_from_; row <= last && record != nullptr; ++row, record = record->next) {
        for (const int column : kAttributeColumns) {
            grid_.SetCellText(row, column, AttributeCell(*record, column));
        }
    }
    changed_from_ = kNoneChanged;
    changed_to_ = -1;
}

const model::SegmentNode* Job::InsertRow(int row, const model::JobSettings& s) {
    const model::SegmentNode* record =
        records_.insert_after(row > 0 ? records_.at(row - 1) : nullptr, s);
    row = grid_.InsertItem(row);
    // Rows from here down moved; the new one shows its record's cells.
    MarkChanged(row);
    // Marked rows below the insertion shifted down by one, so the end grows by one. For example,
    // with [3,5] pending, inserting at 2 gives from 2 and to max(6, 2) = 6.
    changed_to_ = std::max(changed_to_ + 1, row);
    renumber_from_ = std::min(renumber_from_, row);
    // A star at or below the new row now sits one row lower.
    if (star_row_ >= row) {
        ++star_row_;
    }
    return record;
}

const model::SegmentNode* Job::EraseRow(int row) {
    model::SegmentNode* record = records_.at(row);
    // Row indices and the star move only when the grid actually dropped the row; the record is
    // erased either way.
    if (grid_.DeleteItem(row)) {
        renumber_from_ = std::min(renumber_from_, row);
        if (star_row_ == row) {
            star_row_ = kNoStar;
        } else if (star_row_ > row) {
            --star_row_;
        }
    }
    return records_.erase(record);
}

void Job::Clear() {
    records_.clear();
    grid_.DeleteAllItems();
    renumber_from_ = 0;
    star_row_ = kNoStar;
    changed_from_ = kNoneChanged;
    changed_to_ = -1;
}

int Job::AppendRows(model::SegmentList&& read) {
    const int first = grid_.GetItemCount();
    renumber_from_ = std::min(renumber_from_, first);
    int row = first;
    for (model::SegmentNode* r = records_.splice_back(std::move(read)); r != nullptr; r = r->next) {
        grid_.InsertItem(row);
        MarkChanged(row++);
    }
    return first;
}

void Job::Restore(std::span<const StoredRow> rows) {
    const int count = static_cast<int>(rows.size());
    SegmentGrid::Batch batch(grid_);
    // Rows below this count are new or replaced, so renumbering need not start above it.
    const int kept = std::min(size(), count);
    while (size() > count) {
        // Erasing from the end keeps every earlier row's index stable.
        EraseRow(size() - 1);
    }
    while (size() < count) {
        const int row = size();
        records_.push_back_copy(*rows[static_cast<std::size_t>(row)].record);
        grid_.InsertItem(row);
        // A version no step holds: the row is restored below.
        grid_.TouchRow(row);
    }
    renumber_from_ = std::min(renumber_from_, kept);
    if (star_row_ >= count) {
        star_row_ = kNoStar;
    }
    model::SegmentNode* record = records_.head();
    for (int row = 0; row < count && record != nullptr; ++row, record = record->next) {
        const StoredRow& r = rows[static_cast<std::size_t>(row)];
        // An unchanged version means the row still holds exactly what the step stored; it is left
        // untouched.
        if (grid_.RowVersion(row) == r.version) {
            continue;
        }
        model::SegmentList::assign_fields(*record, *r.record);
        grid_.RestoreRow(row, r.checked, r.line1, r.line2, r.version);
        for (const int column : kAttributeColumns) {
            grid_.SetCellText(row, column, AttributeCell(*record, column));
        }
    }
}

std::vector<layout::RowSource> Job::Sources() const {
    std::vector<layout::RowSource> rows;
    rows.reserve(static_cast<std::size_t>(size()));
    const model::SegmentNode* record = records_.head();
    // Walks the list alongside the row index and stops at whichever ends first.
    for (int i = 0; i < size() && record != nullptr; ++i, record = record->next) {
        rows.push_back({grid_.GetItemText(i, COL_TEXT), grid_.GetItemText(i, COL_TEXT2),
                        grid_.GetCheck(i), record});
    }
    return rows;
}

namespace {
int TickedRecordBytes(bool ticked, const model::SegmentNode& record) {
    return model::stream_record_bytes(ticked, record.text_length);
}
}  // namespace

int Job::RowBytes(int row) const {
    const model::SegmentNode* record = records_.at(row);
    return record != nullptr && row >= 0 && row < size()
               ? TickedRecordBytes(grid_.GetCheck(row), *record)
               : 0;
}

void Job::ShowCurrentRow(int row) {
    static const std::string star = text::gbk("★");
    const int n = grid_.GetItemCount();
    // After the rows were replaced, the old star's row is unknown, so every row's cell is
    // rewritten.
    if (star_row_ == kStarUnknown) {
        for (int i = 0; i < n; ++i) {
            grid_.SetCellText(i, COL_CURRENT, i == row ? star : std::string_view());
        }
    } else {
        if (star_row_ >= 0 && star_row_ != row) {
            grid_.SetCellText(star_row_, COL_CURRENT, std::string_view());
        }
        grid_.SetCellText(row, COL_CURRENT, star);
    }
    // A negative row leaves no star, so the next call clears nothing.
    star_row_ = row >= 0 ? row : kNoStar;
    Renumber();
}

void Job::Renumber() {
    const int n = grid_.GetItemCount();
    // Writes numbers only from the first stale row. For example, from 3 with 5 rows, rows 3 and 4
    // get "4" and "5", and renumber_from_ becomes 5.
    for (int i = renumber_from_; i < n; ++i) {
        grid_.SetCellText(i, COL_NUMBER, std::to_string(i + 1));
    }
    renumber_from_ = n;
}

}  // namespace qvprt::editor
