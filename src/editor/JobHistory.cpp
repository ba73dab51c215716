#include "editor/JobHistory.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace qvprt::editor {

namespace {

// The record fields the user sets, as one list; the rest measures the row's lines and follows
// from them. The font size is compared apart: an automatic size is refitted by every commit, even
// of an unchanged text.
using model::SegmentNode;
constexpr auto kUserFields = std::make_tuple(
    &SegmentNode::auto_length, &SegmentNode::auto_font, &SegmentNode::char_scale,
    &SegmentNode::decoration, &SegmentNode::direction, &SegmentNode::material,
    &SegmentNode::material_param, &SegmentNode::length_text, &SegmentNode::repeat_text,
    &SegmentNode::repeat, &SegmentNode::has_serial, &SegmentNode::serial_start,
    &SegmentNode::serial_end, &SegmentNode::serial_natural, &SegmentNode::serial_padded,
    &SegmentNode::serial_upper, &SegmentNode::serial_lower);
// A field added to the record must be placed: in kUserFields when the user sets it, or left to
// the measure. This fails until the size below is brought up to date.
static_assert(sizeof(SegmentNode) - 2 * sizeof(SegmentNode*) == 120,
              "a record field was added or removed: decide whether undo compares it");

bool SameUserFields(const SegmentNode& a, const SegmentNode& b) {
    const bool same =
        std::apply([&](auto... field) { return ((a.*field == b.*field) && ...); }, kUserFields);
    return same && (a.auto_font != 0 || a.font_size == b.font_size);
}

bool SameState(const EditorState& a, const EditorState& b) {
    return a.settings == b.settings;
}

}  // namespace

JobSnapshot JobHistory::Take(const Job& job, EditorState state) {
    JobSnapshot s;
    const SegmentGrid& grid = job.grid();
    const std::size_t count =
        std::min(grid.rows().size(), static_cast<std::size_t>(job.records().size()));
    s.row_count = count;
    s.chunks.reserve((count + kChunkRows - 1) / kChunkRows);
    // The record of the next run to copy, found only when a run is copied: a step that shares
    // every run but the last reads no record before it.
    const SegmentNode* n = nullptr;
    std::size_t n_row = 0;
    for (std::size_t first = 0, c = 0; first < count; first += kChunkRows, ++c) {
        const std::size_t size = std::min(kChunkRows, count - first);
        const std::uint64_t* versions = grid.RowVersions().data() + first;
        // Rows usually change one or two at a time: the run at the same place last time is the
        // one to share when none of its rows moved on.
        const RowChunk* old = c < last_chunks_.size() ? last_chunks_[c].get() : nullptr;
        if (old != nullptr && old->size() == size &&
            std::equal(versions, versions + size, old->versions.begin())) {
            s.chunks.push_back(last_chunks_[c]);
            continue;
        }
        if (n == nullptr) {
            n = job.records().at(static_cast<int>(first));
        } else {
            for (; n_row < first; ++n_row) {
                n = n->next;
            }
        }
        n_row = first + size;
        auto chunk = std::make_shared<RowChunk>();
        chunk->versions.assign(versions, versions + size);
        chunk->records.reserve(size);
        chunk->rows.reserve(size);
        for (std::size_t k = 0; k < size; ++k, n = n->next) {
            const int row = static_cast<int>(first + k);
            chunk->records.push_back(model::SegmentList::unlinked_copy(*n));
            chunk->rows.push_back({grid.GetCheck(row), grid.GetItemText(row, COL_TEXT),
                                   grid.GetItemText(row, COL_TEXT2)});
        }
        s.chunks.push_back(std::move(chunk));
    }
    s.header_states = grid.header_states();
    s.grid_row = grid.GetCurrentRowOfGrid();
    s.grid_column = grid.GetCurrentColumn();
    s.state = std::move(state);
    last_chunks_ = s.chunks;
    return s;
}

bool JobHistory::SameAsNow(const JobSnapshot& s, const Job& job, const EditorState& now) const {
    const SegmentGrid& grid = job.grid();
    if (!SameState(s.state, now) || s.header_states != grid.header_states() ||
        s.row_count != static_cast<std::size_t>(job.records().size()) ||
        s.row_count != grid.rows().size()) {
        return false;
    }
    // A row whose version is the same is the same row; the star and the row numbers follow the
    // current row and the row count, so a click that only moves the current row is nothing to
    // undo.
    const SegmentNode* n = job.records().head();
    for (std::size_t i = 0; i < s.row_count; ++i, n = n->next) {
        const int row = static_cast<int>(i);
        if (s.version(i) == grid.RowVersion(row)) {
            continue;
        }
        const UserRow& u = s.row(i);
        if (!SameUserFields(s.record(i), *n) || u.checked != grid.GetCheck(row) ||
            u.line1 != grid.GetItemText(row, COL_TEXT) ||
            u.line2 != grid.GetItemText(row, COL_TEXT2)) {
            return false;
        }
    }
    return true;
}

EditorState JobHistory::Restore(JobSnapshot s, Job& job) {
    std::vector<Job::StoredRow> rows;
    rows.reserve(s.row_count);
    for (const std::shared_ptr<const RowChunk>& chunk : s.chunks) {
        for (std::size_t k = 0; k < chunk->size(); ++k) {
            const UserRow& u = chunk->rows[k];
            rows.push_back({chunk->versions[k], u.checked, u.line1, u.line2, &chunk->records[k]});
        }
    }
    job.Restore(rows);
    job.grid().RestoreState(s.header_states, s.grid_row, s.grid_column);
    last_chunks_ = std::move(s.chunks);
    return std::move(s.state);
}

void JobHistory::Record(JobSnapshot before, std::string name) {
    undo_.push_back({std::move(before), std::move(name)});
    if (undo_.size() > kMaxSteps) {
        undo_.pop_front();
    }
    redo_.clear();
}

void JobHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

std::string JobHistory::UndoName() const {
    return undo_.empty() ? std::string() : undo_.back().name;
}

std::string JobHistory::RedoName() const {
    return redo_.empty() ? std::string() : redo_.back().name;
}

JobSnapshot JobHistory::Move(std::deque<Step>& from, std::deque<Step>& to, JobSnapshot now) {
    Step step = std::move(from.back());
    from.pop_back();
    to.push_back({std::move(now), step.name});
    return std::move(step.job);
}

JobSnapshot JobHistory::Undo(JobSnapshot now) {
    return Move(undo_, redo_, std::move(now));
}

JobSnapshot JobHistory::Redo(JobSnapshot now) {
    return Move(redo_, undo_, std::move(now));
}

std::size_t JobHistory::Bytes() const {
    // Each shared row once, however many steps hold it.
    std::unordered_set<const RowChunk*> counted;
    std::size_t bytes = 0;
    auto add = [&](const Step& step) {
        const JobSnapshot& s = step.job;
        bytes += sizeof(Step) + step.name.capacity() + s.chunks.capacity() * sizeof(s.chunks[0]);
        for (const std::shared_ptr<const RowChunk>& chunk : s.chunks) {
            if (!counted.insert(chunk.get()).second) {
                continue;
            }
            // The shared block holds the run beside its counts.
            bytes += sizeof(RowChunk) + 2 * sizeof(long) +
                     chunk->versions.capacity() * sizeof(std::uint64_t) +
                     chunk->records.capacity() * sizeof(model::SegmentNode) +
                     chunk->rows.capacity() * sizeof(UserRow);
            for (const UserRow& r : chunk->rows) {
                for (const std::string* c : {&r.line1, &r.line2}) {
                    // Short cells live inside the string itself.
                    if (c->capacity() > std::string().capacity()) {
                        bytes += c->capacity() + 1;
                    }
                }
            }
        }
    };
    for (const Step& s : undo_) {
        add(s);
    }
    for (const Step& s : redo_) {
        add(s);
    }
    return bytes;
}

}  // namespace qvprt::editor
