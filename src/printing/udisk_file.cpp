/*
 * Builds the U-disk file as a run of complete streams. encode_udisk_file calls write_udisk_block
 * repeatedly. Each call lets next_part pick the records that fit one block, then writes a header
 * with the remapped density byte, the printable records and 'E', and finally fills in that block's
 * own length.
 */
#include "printing/udisk_file.h"

#include <array>

#include "printing/job_parts.h"
#include "printing/job_stream.h"

namespace qvprt::printing {

using model::SegmentNode;

std::uint8_t udisk_density_byte(std::uint8_t density) {
    // Below 10 the density passes as is; 12 becomes 19, 0x13.
    return density >= 10 ? static_cast<std::uint8_t>(density + 7) : density;
}

int write_udisk_block(std::vector<std::uint8_t>& archive, const layout::CompiledJob& job,
                      int start) {
    const JobPart part = next_part(job, start, kMaxUdiskBlockBytes);
    if (part.records == 0) {
        return 0;
    }
    // The archive may already hold earlier blocks, so the length is counted from this block's own
    // start.
    const std::size_t block_start = archive.size();
    model::StreamHeader header = model::stream_header(job.settings);
    header.density = udisk_density_byte(job.settings.density);
    archive.resize(block_start + model::kStreamHeaderBytes);
    encode_stream_header(header, archive.data() + block_start);

    std::array<std::uint8_t, model::kStreamRecordMaxBytes> record;
    for (int i = part.start; i < part.end; ++i) {
        const SegmentNode& n = job.records[static_cast<std::size_t>(i)];
        if (!is_printable(n)) {
            continue;
        }
        SegmentNode in_file = n;
        in_file.spare15 = 0;
        in_file.spare16 = 0;
        in_file.file_text_length = n.text_length;
        const std::size_t rlen = encode_segment_record(in_file, record.data());
        archive.insert(archive.end(), record.begin(), record.begin() + static_cast<long>(rlen));
    }
    archive.push_back(model::kStreamEnd);
    // Set last, once the 'E' is in, so the length covers the whole block.
    set_stream_length(archive.data() + block_start, archive.size() - block_start);
    return part.end;
}

std::vector<std::uint8_t> encode_udisk_file(const layout::CompiledJob& job) {
    std::vector<std::uint8_t> file;
    const int rows = static_cast<int>(job.records.size());
    int next = write_udisk_block(file, job, 0);
    // A block always takes at least the record that ended the one before, so this ends; the test
    // of 0 only guards against looping back to the first block.
    while (next != 0 && next < rows) {
        next = write_udisk_block(file, job, next);
    }
    return file;
}

}  // namespace qvprt::printing
