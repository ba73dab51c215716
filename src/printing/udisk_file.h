#pragma once
// The U-disk print file the printer reads from a USB stick by itself: the job stream cut into
// blocks of at most 61440 bytes before the 'E', each a complete stream with its own header and
// length. Unlike a USB job, a file may hold any number of blocks.

#include <cstdint>
#include <vector>

#include "layout/compile.h"
#include "printing/job_parts.h"

namespace qvprt::printing {

inline constexpr std::size_t kMaxUdiskBlockBytes = kUdiskPartRoom;  // before the closing 'E'


// The density byte of a block: the printer takes 10..15 as 0x11..0x16.
std::uint8_t udisk_density_byte(std::uint8_t density);

// Appends one block whose records begin at position `start` of the job to `archive`. Answers the
// position at which the next block must begin, or 0 when no record qualified (nothing appended).
// Each record goes into the file with spare15 and spare16 cleared and file_text_length set to its
// text's length, as the file carries them; the job itself is not changed.
int write_udisk_block(std::vector<std::uint8_t>& archive, const layout::CompiledJob& job,
                      int start);

// The whole file: the blocks back to back; empty when the job has no printable record.
std::vector<std::uint8_t> encode_udisk_file(const layout::CompiledJob& job);

}  // namespace qvprt::printing
