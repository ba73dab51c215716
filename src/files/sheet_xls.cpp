// .xls (BIFF8): the workbook globals (sheet list, active tab, date system, formats, shared
// strings), then the cell records of the substream of the sheet read.
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "files/sheet_ole.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::files::sheet {
namespace {

// Reads a BIFF8 workbook stream in two passes over one Records reader. read_globals walks the
// globals substream up to its EOF and collects into a Globals the sheet names with their substream
// offsets, the first WINDOW1 active tab, the 1904 date flag, number formats, the XF-to-format
// table and the shared strings. parse_biff then lets choose_sheet pick a sheet, seeks the same
// reader to that sheet's offset and runs read_cells. read_cells turns cell records into SheetCells
// through a SheetBuilder, looking up strings and formats in the Globals. Strings that outgrow one
// record go on in CONTINUE records, which Cursor reads as one byte sequence.
enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// Fields of a record body; the callers check the body's size first.
const unsigned char* at_byte(std::string_view b, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(b.data()) + at;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
    return text::get_le16(at_byte(b, at));
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return text::get_le32(at_byte(b, at));
}

// One record header as read by Records::next: its type, where its body starts (four bytes past the
// header), and the body length from the header, which is at most 65535.
struct Record {
    std::uint16_t type = 0;
    std::size_t pos = 0;  // of the body in the stream
    std::size_t size = 0;
};

// The records of a BIFF stream, each checked against the stream's end.
class Records {
  public:
    explicit Records(std::string_view s) : s_(s) {}

    // A position equal to the stream size is accepted, and next then simply reports the end. The
    // result is false only for a position past the end, and pos_ is changed even then.
    bool seek(std::size_t pos) {
        pos_ = pos;
        return pos <= s_.size();
    }
    // False at the end of the stream or when a record runs past it (`truncated` then).
    bool next(Record& r) {
        // Fewer than four bytes left cannot hold a header. It counts as truncation only when some
        // bytes remain, so a stream that ends exactly on a record boundary is a clean end: with
        // size 10, pos_ 8 sets truncated but pos_ 10 does not.
        if (pos_ + 4 > s_.size()) {
            truncated_ = pos_ < s_.size();
            return false;
        }
        r.type = u16(pos_);
        r.size = u16(pos_ + 2);
        r.pos = pos_ + 4;
        // The length comes from the header, so a body that claims more bytes than remain stops the
        // walk instead of reading past the stream, and pos_ stays on the bad header.
        if (r.pos + r.size > s_.size()) {
            truncated_ = true;
            return false;
        }
        // Only a complete record moves the position, to the first byte after its body.
        pos_ = r.pos + r.size;
        return true;
    }
    // The CONTINUE records that follow the last one, as body segments.
    void continues(std::vector<std::string_view>& segs) {
        // The first record of another type is read only to learn its type, so the position is
        // rolled back to just after the last CONTINUE and the main loop reads that record again.
        // truncated_ is cleared because a short tail met here is met, and flagged, again by the
        // caller's next.
        Record r;
        std::size_t save = pos_;
        while (next(r) && r.type == kContinue) {
            segs.push_back(s_.substr(r.pos, r.size));
            save = pos_;
        }
        pos_ = save;
        truncated_ = false;
    }
    std::string_view body(const Record& r) const { return s_.substr(r.pos, r.size); }
    bool truncated() const { return truncated_; }
    // The position after the last record consumed, which error messages give as the place of the
    // damage.
    std::size_t offset() const { return pos_; }

  private:
    std::uint16_t u16(std::size_t p) const { return text::get_le16(at_byte(s_, p)); }
    std::string_view s_;
    std::size_t pos_ = 0;
    bool truncated_ = false;
};

// Reads across a record and its CONTINUE records. Character data that crosses into the next
// segment starts there with a fresh flag byte that says whether its characters are 8 or 16 bits.
class Cursor {
  public:
    // Segments are read in order as one byte sequence, starting at the first byte of the first
    // segment.
    explicit Cursor(std::vector<std::string_view> segs) : segs_(std::move(segs)) {}
    explicit Cursor(std::string_view one) : segs_{one} {}

    bool byte(unsigned char& b) {
        // Empty or used-up segments are stepped over, so the byte comes from the next segment that
        // has one; the result is false once every segment is used.
        while (seg_ < segs_.size() && pos_ >= segs_[seg_].size()) {
            ++seg_;
            pos_ = 0;
        }
        if (seg_ >= segs_.size()) {
            return false;
        }
        b = static_cast<unsigned char>(segs_[seg_][pos_++]);
        return true;
    }
    template <typename T>
    bool le(T& v) {
        // Assembles sizeof(T) bytes little-endian, crossing segment borders byte by byte. On
        // failure v is left unchanged, though some bytes may already have been consumed.
        std::uint64_t x = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            unsigned char b = 0;
            if (!byte(b)) {
                return false;
            }
            x |= static_cast<std::uint64_t>(b) << (8 * i);
        }
        v = static_cast<T>(x);
        return true;
    }
    // n may be large (four bytes per rich-text run, or a 32-bit phonetic size). The result is
    // false when the segments run out first, and the cursor is then left past the last one.
    bool skip(std::uint64_t n) {
        while (n > 0) {
            if (seg_ >= segs_.size()) {
                return false;
            }
            const std::size_t avail = segs_[seg_].size() - pos_;
            if (avail == 0) {
                ++seg_;
                pos_ = 0;
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, avail));
            pos_ += k;
            n -= k;
        }
        return true;
    }
    bool chars(std::size_t count, bool wide, std::u16string& out) {
        out.clear();
        while (count > 0) {
            // A segment boundary is only noticed here while characters are still owed, so a string
            // that ends exactly at a segment's end does not use up the next segment's first byte
            // as a flag.
            if (seg_ < segs_.size() && pos_ >= segs_[seg_].size()) {
                ++seg_;
                pos_ = 0;
                unsigned char flags = 0;
                if (!byte(flags)) {
                    return false;
                }
                wide = (flags & 1) != 0;
            }
            if (seg_ >= segs_.size()) {
                return false;
            }
            const std::size_t width = wide ? 2 : 1;
            // Only whole characters are taken. In 16-bit mode a single leftover byte gives avail
            // 0, and the read fails instead of splitting a character across segments.
            const std::size_t avail = (segs_[seg_].size() - pos_) / width;
            if (avail == 0) {
                return false;
            }
            const std::size_t k = std::min(count, avail);
            const std::string_view s = segs_[seg_].substr(pos_, k * width);
            // 8-bit characters map straight to UTF-16 units 0 to 255, and 16-bit ones are read
            // little-endian.
            for (std::size_t i = 0; i < k; ++i) {
                out.push_back(
                    wide ? static_cast<char16_t>(static_cast<unsigned char>(s[2 * i]) |
                                                 (static_cast<unsigned char>(s[2 * i + 1]) << 8))
                         : static_cast<char16_t>(static_cast<unsigned char>(s[i])));
            }
            pos_ += k * width;
            count -= k;
        }
        return true;
    }
    // A BIFF8 unicode string: `count_bytes` (1 or 2) of character count, flags, optional rich-text
    // and phonetic sizes, the characters, then the runs and phonetic data, which are skipped.
    bool string(int count_bytes, std::string& out) {
        // The count is in characters, not bytes. With count_bytes 1, as for sheet names, it is at
        // most 255.
        std::uint16_t cch = 0;
        if (count_bytes == 1) {
            unsigned char c = 0;
            if (!byte(c)) {
                return false;
            }
            cch = c;
        } else if (!le(cch)) {
            return false;
        }
        unsigned char flags = 0;
        if (!byte(flags)) {
            return false;
        }
        std::uint16_t runs = 0;
        std::uint32_t ext = 0;
        // Flag 0x08 adds a 2-byte run count and flag 0x04 a 4-byte phonetic size, in that order
        // before the characters, and the order of the || keeps that order of reading.
        if (((flags & 0x08) && !le(runs)) || ((flags & 0x04) && !le(ext))) {
            return false;
        }
        std::u16string u;
        // Each formatting run is 4 bytes, so 3 runs skip 12 bytes after the characters, and the
        // phonetic block is skipped by its stated size. This leaves the cursor on the next string,
        // which the SST loop depends on.
        if (!chars(cch, (flags & 1) != 0, u) || !skip(4ULL * runs) || !skip(ext)) {
            return false;
        }
        // out changes only when the whole string has been read.
        out = capped(text::utf16_to_utf8(u));
        return true;
    }

  private:
    std::vector<std::string_view> segs_;
    std::size_t seg_ = 0;
    std::size_t pos_ = 0;
};

// Reads eight bytes little-endian as an IEEE double, with no bounds check here. Each call site
// reads at offset 6 after checking for a body of at least 14 bytes.
double le_double(std::string_view b, std::size_t at) {
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        x |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    }
    double d = 0;
    std::memcpy(&d, &x, sizeof d);
    return d;
}

// With bit 1 set, the upper 30 bits are a signed integer, taken by an arithmetic shift: 22
// (5<<2|2) gives 5. Otherwise they are the top 30 bits of a double whose low 32 bits are zero. Bit
// 0 then divides by 100, so 495 (123<<2|3) gives 1.23.
double rk_value(std::uint32_t rk) {
    double v = 0;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t x = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &x, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// Maps an error code byte to the text shown in the cell; any code not listed shows as the generic
// fallback.
const char* error_text(unsigned code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        case 0x2B:
            return "#GETTING_DATA";
        default:
            return "#ERR!";
    }
}

// Workbook-wide state filled by read_globals and only read afterwards by read_cells and
// parse_biff.
struct Globals {
    std::vector<std::pair<std::string, std::uint32_t>> sheets;  // name, substream offset
    // Runs parallel to sheets, one entry per BOUNDSHEET. An entry is true when the low four bits
    // of byte 5 are zero; other sheets get a name but no cells.
    std::vector<bool> worksheet;
    // Active tab index from the first WINDOW1 only; window_seen makes later ones ignored.
    unsigned active = 0;
    bool window_seen = false;
    bool date1904 = false;
    // Format id to code from FORMAT records; a repeated id keeps the last code.
    std::map<long long, std::string> formats;
    // The format id of each XF record in the order met, so XF index i maps to xf_format[i].
    std::vector<long long> xf_format;
    // Shared strings in SST order, indexed by LABELSST records.
    StringPool sst;
};

// Names the reader's position after the record just read, not the start of the bad record.
std::string at_offset(const Records& recs) {
    return "在第" + std::to_string(recs.offset()) + "字节处";
}

// Reads the globals substream from the current position up to its EOF, filling g. An encryption
// record, an old version, too many sheets, shared strings or too long a format stop the read with
// a failure. Any other record type is passed over.
Parsed read_globals(Records& recs, Globals& g) {
    Record r;
    if (!recs.next(r) || r.type != kBof || r.size < 4) {
        // When the first record is one of these three other BOF record types, the file is reported
        // as an old Excel format instead of damaged.
        if (r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409) {
            return failed(SheetError::OldExcel);
        }
        return damaged("工作簿数据流不以BOF记录开始");
    }
    const std::string_view bof = recs.body(r);
    // Any version word other than this one at offset 0 is also reported as an old Excel format.
    if (le16(bof, 0) != 0x0600) {
        return failed(SheetError::OldExcel);
    }
    while (recs.next(r)) {
        const std::string_view b = recs.body(r);
        switch (r.type) {
            case kEof:
                return {};
            case kFilePass:
                // An encryption record ends the read at once, and no record after it is looked at.
                return failed(SheetError::Encrypted);
            case kDateMode:
                if (b.size() >= 2) {
                    // Only the value 1 selects the 1904 date system; any other value turns it off.
                    g.date1904 = le16(b, 0) == 1;
                }
                break;
            case kWindow1:
                if (b.size() >= 12 && !g.window_seen) {
                    g.active = le16(b, 10);
                    g.window_seen = true;
                }
                break;
            case kBoundSheet: {
                // 8 bytes cover the 4-byte offset, bytes 4 and 5, and the name's count and flag
                // bytes at 6 and 7.
                if (b.size() < 8) {
                    return damaged("工作表目录记录" + at_offset(recs) + "不完整");
                }
                // The name starts at byte 6 with a 1-byte character count. The cursor holds only
                // this body, so the name cannot go on into CONTINUE records.
                Cursor c(b.substr(6));
                std::string name;
                if (!c.string(1, name)) {
                    return damaged("工作表名称" + at_offset(recs) + "不完整");
                }
                // The check comes before adding, so a book with exactly kMaxSheetsInBook sheets is
                // accepted and one more sheet fails.
                if (g.sheets.size() >= static_cast<std::size_t>(kMaxSheetsInBook)) {
                    return failed(SheetError::TooComplex,
                                  "工作表超过" + std::to_string(kMaxSheetsInBook) + "个");
                }
                g.sheets.emplace_back(std::move(name), le32(b, 0));
                g.worksheet.push_back((static_cast<unsigned char>(b[5]) & 0x0F) == 0);
                break;
            }
            case kFormat: {
                // A FORMAT record that is too short is skipped rather than treated as damage, and
                // so is a code string that cannot be read.
                if (b.size() < 5) {
                    break;
                }
                // The code follows the 2-byte format id and has a 2-byte character count.
                Cursor c(b.substr(2));
                std::string code;
                if (c.string(2, code)) {
                    if (code.size() > kMaxFormatCodeBytes) {
                        return failed(
                            SheetError::TooComplex,
                            "数字格式超过" + std::to_string(kMaxFormatCodeBytes) + "字节");
                    }
                    g.formats[le16(b, 0)] = std::move(code);
                }
                break;
            }
            case kXf:
                if (b.size() >= 4) {
                    // Only the format id at offset 2 is kept from each XF.
                    g.xf_format.push_back(le16(b, 2));
                }
                break;
            case kSst: {
                if (b.size() < 8) {
                    return damaged("共享字符串表" + at_offset(recs) + "不完整");
                }
                // The SST body after its 8-byte header and every CONTINUE after it form one
                // cursor, since the shared strings may span many records.
                std::vector<std::string_view> segs{b.substr(8)};
                recs.continues(segs);
                Cursor c(std::move(segs));
                // The count in the header is not trusted: strings are read while data lasts.
                const std::uint32_t unique = le32(b, 4);
                std::string s;
                // The loop stops at the header count or at the first string that cannot be read in
                // full, whichever comes first. The strings read so far are kept and no damage is
                // reported.
                for (std::uint32_t i = 0; i < unique && c.string(2, s); ++i) {
                    if (g.sst.size() >= static_cast<std::size_t>(kMaxSharedStrings)) {
                        return failed(SheetError::TooComplex,
                                      "共享字符串超过" + std::to_string(kMaxSharedStrings) + "个");
                    }
                    g.sst.add(s);
                }
                break;
            }
            default:
                break;
        }
    }
    // Reached when the records run out, or one is truncated, before the globals EOF.
    return damaged("工作簿数据流在全局记录结束之前就结束了");
}

// Reads one worksheet substream from the reader's current position, which parse_biff sets to the
// sheet's offset, and at its own EOF hands the built cells to out. Cells go through sheet.put, and
// a failed put is returned as the builder's result.
Parsed read_cells(Records& recs, const Globals& g, Sheet& out) {
    SheetBuilder sheet;
    Record r;
    if (!recs.next(r) || r.type != kBof) {
        return damaged("工作表的数据不以BOF记录开始");
    }
    // XF index to format id, falling back to id 0 when the XF index lies beyond the table;
    // number_format then gives the code and whether it is a date.
    auto number = [&](std::uint16_t xf, double v) {
        long long id = 0;
        if (xf < g.xf_format.size()) {
            id = g.xf_format[xf];
        }
        NumberFormat nf = number_format(id, g.formats);
        return number_cell(v, std::move(nf.code), nf.is_date, g.date1904);
    };
    // The formula whose text result follows as STRING, by place.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> pending_string;
    int depth = 0;  // embedded substreams (charts) inside the sheet
    while (recs.next(r)) {
        const std::string_view b = recs.body(r);
        // A nested BOF opens an embedded substream. All its records up to the matching EOF are
        // skipped, so cells from those substreams never reach the sheet.
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            // A depth of 0 before the decrement means this EOF closes the sheet itself. With one
            // chart inside: BOF makes depth 1, its EOF brings it back to 0, and the next EOF ends
            // the read.
            if (depth-- == 0) {
                out = sheet.take({});
                return {};
            }
            continue;
        }
        if (depth > 0) {
            continue;
        }
        // Each listed record starts with row, column and XF index in its first 6 bytes. MULRK is
        // left out because it carries one XF per cell.
        const bool has_cell =
            b.size() >= 6 &&
            (r.type == kLabelSst || r.type == kLabel || r.type == kRString || r.type == kNumber ||
             r.type == kRk || r.type == kBoolErr || r.type == kFormula);
        const std::uint16_t row = has_cell ? le16(b, 0) : 0;
        const std::uint16_t col = has_cell ? le16(b, 2) : 0;
        const std::uint16_t xf = has_cell ? le16(b, 4) : 0;
        SheetCell c;
        bool place = false;
        switch (r.type) {
            case kLabelSst:
                // The shared string index is at byte 6. An index beyond the table is damage, not
                // an empty cell.
                if (has_cell && b.size() >= 10) {
                    const std::uint32_t i = le32(b, 6);
                    if (i >= g.sst.size()) {
                        return damaged("共享字符串编号" + std::to_string(i) + "超出范围");
                    }
                    c.type = CellType::String;
                    c.text = g.sst[i];
                    place = true;
                }
                break;
            case kLabel:
            case kRString:
                if (has_cell) {
                    // The string, with a 2-byte count, starts after the 6-byte cell header and may
                    // go on into CONTINUE records. Anything after the string in an RSTRING body is
                    // never read.
                    std::vector<std::string_view> segs{b.substr(6)};
                    recs.continues(segs);
                    Cursor cur(std::move(segs));
                    if (!cur.string(2, c.text)) {
                        return damaged("文本单元格" + at_offset(recs) + "不完整");
                    }
                    c.type = CellType::String;
                    place = true;
                }
                break;
            case kNumber:
                // NUMBER keeps an 8-byte double at byte 6, hence the 14 bytes.
                if (has_cell && b.size() >= 14) {
                    c = number(xf, le_double(b, 6));
                    place = true;
                }
                break;
            case kRk:
                if (has_cell && b.size() >= 10) {
                    c = number(xf, rk_value(le32(b, 6)));
                    place = true;
                }
                break;
            case kMulRk:
                if (b.size() >= 6) {
                    const std::uint16_t mrow = le16(b, 0);
                    const std::uint16_t first = le16(b, 2);
                    // Each entry is a 2-byte XF and a 4-byte RK, and the count comes from the size
                    // with the 2 trailing bytes left over. Example: an 18-byte body gives n = 2,
                    // with entries at offsets 4 and 10.
                    const std::size_t n = (b.size() - 6) / 6;
                    // Columns end at 255; a run that would pass 65535 must not wrap to column A.
                    for (std::size_t i = 0; i < n && first + i <= 0xFFFF; ++i) {
                        const std::size_t at = 4 + 6 * i;
                        // MULRK cells go straight to the builder, since place only covers one cell
                        // per record.
                        if (!sheet.put(mrow, static_cast<long long>(first + i),
                                       number(le16(b, at), rk_value(le32(b, at + 2))))) {
                            return sheet.failure();
                        }
                    }
                }
                break;
            case kBoolErr:
                if (has_cell && b.size() >= 8) {
                    // Byte 7 tells an error from a boolean; byte 6 holds the error code or the
                    // boolean value.
                    if (b[7] != 0) {
                        c.type = CellType::Error;
                        c.text = error_text(static_cast<unsigned char>(b[6]));
                    } else {
                        c.type = CellType::Bool;
                        c.boolean = b[6] != 0;
                    }
                    place = true;
                }
                break;
            case kFormula:
                // Every FORMULA drops a STRING that is still awaited, so a STRING record only ever
                // fills the latest formula's cell.
                pending_string.reset();
                if (has_cell && b.size() >= 14) {
                    place = true;
                    // The result takes bytes 6 to 13. It is a double unless its last two bytes are
                    // 0xFFFF, in which case byte 6 names the kind of result and byte 8 holds a
                    // bool or error code.
                    if (le16(b, 12) != 0xFFFF) {
                        c = number(xf, le_double(b, 6));
                    } else {
                        switch (static_cast<unsigned char>(b[6])) {
                            case 0:
                                // The text comes in the STRING record that follows.
                                pending_string.emplace(row, col);
                                // No cell is put now; the STRING record puts it at the saved
                                // place.
                                place = false;
                                break;
                            case 1:
                                c.type = CellType::Bool;
                                c.boolean = b[8] != 0;
                                break;
                            case 2:
                                c.type = CellType::Error;
                                c.text = error_text(static_cast<unsigned char>(b[8]));
                                break;
                            // Result kind 3 gives a string cell with no text.
                            case 3:
                                c.type = CellType::String;
                                break;
                            // Unknown result kinds become a cell with only the formula flag set.
                            default:
                                break;
                        }
                    }
                    c.formula = true;
                }
                break;
            case kString:
                // A STRING with no formula waiting for it is ignored.
                if (pending_string) {
                    // Here the string starts at byte 0 of the body, with a 2-byte count.
                    std::vector<std::string_view> segs{b};
                    recs.continues(segs);
                    Cursor cur(std::move(segs));
                    SheetCell t;
                    if (!cur.string(2, t.text)) {
                        return damaged("公式的文本结果" + at_offset(recs) + "不完整");
                    }
                    t.type = CellType::String;
                    t.formula = true;
                    if (!sheet.put(pending_string->first, pending_string->second, std::move(t))) {
                        return sheet.failure();
                    }
                    pending_string.reset();
                }
                break;
            default:
                break;
        }
        // A refused put ends the read with the builder's failure result.
        if (place && !sheet.put(row, col, std::move(c))) {
            return sheet.failure();
        }
    }
    // The records ran out, or one was truncated, before the sheet's EOF.
    return damaged("工作表的数据" + at_offset(recs) + "被截断");
}

}  // namespace

// The extracted workbook stream is held in a local string. Records works on a view of it, so it
// must outlive parse_biff.
Parsed parse_xls(Bytes bytes, int sheet) {
    std::string stream;
    Parsed p = read_ole_workbook(bytes, stream);
    if (p.error != SheetError::None) {
        return p;
    }
    return parse_biff(stream, sheet);
}

// Runs both passes on one reader. When choose_sheet refuses, p is returned as choose_sheet left
// it.
Parsed parse_biff(std::string_view stream, int sheet) {
    Records recs(stream);
    Globals g;
    Parsed fail = read_globals(recs, g);
    if (fail.error != SheetError::None) {
        return fail;
    }
    // A globals stream with no BOUNDSHEET leaves nothing to choose from.
    if (g.sheets.empty()) {
        return failed(SheetError::NoSheet);
    }
    Parsed p;
    std::vector<std::string> names;
    for (const auto& [name, offset] : g.sheets) {
        names.push_back(name);
    }
    if (!choose_sheet(p, std::move(names), static_cast<int>(g.active), sheet)) {
        return p;
    }
    const auto index = static_cast<std::size_t>(p.sheet_index);
    // A chart sheet has no cells.
    if (g.worksheet[index]) {
        // Sheet offsets are absolute positions in the stream, so an offset past its end fails here
        // rather than in read_cells.
        if (!recs.seek(g.sheets[index].second)) {
            return damaged("工作表的位置超出了文件");
        }
        Parsed cells = read_cells(recs, g, p.sheet);
        if (cells.error != SheetError::None) {
            return cells;
        }
    }
    // The name is set after read_cells because that call replaces the whole Sheet with the
    // builder's result.
    p.sheet.name = g.sheets[index].first;
    return p;
}

}  // namespace qvprt::files::sheet
