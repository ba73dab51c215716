// The kind of a spreadsheet file by its first bytes, then the reader for that kind.
#include "files/sheet_reader.h"

#include <cstring>

#include "files/file_messages.h"
#include "files/read_whole_file.h"
#include "files/sheet_parts.h"
#include "files/sheet_zip.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace sheet {
namespace {

bool starts(Bytes b, std::string_view sig) {
    return b.size() >= sig.size() && std::memcmp(b.data(), sig.data(), sig.size()) == 0;
}

// The first KB of a text as lower-case ASCII, for telling its kind: a byte-order mark dropped,
// UTF-16 taken by its low bytes, every other character as '?'.
// The first 1 KB of the text as the sniffing below reads it: lower-cased, ASCII only, from its
// first character that is not white space, with comments and the content of <script> elements
// left out, so that a page that opens with a long script or comment, or an XML workbook with a
// long comment before its root, is known by what follows them. Up to 1 MB of the text is looked
// through for that.
std::string text_head(Bytes b) {
    constexpr std::size_t kHead = 1024;
    constexpr std::size_t kLooked = 1 << 20;
    std::string head;
    const bool le = starts(b, "\xFF\xFE");
    const bool be = starts(b, "\xFE\xFF");
    std::size_t i = le || be ? 2 : starts(b, "\xEF\xBB\xBF") ? 3 : 0;
    enum class In { Text, Comment, Script } in = In::Text;
    std::string tail;  // the last characters in a comment or script, to find its end
    for (std::size_t looked = 0; head.size() < kHead && i < b.size() && looked < kLooked;
         ++looked) {
        unsigned c = b[i];
        if (le || be) {
            if (i + 1 >= b.size()) {
                break;
            }
            c = le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        const char ch = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a'
                                          : c < 0x80           ? c
                                                               : '?');
        if (in != In::Text) {
            tail += ch;
            const std::string_view end = in == In::Comment ? "-->" : "</script";
            if (tail.size() > end.size()) {
                tail.erase(0, tail.size() - end.size());
            }
            if (tail == end) {
                if (in == In::Script) {
                    head += "</script";
                }
                in = In::Text;
                tail.clear();
            }
            continue;
        }
        if (head.empty() && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
            continue;
        }
        head += ch;
        if (head.ends_with("<!--")) {
            head.resize(head.size() - 4);
            in = In::Comment;
        } else if (ch == '>') {
            // The start tag of a script just ended: its content is passed over.
            const std::size_t lt = head.rfind('<');
            if (lt != std::string::npos && head.compare(lt, 7, "<script") == 0 &&
                (head.size() - lt == 8 || head[lt + 7] == ' ' || head[lt + 7] == '\t' ||
                 head[lt + 7] == '\r' || head[lt + 7] == '\n') &&
                head[head.size() - 2] != '/') {
                in = In::Script;
            }
        }
    }
    return head;
}

bool has(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}

// A message in MIME form, as a single-file web page (.mht, .mhtml) is saved: header lines
// ("From: <Saved by Windows Internet Explorer 8>", "Subject: ...") up to the first empty line,
// among them MIME-Version or a multipart Content-Type. `head` is lower-cased.
bool looks_mime(std::string_view head) {
    bool mime = false;
    std::size_t at = 0;
    while (at < head.size()) {
        std::size_t end = head.find('\n', at);
        if (end == std::string_view::npos) {
            end = head.size();
        }
        std::string_view line = head.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;  // the headers end
        }
        if (line[0] != ' ' && line[0] != '\t') {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0 ||
                line.substr(0, colon).find_first_of(" \t<>") != std::string_view::npos) {
                return false;  // not a header line: no message
            }
            mime = mime || line.starts_with("mime-version:") ||
                   (line.starts_with("content-type:") && has(line, "multipart/"));
        }
        at = end + 1;
    }
    return mime;
}

// Excel's XML Spreadsheet 2003: an XML file whose workbook is in its namespace, or that names
// Excel as its program.
bool looks_xml2003(std::string_view head) {
    return (head.starts_with("<?xml") || head.starts_with("<workbook") ||
            head.starts_with("<ss:workbook")) &&
           (has(head, "urn:schemas-microsoft-com:office:spreadsheet") ||
            has(head, "progid=\"excel.sheet\""));
}

// The name of the document's root element, as the lower-case head shows it: after the XML
// declaration, comments and white space.
std::string_view root_name(std::string_view head) {
    std::size_t i = 0;
    for (;;) {
        i = head.find_first_not_of(" \t\r\n", i);
        if (i == std::string_view::npos) {
            return {};
        }
        const std::string_view rest = head.substr(i);
        if (rest.starts_with("<?") || rest.starts_with("<!--")) {
            const std::size_t end = head.find(rest.starts_with("<?") ? "?>" : "-->", i);
            if (end == std::string_view::npos) {
                return {};
            }
            i = end + 2;
            continue;
        }
        if (!rest.starts_with("<")) {
            return {};
        }
        const std::size_t end = rest.find_first_of(" \t\r\n/>", 1);
        return rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    }
}

// QElectroTech's project: a <project> with a version, or holding what a project holds. The
// reader refuses one without a folio as the XML file it is.
bool looks_qet(std::string_view head) {
    if (root_name(head) != "project") {
        return false;
    }
    const std::size_t at = head.find("<project");
    const std::string_view root = head.substr(at, head.find('>', at) - at);
    return has(root, " version=") || has(head, "<diagram") || has(head, "<newdiagrams") ||
           has(head, "<collection") || has(head, "<titleblocktemplates");
}

// Text that begins like a web page, which Excel and many web tools save under ".xls".
bool looks_html(std::string_view head) {
    for (const char* tag :
         {"<!doctype html", "<html", "<table", "<meta", "<head", "<body", "<style", "<title"}) {
        if (head.starts_with(tag)) {
            return true;
        }
    }
    // Markup of another kind first (a comment, a <div>, an XHTML declaration), then the page.
    return head.starts_with("<") && (has(head, "<html") || has(head, "<table"));
}

// What a binary file that is no spreadsheet is, by its signature; empty when unknown.
std::string binary_kind(Bytes b) {
    struct Sig {
        std::string_view bytes;
        const char* what;
    };
    // Signatures a wire list's first cell could begin with ("BM-1", "GIF8") are taken only with
    // the bytes a text cannot hold that follow them in the file.
    static const Sig sigs[] = {
        {"%PDF-", "PDF文件"},       {"\x89PNG", "PNG图片"},     {"\xFF\xD8\xFF", "JPEG图片"},
        {"GIF87a", "GIF图片"},      {"GIF89a", "GIF图片"},      {"Rar!\x1A\x07", "RAR压缩包"},
        {"7z\xBC\xAF", "7z压缩包"}, {"\x1F\x8B", "gzip压缩包"}, {"{\\rtf", "RTF文档"},
    };
    for (const Sig& s : sigs) {
        if (starts(b, s.bytes)) {
            return s.what;
        }
    }
    // A bitmap: "BM", its size, then reserved fields that are zero.
    if (starts(b, "BM") && b.size() >= 14 && b[6] == 0 && b[7] == 0 && b[8] == 0 && b[9] == 0) {
        return "BMP图片";
    }
    return {};
}

// BIFF2 to BIFF5 streams stored bare, as Excel 2.x to 4.0 wrote them: a BOF record first.
bool bare_old_biff(Bytes b) {
    if (b.size() < 8 || b[0] != 0x09 || (b[1] != 0x00 && b[1] != 0x02 && b[1] != 0x04)) {
        return false;
    }
    const int len = b[2] | (b[3] << 8);
    return len >= 4 && len <= 16;
}

// The markup a text file's head shows; a web archive, whose page is MIME-encoded, is none.
SheetKind markup_kind(std::string_view head) {
    return looks_xml2003(head)                     ? SheetKind::Xml2003
           : looks_qet(head)                       ? SheetKind::Qet
           : root_name(head) == "eplanlabelling"   ? SheetKind::Eplan
           : looks_mime(head) || !looks_html(head) ? SheetKind::Unknown
                                                   : SheetKind::Html;
}

}  // namespace

Parsed parse_zip(Bytes bytes, SheetKind& kind, int sheet) {
    std::string why;
    std::unique_ptr<ZipArchive> zip = ZipArchive::open(bytes, why);
    if (zip == nullptr) {
        return damaged(why);
    }
    if (zip->has("xl/workbook.xml") || zip->has("_rels/.rels")) {
        if (!zip->has("word/document.xml") && !zip->has("ppt/presentation.xml")) {
            kind = SheetKind::Xlsx;
            return parse_xlsx(*zip, sheet);
        }
    }
    if (zip->has("content.xml")) {
        std::string mime;
        if (zip->has("mimetype") && zip->read_all("mimetype", mime) == ZipStream::State::Open &&
            !mime.starts_with("application/vnd.oasis.opendocument.spreadsheet")) {
            return failed(SheetError::OtherZip);
        }
        kind = SheetKind::Ods;
        return parse_ods(*zip, sheet);
    }
    return failed(SheetError::OtherZip);
}

}  // namespace sheet

const SheetCell& cell_at(const SheetRow& row, int column) {
    static const SheetCell empty;
    return column >= 0 && static_cast<std::size_t>(column) < row.size()
               ? row[static_cast<std::size_t>(column)]
               : empty;
}

SheetKind sheet_kind(std::span<const std::uint8_t> bytes) {
    using namespace sheet;
    if (starts(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        return SheetKind::Xls;
    }
    if (bytes.empty() || starts(bytes, "PK\x03\x04") || starts(bytes, "PK\x05\x06") ||
        bare_old_biff(bytes) || !binary_kind(bytes).empty()) {
        return SheetKind::Unknown;
    }
    return markup_kind(text_head(bytes));
}

SheetResult parse_sheet(std::span<const std::uint8_t> bytes, std::string_view path,
                        const ReadOptions& options) {
    using namespace sheet;
    SheetResult r;
    Parsed p;
    const int wanted = options.sheet;
    if (bytes.empty()) {
        p = failed(SheetError::Empty);
    } else if (starts(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        r.kind = SheetKind::Xls;
        p = parse_xls(bytes, wanted);
    } else if (starts(bytes, "PK\x03\x04") || starts(bytes, "PK\x05\x06")) {
        p = parse_zip(bytes, r.kind, wanted);
    } else if (bare_old_biff(bytes)) {
        p = failed(SheetError::OldExcel);
    } else {
        const std::string head = text_head(bytes);
        const std::string what = binary_kind(bytes);
        const bool utf16 = starts(bytes, "\xFF\xFE") || starts(bytes, "\xFE\xFF") ||
                           options.encoding == TextEncoding::Utf16Le ||
                           options.encoding == TextEncoding::Utf16Be;
        const SheetKind markup = what.empty() ? markup_kind(head) : SheetKind::Unknown;
        if (!what.empty()) {
            p = failed(SheetError::NotSpreadsheet, what);
        } else if (markup == SheetKind::Xml2003) {
            r.kind = markup;
            p = parse_xml2003(bytes, wanted);
        } else if (markup == SheetKind::Qet) {
            r.kind = markup;
            p = parse_qet(bytes, wanted);
        } else if (markup == SheetKind::Eplan) {
            r.kind = markup;
            p = parse_eplan(bytes, wanted);
        } else if (looks_mime(head)) {
            // A single-file web page (.mht): its page is MIME-encoded.
            p = failed(SheetError::Html, "MHT");
        } else if (markup == SheetKind::Html) {
            r.kind = markup;
            p = parse_html(bytes, wanted);
        } else if (head.starts_with("<?xml")) {
            p = failed(SheetError::NotSpreadsheet, "XML文件");
        } else if (!utf16 && std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                              std::min<std::size_t>(bytes.size(), 4096))
                                     .find('\0') != std::string_view::npos) {
            p = failed(SheetError::NotSpreadsheet);
        } else {
            r.kind = SheetKind::Csv;
            const std::size_t slash = path.find_last_of("/\\");
            p = parse_csv(
                bytes, options,
                std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
        }
    }
    r.error = p.error;
    if (p.error != SheetError::None) {
        r.message = sheet_error_message(p.error, path, p.d1, p.d2);
        return r;
    }
    r.sheet = std::move(p.sheet);
    r.sheet_names = std::move(p.sheet_names);
    r.active_sheet = p.active_sheet;
    r.sheet_index = p.sheet_index;
    r.delimiter = p.delimiter;
    r.encoding = p.encoding;
    for (const std::string& note : p.notes) {
        r.notes.push_back(text::gbk(note));
    }
    return r;
}

SheetResult read_sheet(const std::string& path, const ReadOptions& options) {
    auto failed_with = [&](SheetError e, const std::string& d1) {
        SheetResult r;
        r.error = e;
        r.message = sheet_error_message(e, path, d1);
        return r;
    };
    const WholeFile file = read_whole_file(path, static_cast<std::size_t>(kMaxSheetFileBytes));
    switch (file.failure) {
        case WholeFile::Failure::None:
            break;
        case WholeFile::Failure::Open:
            return failed_with(SheetError::OpenFailed, file.reason);
        case WholeFile::Failure::Read:
            return failed_with(SheetError::ReadFailed, file.reason);
        case WholeFile::Failure::TooLarge:
            return failed_with(SheetError::TooLarge, std::to_string(kMaxSheetFileBytes >> 20));
    }
    return parse_sheet(file.bytes, path, options);
}

}  // namespace qvprt::files
