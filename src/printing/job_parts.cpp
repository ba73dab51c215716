/*
 * Cuts a compiled job into parts that are whole streams. next_part fills one part greedily from a
 * start position, and cut_parts chains parts until no printable record is left. plan_print turns
 * the parts into streams per copy. select_range retick rows before planning and recounts the job's
 * summary and size.
 */
#include "printing/job_parts.h"

namespace qvprt::printing {

JobPart next_part(const layout::CompiledJob& job, int start, std::size_t room) {
    JobPart part;
    // A negative start is taken as 0.
    part.start = start < 0 ? 0 : start;
    // The count starts with the header; the closing byte is added only at the end.
    std::size_t length = model::kStreamHeaderBytes;
    const int size = static_cast<int>(job.records.size());
    int position = part.start;
    for (; position < size; ++position) {
        const model::SegmentNode& n = job.records[static_cast<std::size_t>(position)];
        const int rlen = model::encoded_record_size(n);
        // Unticked or empty rows add nothing, but they still fall inside the part's [start, end).
        if (rlen == 0 || !model::is_printable(n)) {
            continue;
        }
        // With room 61439, a length of 61400 and a 60-byte record, 61460 is past room, so the loop
        // stops at that record.
        if (length + static_cast<std::size_t>(rlen) > room) {
            break;  // this record begins the next part
        }
        length += static_cast<std::size_t>(rlen);
        if (part.records++ == 0) {
            part.first_row = position;
        }
        part.last_row = position;
    }
    // When the loop runs out, end is the job's size, so trailing unprintable rows belong to this
    // part.
    part.end = position;
    // The closing 'E' is the one byte added: a 9-byte header with one 65-byte record gives 75.
    part.bytes = static_cast<int>(length + 1);
    return part;
}

std::vector<JobPart> cut_parts(const layout::CompiledJob& job, std::size_t room, int start) {
    std::vector<JobPart> parts;
    const int size = static_cast<int>(job.records.size());
    while (start < size) {
        JobPart part = next_part(job, start, room);
        // An empty part is never kept, so the list is empty when nothing is printable.
        if (part.records == 0) {
            break;
        }
        // The next part starts where this one stopped, so each row falls in exactly one part.
        start = part.end;
        parts.push_back(part);
    }
    return parts;
}

std::vector<PrintStream> plan_print(const layout::CompiledJob& job) {
    const std::vector<JobPart> parts = cut_parts(job, kPrintPartRoom);
    std::vector<PrintStream> plan;
    // Multiple parts, or none (which gives an empty plan), take the loop below.
    if (parts.size() == 1) {
        plan.push_back({parts.front(), 0, static_cast<std::uint8_t>(job.settings.copies)});
        return plan;
    }
    const int copies = job.settings.copies < 1 ? 1 : job.settings.copies;
    // Two parts and three copies give six streams: part 0 then part 1 for copy 0, then the same
    // for copies 1 and 2.
    for (int copy = 0; copy < copies; ++copy) {
        for (const JobPart& part : parts) {
            plan.push_back({part, copy, 1});
        }
    }
    return plan;
}

layout::CompiledJob select_range(layout::CompiledJob job, const PrintRange& range) {
    if (range.kind == PrintRange::Kind::Ticked) {
        return job;  // moved, not copied
    }
    for (std::size_t i = 0; i < job.records.size(); ++i) {
        model::SegmentNode& n = job.records[i];
        const int number = static_cast<int>(i) + 1;
        // Segments unticks rows outside [first, last]; with 3 to 5, row number 4 keeps its own
        // tick.
        if (range.kind == PrintRange::Kind::All) {
            n.enabled = 1;
        } else if (number < range.first || number > range.last) {
            n.enabled = 0;
        }
    }
    // Ticks have changed, so the summary and the stream size are recounted: header, 'E' and each
    // ticked non-empty record.
    job.summary = layout::summarize(job.records, job.settings);
    job.stream_bytes = static_cast<int>(model::kStreamMinBytes);
    for (const model::SegmentNode& n : job.records) {
        job.stream_bytes += model::encoded_record_size(n);
    }
    return job;
}

}  // namespace qvprt::printing
