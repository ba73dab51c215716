/*
 * Turns a job's rows into a CompiledJob. compile copies each row's attribute record without links,
 * sets enabled and is_current, rebuilds the text with compile_segment_text and then measures it.
 * stored_job takes records that are already built, clears their links and measures nothing. Both
 * finish with count_totals, which fills the summary through summarize and adds up the stream size.
 */
#include "layout/compile.h"

#include <string>
#include <utility>

#include "layout/measure.h"
#include "layout/segment_text.h"

namespace qvprt::layout {

JobSummary summarize(std::span<const model::SegmentNode> records,
                     const model::JobSettings& settings) {
    JobSummary s;
    // A copies value of 0 or below counts as 0, so neither printed nor feed_dots can go negative.
    const std::int64_t copies = settings.copies > 0 ? settings.copies : 0;
    for (const model::SegmentNode& n : records) {
        if (!model::is_printable(n)) {
            continue;
        }
        // total_count holds this product in 16 bits, which a repeat of 100 over a range of 1000
        // values overflows; the printer makes every one of them.
        const std::int64_t count =
            static_cast<std::int64_t>(n.repeat) * (n.has_serial == 1 ? n.serial_count : 1);
        ++s.segments;
        // For example, repeat 3 over 10 serial values with 2 copies adds 60 to printed, and 60 ×
        // feed_dots to feed_dots, all in 64 bits.
        s.printed += count * copies;
        s.feed_dots += count * copies * n.feed_dots;
    }
    return s;
}

namespace {

void count_totals(CompiledJob& job) {
    job.summary = summarize(job.records, job.settings);
    // The stream starts at its fixed minimum. Then encoded_record_size is added for every record
    // in the vector, not only the printable ones.
    int bytes = static_cast<int>(model::kStreamMinBytes);
    for (const model::SegmentNode& n : job.records) {
        bytes += model::encoded_record_size(n);
    }
    job.stream_bytes = bytes;
}

}  // namespace

CompiledJob compile(std::span<const RowSource> rows, const model::JobSettings& settings, Form form,
                    int current_row) {
    CompiledJob job;
    job.form = form;
    job.settings = settings;
    job.records.reserve(rows.size());
    int index = 0;
    std::string scratch;
    for (const RowSource& row : rows) {
        // A row without a fields record starts from a default SegmentNode. The copy is unlinked,
        // so compiled records never point into the live list.
        model::SegmentNode& record = job.records.emplace_back(
            row.fields != nullptr ? model::SegmentList::unlinked_copy(*row.fields)
                                  : model::SegmentNode{});
        record.enabled = row.ticked ? 1 : 0;
        record.is_current = index == current_row ? 1 : 0;
        bool cut = false;
        // scratch is reused as a buffer across rows. A true return counts the row as overlong, and
        // cut reports that bytes were lost to the limit.
        if (compile_segment_text(record, row.line1, row.line2, form == Form::Edit, &cut, scratch)) {
            ++job.overlong_count;
        }
        if (cut) {
            ++job.cut_count;
        }
        // Measurement must follow the text build, because it reads the text and counters just
        // written.
        MeasureSegment(record, settings);
        ++index;
    }
    count_totals(job);
    return job;
}

CompiledJob stored_job(const model::JobSettings& settings, std::vector<model::SegmentNode> records,
                       Form form) {
    CompiledJob job;
    job.form = form;
    job.settings = settings;
    job.records = std::move(records);
    for (model::SegmentNode& n : job.records) {
        // Records passed in may still carry list links; clearing them keeps the vector independent
        // of any list.
        n.prev = n.next = nullptr;
    }
    count_totals(job);
    return job;
}

CompiledJob stored_job(const model::JobSettings& settings, const model::SegmentNode* head,
                       Form form) {
    std::vector<model::SegmentNode> records;
    // The chain is followed until next is null, so a null head gives a job with no records.
    for (const model::SegmentNode* n = head; n != nullptr; n = n->next) {
        records.push_back(model::SegmentList::unlinked_copy(*n));
    }
    return stored_job(settings, std::move(records), form);
}

}  // namespace qvprt::layout
