#include "editor/JobHistory.h"

#include <unordered_set>
#include <utility>

namespace qvprt::editor {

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
                     chunk->rows.capacity() * sizeof(SegmentGrid::Row);
            for (const SegmentGrid::Row& r : chunk->rows) {
                for (const std::string& c : r.cells) {
                    // Short cells live inside the string itself.
                    if (c.capacity() > std::string().capacity()) {
                        bytes += c.capacity() + 1;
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
