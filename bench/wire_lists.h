/*
 * Builds in-memory file images of one generated wire list and leaves the container framing to the
 * sheet_fixtures helpers. wire and end give row i its texts, and five_columns adds a second end, a
 * cross-section text and the repeat count. Each make_ function lays that data out in one format;
 * delimited serves both plain-text ones, and write_file puts the bytes on disk. Nothing is random,
 * so every run writes identical files.
 */
#pragma once
// A 1000-row, three-column wire list (text, text, repeat count) as each kind of spreadsheet file
// holds it: .xlsx with shared strings, .xls with its shared string table, .ods, and CSV. The
// repeat counts run 1..100, ten times over. And a five-column one (wire, both ends, cross-section,
// repeat count) as web systems and ECAD programs export it: an HTML table, Excel 2003 XML, ';'
// text in UTF-8 and Excel's tab-separated "Unicode text" (UTF-16LE).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "files/sheet_fixtures.h"

namespace qvprt::bench {

using namespace qvprt::files::testing;

// Unique per row: row 0 is W-10000 and row 999 is W-10999.
inline std::string wire(int i) {
    return "W-" + std::to_string(10000 + i);
}
// Repeats across rows: row 45 gives X5:4, since 45 % 40 = 5 and 45 % 7 + 1 = 4.
inline std::string end(int i) {
    return "X" + std::to_string(i % 40) + ":" + std::to_string(i % 7 + 1);
}

inline std::vector<std::uint8_t> make_xlsx() {
    std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    std::string rows;
    for (int i = 0; i < 1000; ++i) {
        // Shared string 2i is the wire and 2i+1 is the end; these are the indexes the A and B
        // cells of row i+1 refer to. Column C holds the repeat count inline.
        sst += "<si><t>" + wire(i) + "</t></si><si><t>" + end(i) + "</t></si>";
        const std::string r = std::to_string(i + 1);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(2 * i) +
                "</v></c><c r=\"B" + r + "\" t=\"s\"><v>" + std::to_string(2 * i + 1) +
                "</v></c><c r=\"C" + r + "\"><v>" + std::to_string(i % 100 + 1) + "</v></c></row>";
    }
    sst += "</sst>";
    return xlsx_file(rows,
                     {{"xl/sharedStrings.xml", sst},
                      {"xl/_rels/workbook.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                       "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                       "Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"}});
}

inline std::vector<std::uint8_t> make_xls() {
    // Shared strings in records of at most 8224 bytes, split between strings.
    std::string globals;
    std::string body = le32(2000) + le32(2000);
    bool first = true;
    for (int i = 0; i < 2000; ++i) {
        // Even i gives the wire of row i/2 and odd i gives its end, so the string order matches
        // the indexes the cells below use.
        const std::string s = biff_text(i % 2 ? end(i / 2) : wire(i / 2));
        // The record is flushed before a string would push it past 8224 bytes. Only the first
        // record gets 0x00FC and later ones get 0x003C; the flush after the loop writes whatever
        // remains.
        if (body.size() + s.size() > 8224) {
            globals += biff(first ? 0x00FC : 0x003C, body);
            first = false;
            body.clear();
        }
        body += s;
    }
    globals += biff(first ? 0x00FC : 0x003C, body);
    std::string cells;
    for (int i = 0; i < 1000; ++i) {
        const unsigned row = static_cast<unsigned>(i);
        cells += biff(0x00FD, le16(row) + le16(0) + le16(0) + le32(2 * row));
        cells += biff(0x00FD, le16(row) + le16(1) + le16(0) + le32(2 * row + 1));
        // The count is shifted left two bits with 2 in the low bits: row 0 writes (1 << 2) | 2 =
        // 6, and row 99 writes 402.
        cells += biff(0x027E, le16(row) + le16(2) + le16(0) + le32(((row % 100 + 1) << 2) | 2));
    }
    return xls_file(biff_workbook(globals, cells));
}

inline std::vector<std::uint8_t> make_ods() {
    std::string rows;
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i % 100 + 1);
        // Each data row is padded with 1021 repeated empty cells, bringing it to 3 + 1021 = 1024
        // columns.
        rows +=
            "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + wire(i) +
            "</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
            "<text:p>" +
            end(i) +
            "</text:p></table:table-cell><table:table-cell "
            "office:value-type=\"float\" office:value=\"" +
            n + "\"><text:p>" + n +
            "</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"1021\"/>"
            "</table:table-row>";
    }
    // One row repeated 1047576 times brings the sheet to 1000 + 1047576 = 1048576 rows, yet
    // reading this file is expected to yield 1000 rows.
    rows +=
        "<table:table-row table:number-rows-repeated=\"1047576\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>";
    return ods_file(rows);
}

inline std::vector<std::uint8_t> make_csv() {
    // Starts with the UTF-8 byte order mark, and every row ends in CRLF.
    std::string s = "\xEF\xBB\xBF";
    for (int i = 0; i < 1000; ++i) {
        s += wire(i) + "," + end(i) + "," + std::to_string(i % 100 + 1) + "\r\n";
    }
    return {s.begin(), s.end()};
}

inline std::vector<std::string> five_columns(int i) {
    // Row 0 gives W-10000, X0:1, X17:4, 2,5 and 1; the fourth cell is 2,5 on every third row and
    // 1,5 on the others.
    return {wire(i), end(i), end(i + 17), i % 3 != 0 ? "1,5" : "2,5", std::to_string(i % 100 + 1)};
}

inline std::vector<std::uint8_t> make_html() {
    std::string s =
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head>"
        "<body><table border=1>\r\n";
    for (int i = 0; i < 1000; ++i) {
        s += " <tr>\r\n";
        for (const std::string& cell : five_columns(i)) {
            s += "  <td class=xl65>" + cell + "</td>\r\n";
        }
        s += " </tr>\r\n";
    }
    s += "</table></body></html>\r\n";
    return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> make_xml2003() {
    std::string s =
        "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
        "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n <Styles><Style "
        "ss:ID=\"Default\" ss:Name=\"Normal\"><NumberFormat/></Style></Styles>\n <Worksheet "
        "ss:Name=\"Sheet1\">\n  <Table>\n";
    for (int i = 0; i < 1000; ++i) {
        const std::vector<std::string> cells = five_columns(i);
        s += "   <Row>\n";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Only the fifth cell, the repeat count, is typed Number.
            s += std::string("    <Cell><Data ss:Type=\"") + (c == 4 ? "Number" : "String") +
                 "\">" + cells[c] + "</Data></Cell>\n";
        }
        s += "   </Row>\n";
    }
    s += "  </Table>\n </Worksheet>\n</Workbook>\n";
    return {s.begin(), s.end()};
}

// Cells are written unquoted, so the delimiter must not occur in them. The callers use ';' and
// tab, which five_columns never produces, whereas its comma values would split under ','.
inline std::string delimited(char delimiter) {
    std::string s;
    for (int i = 0; i < 1000; ++i) {
        const std::vector<std::string> cells = five_columns(i);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            s += (c > 0 ? std::string(1, delimiter) : std::string()) + cells[c];
        }
        s += "\r\n";
    }
    return s;
}

inline std::vector<std::uint8_t> make_semicolon_text() {
    const std::string s = delimited(';');
    return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> make_tab_utf16() {
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    // Each byte becomes a little-endian 16-bit unit with a zero high byte. This holds only because
    // every character delimited emits is ASCII.
    for (char c : delimited('\t')) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& b) {
    // Binary mode keeps the CRLF pairs and the UTF-16 zero bytes exactly as built.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace qvprt::bench
