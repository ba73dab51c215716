/*
 * Turns a compiled job into the printer's byte stream and hands it to a TransferWriter. send_job
 * and send_part check the stream's total size against the job limit first. send_stream then fills
 * one block buffer with the header and each printable record's encoding, and flushes it whenever
 * the next record would pass 4096 bytes. Only the first block carries the header's length field:
 * the precomputed total when the stream spans transfers, or the block's own length when it fits in
 * one.
 */
#include "printing/job_stream.h"

#include <array>
#include <cstring>

#include "text/bytes.h"

namespace qvprt::printing {

using model::SegmentNode;

void encode_stream_header(const model::StreamHeader& h, std::uint8_t* out) {
    text::ByteWriter w(out);
    model::stream_header_fields(w, h);
}

void encode_job_header(const model::JobSettings& s, std::uint8_t* out) {
    encode_stream_header(model::stream_header(s), out);
}

// Stores the length big-endian in 16 bits at kStreamLengthAt of an already encoded header.
void set_stream_length(std::uint8_t* header, std::size_t length) {
    text::put_be16(header + model::kStreamLengthAt, static_cast<std::uint16_t>(length));
}

std::size_t encode_segment_record(const SegmentNode& n, std::uint8_t* out) {
    text::ByteWriter w(out);
    model::stream_record_fields(w, n);
    // The wide-character byte is overwritten after the fields are written, so the count from
    // printer_wide_chars wins over whatever stream_record_fields put there.
    out[model::kStreamWideCharsAt] = model::printer_wide_chars(n);
    return w.written();
}

namespace {

// Writes the printable records of [start, end) as one stream of `total` bytes whose header asks for
// `copies`, in transfers of at most 4096 bytes and then an empty one.
SendResult send_stream(const layout::CompiledJob& job, int start, int end, std::uint8_t copies,
                       std::size_t total, const TransferWriter& write_transfer) {
    // The block never holds more than 4096 bytes plus the 'E'.
    std::array<std::uint8_t, kMaxTransferBytes + 1> block;
    std::array<std::uint8_t, model::kStreamRecordMaxBytes> record;
    model::StreamHeader header = model::stream_header(job.settings);
    header.copies = copies;
    encode_stream_header(header, block.data());
    std::size_t length = model::kStreamHeaderBytes;
    int transfers = 0;
    for (int i = start; i < end; ++i) {
        const SegmentNode& n = job.records[static_cast<std::size_t>(i)];
        if (!is_printable(n)) {
            continue;
        }
        const std::size_t rlen = encode_segment_record(n, record.data());
        // Example with 57-byte records: 9 + 71 × 57 = 4056 bytes fit and the 72nd would make 4113.
        // So 4056 bytes go out and the block restarts empty, with no second header.
        if (length + rlen > kMaxTransferBytes) {
            // Only the first transfer carries the header, and it must announce the whole stream,
            // so it gets the total computed in advance.
            if (transfers == 0) {
                set_stream_length(block.data(), total);
            }
            if (!write_transfer(block.data(), length)) {
                return {SendResult::Status::Failed};
            }
            length = 0;
            ++transfers;
        }
        std::memcpy(block.data() + length, record.data(), rlen);
        length += rlen;
    }
    block[length++] = model::kStreamEnd;
    // A stream that fit in one transfer gets its exact length, 'E' included.
    if (transfers == 0) {
        set_stream_length(block.data(), length);
    }
    if (length <= model::kStreamMinBytes) {
        return {SendResult::Status::Nothing};
    }
    if (!write_transfer(block.data(), length) || !write_transfer(block.data(), 0)) {
        return {SendResult::Status::Failed};
    }
    return {SendResult::Status::Sent, end};
}

}  // namespace

SendResult send_job(const layout::CompiledJob& job, int start,
                    const TransferWriter& write_transfer) {
    start = start > 0 ? start : 0;
    const int end = static_cast<int>(job.records.size());
    // The total starts from kStreamMinBytes and adds each record's encoded size from start on;
    // this is the figure the first transfer's header announces.
    int total = static_cast<int>(model::kStreamMinBytes);
    for (int i = start; i < end; ++i) {
        total += encoded_record_size(job.records[static_cast<std::size_t>(i)]);
    }
    if (job_too_large_to_send(total)) {
        return {SendResult::Status::TooLarge};
    }
    return send_stream(job, start, end, static_cast<std::uint8_t>(job.settings.copies),
                       static_cast<std::size_t>(total), write_transfer);
}

SendResult send_part(const layout::CompiledJob& job, const PrintStream& stream,
                     const TransferWriter& write_transfer) {
    if (job_too_large_to_send(stream.part.bytes)) {
        return {SendResult::Status::TooLarge};
    }
    return send_stream(job, stream.part.start, stream.part.end, stream.copies,
                       static_cast<std::size_t>(stream.part.bytes), write_transfer);
}

}  // namespace qvprt::printing
