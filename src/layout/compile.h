#pragma once
// What goes out is compiled from the job's rows: the print, the U-disk file, the project file, the
// preview and the summary all read one CompiledJob and never the live job. Compiling changes
// nothing it is given, so outputs need no copy of the job to protect it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/job_settings.h"
#include "model/segment_list.h"
#include "model/stream_layout.h"

namespace qvprt::layout {

// The edit form keeps the editing aids' two-byte marks, so the rows can be rebuilt from it (the
// project file); the printer form carries the printer's one-byte codes (the print, the U-disk
// file).
enum class Form { Edit, Printer };

// One row of the job as the user set it: the two lines as typed, the tick, and the record that
// holds the row's attributes (its text and counters are rebuilt from the lines).
struct RowSource {
    std::string_view line1;
    std::string_view line2;
    bool ticked = false;
    const model::SegmentNode* fields = nullptr;
};

// What a job will take before it is printed: its printable segments, the copies the printer makes
// of them and the material it feeds for them.
struct JobSummary {
    std::int64_t segments = 0;   // printable records
    std::int64_t printed = 0;    // copies of them, times the job's copies
    std::int64_t feed_dots = 0;  // material fed for all of them
    bool operator==(const JobSummary&) const = default;
};

struct CompiledJob {
    Form form = Form::Edit;
    model::JobSettings settings;
    // One record per row, in row order, links cleared: text and counters in `form`, enabled from
    // the tick, is_current on the current row, measured in printer dots (content_dots,
    // length_dots, feed_dots).
    std::vector<model::SegmentNode> records;
    int overlong_count = 0;  // rows whose text reached the limit
    int cut_count = 0;       // rows whose text lost bytes to it
    JobSummary summary;
    // The whole job as one stream: header, printable records, closing byte.
    int stream_bytes = static_cast<int>(model::kStreamMinBytes);

    std::span<const model::SegmentNode> rows() const { return records; }
};

// Every row's text built in `form`, measured with `settings`. `current_row` gets is_current.
CompiledJob compile(std::span<const RowSource> rows, const model::JobSettings& settings, Form form,
                    int current_row = -1);

// Records that already hold what goes out (read from a file, or made by hand), taken as they
// stand: nothing is built or measured, and enabled is theirs. The summary and the stream size
// are counted.
CompiledJob stored_job(const model::JobSettings& settings, std::vector<model::SegmentNode> records,
                       Form form = Form::Edit);
// The records of a list from `head` on, copied.
CompiledJob stored_job(const model::JobSettings& settings, const model::SegmentNode* head,
                       Form form = Form::Edit);

// The printable records' totals, the way the summary line and the stream size count them.
JobSummary summarize(std::span<const model::SegmentNode> records,
                     const model::JobSettings& settings);

}  // namespace qvprt::layout
