// Delimited text with the options a user may set in the import dialog: the first byte of the input
// picks the delimiter and the encoding (auto included), the rest is the file. No crash, no hang;
// what it reads stays within the sheet's limits and says what it was read with.
#include <cstdint>
#include <cstdlib>

#include "files/sheet_reader.h"
#include "sheet_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qvprt::files;
    if (size == 0) {
        return 0;
    }
    ReadOptions options;
    options.delimiter = static_cast<Delimiter>(data[0] & 3);
    options.encoding = static_cast<TextEncoding>((data[0] >> 2) % 6);
    options.sheet = (data[0] & 0x80) != 0 ? 0 : -1;
    const sheet::Parsed p = sheet::parse_csv({data + 1, size - 1}, options, "fuzz.csv");
    // "UTF-16" asked of a text whose mark says big-endian is read big-endian.
    const bool big_endian_mark = options.encoding == TextEncoding::Utf16Le && size >= 3 &&
                                 data[1] == 0xFE && data[2] == 0xFF;
    const TextEncoding expected = big_endian_mark ? TextEncoding::Utf16Be : options.encoding;
    if (!fuzz::sound(p, true) || p.error != SheetError::None ||
        (options.delimiter != Delimiter::Auto && p.delimiter != options.delimiter) ||
        (options.encoding != TextEncoding::Auto && p.encoding != expected) ||
        p.encoding == TextEncoding::Auto) {
        std::abort();
    }
    return 0;
}
