/*
 * Imitates a printer behind the CH375 driver interface. Every driver call is logged. A write
 * passes the open and refusal checks into take, which files two-byte commands outside a job
 * separately, gathers other bytes into a pending job and closes that job on an empty transfer.
 * Status queries queue reply packets in upload_, which CH375ReadData hands out one per call. An
 * optional clock marks the printer busy while it would feed a finished job. stream_feed_dots
 * parses a stored job, and write_sim_capture saves jobs and transfers to files.
 */
#include "printing/sim_printer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "model/stream_layout.h"
#include "text/byte_cursor.h"

namespace qvprt::printing {

namespace {

constexpr std::uint32_t kSimUsbId = 0x5537u << 16 | 0x4348u;

// Exactly two bytes: 01 'A', 01 'D' or 02 'H'; any other length is data.
bool is_command(const SimPrinter::Bytes& t) {
    return t.size() == 2 &&
           ((t[0] == 0x01 && (t[1] == 'A' || t[1] == 'D')) || (t[0] == 0x02 && t[1] == 'H'));
}

// The names write_sim_capture gives: job-*.bin and transfer-*.bin.
bool is_capture_name(std::string_view name) {
    constexpr std::string_view kSuffix = ".bin";
    for (std::string_view prefix : {std::string_view("job-"), std::string_view("transfer-")}) {
        if (name.size() >= prefix.size() + kSuffix.size() && name.starts_with(prefix) &&
            name.ends_with(kSuffix)) {
            return true;
        }
    }
    return false;
}

// The stream's state is read after close, so a failed open, write or close all answer false.
bool write_file(const std::string& path, const SimPrinter::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

std::intptr_t SimPrinter::CH375OpenDevice(std::uint32_t index) {
    calls_.emplace_back("open");
    if (index != 0 || !behaviour.present) {
        last_failure_ = OpenFailure::kNoPrinter;
        return kInvalidHandle;
    }
    if (behaviour.open_failure != OpenFailure::kNone) {
        last_failure_ = behaviour.open_failure;
        return kInvalidHandle;
    }
    last_failure_ = OpenFailure::kNone;
    open_ = true;
    // Counting behaviour.waiting_at_open down to zero makes the stale nine-byte packets appear at
    // this open only, not at later ones.
    for (; behaviour.waiting_at_open > 0; --behaviour.waiting_at_open) {
        upload_.push_back(Bytes(9, 0xEE));
    }
    return 1;
}

void SimPrinter::CH375CloseDevice(std::uint32_t) {
    calls_.emplace_back("close");
    open_ = false;
}

int SimPrinter::CH375ResetDevice(std::uint32_t) {
    calls_.emplace_back("reset");
    if (!open_) {
        return 0;
    }
    // A reset drops a job that was cut short and anything the printer still wanted to say.
    pending_.clear();
    upload_.clear();
    return 1;
}

int SimPrinter::CH375ReadData(std::uint32_t, void* buffer, std::uint32_t* length) {
    calls_.push_back("read " + std::to_string(*length));
    if (!open_ || upload_.empty()) {
        *length = 0;
        return 0;
    }
    // A read takes one whole packet; what does not fit the buffer is lost, as on the chip.
    const Bytes packet = upload_.front();
    upload_.erase(upload_.begin());
    const std::uint32_t n =
        std::min<std::uint32_t>(*length, static_cast<std::uint32_t>(packet.size()));
    if (n != 0) {
        std::memcpy(buffer, packet.data(), n);
    }
    *length = n;
    return 1;
}

int SimPrinter::CH375WriteData(std::uint32_t, const void* buffer, std::uint32_t* length) {
    calls_.push_back("write " + std::to_string(*length));
    // Every call counts toward refuse_write, even one made while closed or one that will be
    // refused.
    ++writes_;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    Bytes transfer(p, p + *length);
    // A job starts with the first non-empty, non-command transfer while nothing is pending;
    // fail_job is compared with the number this job would get, jobs_.size() + 1.
    const bool starts_job = pending_.empty() && !transfer.empty() && !is_command(transfer);
    const bool refused_job =
        starts_job && static_cast<int>(jobs_.size()) + 1 == behaviour.fail_job;
    // A refused transfer is recorded nowhere, and the caller sees zero bytes taken.
    if (!open_ || writes_ == behaviour.refuse_write || refused_job) {
        *length = 0;
        return 0;
    }
    take(std::move(transfer));
    return 1;
}

bool SimPrinter::busy() const {
    return clock != nullptr && clock->NowMs() < busy_until_;
}

void SimPrinter::take(Bytes transfer) {
    transfers_.push_back(transfer);
    // An empty transfer with no job pending is recorded in transfers_ and otherwise ignored.
    if (transfer.empty()) {
        if (!pending_.empty()) {
            jobs_.push_back(std::move(pending_));
            pending_.clear();
            if (clock != nullptr && behaviour.feed_dots_per_second > 0) {
                // Busy time is the job's feed at the configured rate: 720 dots at 360 dots a
                // second keeps the printer busy for 2000 ms.
                busy_until_ = clock->NowMs() +
                              stream_feed_dots(jobs_.back()) * 1000 / behaviour.feed_dots_per_second;
            }
            if (on_job) {
                on_job(jobs_.back());
            }
            // Unplugging also closes the device, so later writes fail until it is present and
            // opened again.
            if (static_cast<int>(jobs_.size()) == behaviour.vanish_after) {
                behaviour.present = false;
                open_ = false;
            }
        }
        return;
    }
    // Command-shaped transfers count as commands only between jobs; inside a job they are appended
    // as job bytes.
    if (pending_.empty() && is_command(transfer)) {
        commands_.push_back(transfer);
        if (transfer[1] == 'A' && !behaviour.status_reply.empty()) {
            if (busy()) {
                // A busy printer answers with the configured reply with its first byte replaced by
                // 'B'; the non-empty check above makes reply[0] valid.
                Bytes reply = behaviour.status_reply;
                reply[0] = 'B';
                upload_.push_back(std::move(reply));
            } else {
                upload_.push_back(behaviour.status_reply);
            }
        }
        return;
    }
    pending_.insert(pending_.end(), transfer.begin(), transfer.end());
}

std::int32_t SimPrinter::CH375QueryBufUpload(std::uint32_t) {
    calls_.emplace_back("query");
    return open_ ? static_cast<std::int32_t>(upload_.size()) : -1;
}

std::uint32_t SimPrinter::CH375GetUsbID(std::uint32_t) {
    calls_.emplace_back("usbid");
    return open_ ? kSimUsbId : 0;
}

std::int64_t stream_feed_dots(const SimPrinter::Bytes& job) {
    if (job.size() < model::kStreamHeaderBytes) {
        return 0;
    }
    model::StreamHeader header;
    text::ByteReader head(job.data(), job.size());
    model::stream_header_fields(head, header);
    // The fixed part of a record must be present before its text length can be read, and a record
    // whose text runs past the end stops the count, so only whole records are summed.
    std::int64_t dots = 0;
    for (std::size_t at = model::kStreamHeaderBytes;
         job.size() - at >= model::kStreamRecordBytes;) {
        const std::size_t n = job[at + model::kStreamTextLengthAt];
        if (job.size() - at < model::kStreamRecordBytes + n) {
            break;
        }
        model::SegmentNode record;
        text::ByteReader r(job.data() + at, model::kStreamRecordBytes + n);
        model::stream_record_fields(r, record);
        dots += static_cast<std::int64_t>(record.length_dots) * record.repeat;
        at += model::kStreamRecordBytes + n;
    }
    // A header with 0 copies counts as one copy. Example: records of 240 dots × 3 and 120 dots × 1
    // under 2 copies give (720 + 120) × 2 = 1680.
    return dots * (header.copies == 0 ? 1 : header.copies);
}

bool write_sim_capture(const SimPrinter& printer, const std::string& dir) {
    namespace fs = std::filesystem;
    // The folder shows what this printer received and nothing of an earlier run: the old
    // captures go first, and a capture that cannot be written whole goes again.
    std::error_code ec;
    std::vector<fs::path> earlier;
    // symlink_status looks at links themselves, so a capture-named link is removed as a link and
    // its target is left alone. Any error while listing answers false before anything is removed.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (!ec && (fs::is_regular_file(st) || fs::is_symlink(st)) &&
            is_capture_name(it->path().filename().string())) {
            earlier.push_back(it->path());
        }
    }
    if (ec) {
        return false;
    }
    for (const fs::path& p : earlier) {
        // remove answers false without an error when the file is already gone, and that is not
        // treated as a failure.
        if (!fs::remove(p, ec) && ec) {
            return false;
        }
    }
    std::vector<std::string> written;
    auto write = [&](const char* pattern, std::size_t number, const SimPrinter::Bytes& bytes) {
        char name[48];
        std::snprintf(name, sizeof name, pattern, number);
        written.push_back(dir + name);
        return write_file(written.back(), bytes);
    };
    bool ok = true;
    for (std::size_t i = 0; ok && i < printer.jobs().size(); ++i) {
        ok = write("/job-%zu.bin", i + 1, printer.jobs()[i]);
    }
    for (std::size_t i = 0; ok && i < printer.transfers().size(); ++i) {
        ok = write("/transfer-%03zu.bin", i + 1, printer.transfers()[i]);
    }
    if (!ok) {
        // The earlier captures are already gone, so removing the files this run wrote leaves the
        // folder with none; only regular files are removed.
        for (const std::string& p : written) {
            const fs::file_status st = fs::symlink_status(p, ec);
            if (!ec && fs::is_regular_file(st)) {
                fs::remove(p, ec);
            }
        }
    }
    return ok;
}

}  // namespace qvprt::printing
