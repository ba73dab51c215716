/*
 * Drives the printer's USB link through the chip driver for device 0, always addressing that one
 * index. open() must succeed before the status, command and transfer calls; until then they answer
 * Gone or false without touching the driver. open drains replies left over from earlier commands,
 * so the next status query reads its own answer. send_command and the status query talk to the
 * printer directly. send_job and send_part hand the stream layout to the shared encoder in
 * job_stream and give it write_transfer as its writer. probe_printer opens the device without
 * marking the link open.
 */
#include "printing/SerialPort.h"

#include <array>
#include <limits>

#include "printing/job_stream.h"

namespace qvprt::printing {

namespace {
constexpr std::uint32_t kDevice = 0;
}

CSerialPort::~CSerialPort() {
    // Only a link that open() set up and that is still open gets closed.
    if (open_marker_ != -1 && is_open_) {
        close();
    }
}

bool CSerialPort::open() {
    // On failure the link's state is left exactly as it was.
    if (driver_.CH375OpenDevice(kDevice) == kInvalidHandle) {
        return false;
    }
    open_marker_ = 0;
    // Stale replies would otherwise be taken for the answer to the next command.
    const std::int32_t waiting = driver_.CH375QueryBufUpload(kDevice);
    // Reads one byte per count the driver reports as waiting; a count of zero or below reads
    // nothing.
    for (std::int32_t i = 0; i < waiting; ++i) {
        std::uint8_t discard = 0;
        std::uint32_t length = 1;
        driver_.CH375ReadData(kDevice, &discard, &length);
    }
    is_open_ = true;
    return true;
}

void CSerialPort::close() {
    if (is_open_) {
        is_open_ = false;
        driver_.CH375CloseDevice(kDevice);
    }
}

bool CSerialPort::query_ready() {
    return query_state() == PrinterState::Ready;
}

PrinterState CSerialPort::query_state() {
    if (!is_open_) {
        return PrinterState::Gone;
    }
    std::array<std::uint8_t, 10> buffer{};
    // The status query is the two bytes 01 'A'; the rest of the buffer stays zero for the reply.
    buffer[0] = 0x01;
    buffer[1] = 'A';
    std::uint32_t length = 2;
    const int sent = driver_.CH375WriteData(kDevice, buffer.data(), &length);
    std::uint32_t empty = 0;
    // A zero-length write always follows the query, and its result is not checked.
    driver_.CH375WriteData(kDevice, buffer.data(), &empty);
    // Only a write the driver answers with 1 counts as sent.
    if (sent != 1) {
        return PrinterState::Gone;
    }
    // A short or missing reply leaves the buffer as it was, which reads as not ready.
    length = kStatusReplyBytes;
    driver_.CH375ReadData(kDevice, buffer.data(), &length);
    // Only a first reply byte of 'N' means ready; any other byte, including an untouched zero,
    // means busy.
    return buffer[0] == 'N' ? PrinterState::Ready : PrinterState::Busy;
}

bool CSerialPort::send_command(bool h) {
    if (!is_open_) {
        return false;
    }
    const std::array<std::uint8_t, 2> command =
        h ? std::array<std::uint8_t, 2>{0x02, 'H'} : std::array<std::uint8_t, 2>{0x01, 'D'};
    std::uint32_t length = 2;
    if (driver_.CH375WriteData(kDevice, command.data(), &length) != 1) {
        return false;
    }
    // The wait follows only a write that succeeded; a failed write returns at once.
    clock_.Sleep(kCommandWaitMs);
    return true;
}

bool CSerialPort::write_transfer(const std::uint8_t* bytes, std::size_t length) {
    // The driver takes a 32-bit length, so a longer buffer is refused before anything is written.
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    // The driver wants a valid buffer even for an empty transfer.
    static const std::uint8_t kNothing = 0;
    std::uint32_t n = static_cast<std::uint32_t>(length);
    return driver_.CH375WriteData(kDevice, bytes != nullptr ? bytes : &kNothing, &n) == 1;
}

ProbeResult CSerialPort::probe_printer() {
    ProbeResult result;
    if (driver_.CH375OpenDevice(kDevice) == kInvalidHandle) {
        // The driver's reason is kept, and kNoPrinter stands in when it gives none, so a failed
        // probe always carries a reason.
        result.failure = driver_.last_open_failure();
        if (result.failure == OpenFailure::kNone) {
            result.failure = OpenFailure::kNoPrinter;
        }
        return result;
    }
    // Neither is_open_ nor open_marker_ changes here, even though the device stays open.
    result.found = true;
    result.usb_id = driver_.CH375GetUsbID(kDevice);
    return result;
}

SendResult CSerialPort::send_job(const layout::CompiledJob& job, int start) {
    // The encoder lays out the stream; each of its writes becomes one transfer here.
    return printing::send_job(job, start, [this](const std::uint8_t* bytes, std::size_t n) {
        return write_transfer(bytes, n);
    });
}

SendResult CSerialPort::send_part(const layout::CompiledJob& job, const PrintStream& stream) {
    return printing::send_part(job, stream, [this](const std::uint8_t* bytes, std::size_t n) {
        return write_transfer(bytes, n);
    });
}

}  // namespace qvprt::printing
