#pragma once
// The printer's job byte stream: a nine-byte header, 55 + n bytes per printable segment, a closing
// 'E'; sent in transfers of at most 4096 bytes (4097 with the 'E') and then one empty transfer.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "layout/compile.h"
#include "model/job_settings.h"
#include "model/segment_list.h"
#include "model/stream_layout.h"
#include "printing/job_parts.h"

namespace qvprt::printing {

using model::kMaxJobBytes;
inline constexpr int kMaxTransferBytes = 4096;

// How a job's sending ended, and how many records it walked when it was sent.
struct SendResult {
    enum class Status {
        Sent,
        Nothing,   // no printable record: nothing written
        TooLarge,  // past kMaxJobBytes: nothing written
        Failed,    // the driver refused a transfer
    };
    Status status = Status::Nothing;
    int records = 0;  // 0 unless sent
    bool operator==(const SendResult&) const = default;
};

// Sends n bytes (n may be 0) as one USB transfer; answers whether the driver took them.
using TransferWriter = std::function<bool(const std::uint8_t* bytes, std::size_t n)>;

using model::is_printable;

using model::job_too_large_to_send;

using model::encoded_record_size;

// Encodes one record's 55 + text_length bytes into `out`, with the printer's own count of wide
// characters; answers the count written.
std::size_t encode_segment_record(const model::SegmentNode& n, std::uint8_t* out);
void encode_stream_header(const model::StreamHeader& h, std::uint8_t* out);
void encode_job_header(const model::JobSettings& s, std::uint8_t* out);
// Writes a stream's length into the header that starts at `header`.
void set_stream_length(std::uint8_t* header, std::size_t length);

// Encodes the job's printable records from position `start` on and writes them. Once sent, the
// result counts the records in the job. A transfer the driver refused stops the job there, and
// nothing, not even the empty transfer, follows it.
SendResult send_job(const layout::CompiledJob& job, int start,
                    const TransferWriter& write_transfer);
// One stream of a print in parts: the part's printable records under a header asking for the
// stream's copies. Once sent, the result holds the position after the part.
SendResult send_part(const layout::CompiledJob& job, const PrintStream& stream,
                     const TransferWriter& write_transfer);

}  // namespace qvprt::printing
