#pragma once
// A job cut into parts, each a whole stream on its own: the U-disk file's blocks and the parts of a
// long print are cut by the one rule here, so a print in parts sends the blocks the file holds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/compile.h"
#include "model/stream_layout.h"

namespace qvprt::printing {

// One part: the records [start, end) of the job; its printable ones go out as one stream.
struct JobPart {
    int start = 0;
    int end = 0;
    int first_row = -1;  // rows (0-based) of its first and last printable record
    int last_row = -1;
    int records = 0;  // printable records in it
    int bytes = 0;    // the whole stream: header, records, closing byte
    bool operator==(const JobPart&) const = default;
};

// What a part may hold before its closing byte. A U-disk block may hold 61440 bytes before its
// 'E'; a print's part must fit the printer's buffer whole, 'E' included, so one byte less.
inline constexpr std::size_t kUdiskPartRoom = 61440;
inline constexpr std::size_t kPrintPartRoom = static_cast<std::size_t>(model::kMaxJobBytes) - 1;

// The part whose records begin at position `start`: its printable records go in while the stream
// before its closing byte stays within `room`; `end` is the position of the first record left for
// the next part (or the job's size). No printable record from `start` on: records is 0.
JobPart next_part(const layout::CompiledJob& job, int start, std::size_t room);

// The whole job from `start` on, part after part; empty when nothing is printable.
std::vector<JobPart> cut_parts(const layout::CompiledJob& job, std::size_t room, int start = 0);

// One stream of a print: a part, for one of the job's copies. A job of one part goes out once with
// the job's copies in its header, as the printer makes them; a job of several parts goes out
// part after part once per copy, each stream asking for one copy, so the material comes out in the
// order of the whole job printed that many times.
struct PrintStream {
    JobPart part;
    int copy = 0;             // 0-based
    std::uint8_t copies = 1;  // the header's copies byte
    bool operator==(const PrintStream&) const = default;
};

std::vector<PrintStream> plan_print(const layout::CompiledJob& job);

// Which rows a print takes: the ticked ones (what 打印 has always printed), every row whatever its
// tick, or the ticked rows whose 段号 lies in [first, last].
struct PrintRange {
    enum class Kind { Ticked, All, Segments };
    Kind kind = Kind::Ticked;
    int first = 0;  // 段号, from 1
    int last = 0;
    bool operator==(const PrintRange&) const = default;
};

// The job with only the range's rows printable; the rows keep their places, so parts and 段号
// stay those of the whole job.
layout::CompiledJob select_range(layout::CompiledJob job, const PrintRange& range);

}  // namespace qvprt::printing
