#pragma once
// Workbooks built to cost memory and time out of all proportion to their size, for the reader
// tests (at a size that shows the fault) and the hostile-input benchmark (at full size). Each takes
// its scale as an argument; all are made in memory.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "files/sheet_fixtures.h"

namespace qvprt::files::testing {

inline std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// `head` N `tail` for N = 0 .. n-1.
inline std::string numbered(const std::string& head, const std::string& tail, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += head + std::to_string(i) + tail;
    }
    return out;
}

// Rows 1..`rows` of columns A to C, every cell shared string 0.
inline std::string xlsx_shared_cells(std::size_t rows) {
    std::string data;
    for (std::size_t r = 1; r <= rows; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        for (const char* col : {"A", "B", "C"}) {
            data += "<c r=\"" + std::string(col) + std::to_string(r) + "\" t=\"s\"><v>0</v></c>";
        }
        data += "</row>";
    }
    return data;
}

inline std::vector<Part> xlsx_strings_part(const std::string& items) {
    return {{"xl/sharedStrings.xml",
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items +
                 "</sst>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
             "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
             "Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"}};
}

// One shared string of `bytes` bytes under A1:C`rows`.
inline std::vector<std::uint8_t> xlsx_long_shared_string(std::size_t bytes, std::size_t rows) {
    return xlsx_file(xlsx_shared_cells(rows),
                     xlsx_strings_part("<si><t>" + std::string(bytes, 'W') + "</t></si>"));
}

// A shared string table of `n` empty strings.
inline std::vector<std::uint8_t> xlsx_many_strings(std::size_t n) {
    return xlsx_file(xlsx_shared_cells(1), xlsx_strings_part(repeat("<si/>", n)));
}

// A workbook part listing `n` sheets, the first one named, the others bare.
inline std::vector<std::uint8_t> xlsx_many_sheets(std::size_t n) {
    return xlsx_file("", {{"xl/workbook.xml",
                           "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                           "r:id=\"rId1\"/>" +
                               repeat("<sheet/>", n - 1) + "</sheets></workbook>"}});
}

// A styles part of `n` cell formats.
inline std::vector<std::uint8_t> xlsx_many_formats(std::size_t n) {
    return xlsx_file("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                     {{"xl/styles.xml",
                       "<styleSheet><cellXfs>" + repeat("<xf/>", n) + "</cellXfs></styleSheet>"}});
}

// A comment of `bytes` bytes before the cells.
inline std::vector<std::uint8_t> xlsx_long_comment(std::size_t bytes) {
    return xlsx_file("<!--" + std::string(bytes, 'c') +
                     "--><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W-1</t></is></c></row>");
}

// An internal entity of `size` bytes used `uses` times in a shared string.
inline std::vector<std::uint8_t> xlsx_entity(std::size_t size, std::size_t uses) {
    std::vector<Part> parts = xlsx_strings_part("<si><t>" + repeat("&a;", uses) + "</t></si>");
    parts[0].second = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"" +
                      std::string(size, 'B') + "\">]>" + parts[0].second;
    return xlsx_file(xlsx_shared_cells(1), parts);
}

inline std::vector<std::uint8_t> ods_package(const std::string& styles, const std::string& rows,
                                             const std::string& prolog = {}, bool store = false) {
    return make_zip(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          prolog +
              "<office:document-content "
              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
              "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
              "<office:automatic-styles>" +
              styles +
              "</office:automatic-styles><office:body><office:spreadsheet><table:table "
              "table:name=\"T\">" +
              rows +
              "</table:table></office:spreadsheet></office:body></office:document-content>"}},
        store);
}

// One cell holding `n` runs of 1024 spaces.
inline std::vector<std::uint8_t> ods_spaces(std::size_t n) {
    return ods_package("",
                       "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
                           repeat("<text:s text:c=\"1024\"/>", n) +
                           "</text:p></table:table-cell></table:table-row>");
}

// A row repeated `rows` times whose cell of `bytes` bytes of text is repeated over three columns.
inline std::vector<std::uint8_t> ods_repeated_text(std::size_t bytes, std::size_t rows) {
    return ods_package("", "<table:table-row table:number-rows-repeated=\"" + std::to_string(rows) +
                               "\"><table:table-cell table:number-columns-repeated=\"3\" "
                               "office:value-type=\"string\"><text:p>" +
                               std::string(bytes, 'W') +
                               "</text:p></table:table-cell></table:table-row>");
}

// A number style with `maps` conditions that each apply the style itself, and with a literal of
// `literal` bytes, used by a row of three cells repeated `rows` times.
inline std::vector<std::uint8_t> ods_style_maps(std::size_t maps, std::size_t literal,
                                                std::size_t rows) {
    std::string style = "<number:number-style style:name=\"N\"><number:number/>";
    if (literal > 0) {
        style += "<number:text>" + std::string(literal, 'x') + "</number:text>";
    }
    style +=
        repeat("<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"N\"/>", maps) +
        "</number:number-style><style:style style:name=\"ce1\" style:family=\"table-cell\" "
        "style:data-style-name=\"N\"/>";
    return ods_package(style, "<table:table-row table:number-rows-repeated=\"" +
                                  std::to_string(rows) +
                                  "\"><table:table-cell table:number-columns-repeated=\"3\" "
                                  "table:style-name=\"ce1\" office:value-type=\"float\" "
                                  "office:value=\"1\"/></table:table-row>");
}

inline std::vector<std::uint8_t> ods_entity(std::size_t size, std::size_t uses) {
    return ods_package("",
                       "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
                           repeat("&a;", uses) + "</text:p></table:table-cell></table:table-row>",
                       "<?xml version=\"1.0\"?><!DOCTYPE office:document-content [<!ENTITY a \"" +
                           std::string(size, 'B') + "\">]>");
}

// An SST record and its CONTINUE records holding `strings` (8-bit characters), split where BIFF8
// splits them: at most 8224 bytes a record, characters that cross a record boundary resuming
// after a fresh flag byte.
inline std::string biff_sst(const std::vector<std::string>& strings) {
    constexpr std::size_t kMax = 8224;
    std::vector<std::string> bodies{le32(static_cast<std::uint32_t>(strings.size())) +
                                    le32(static_cast<std::uint32_t>(strings.size()))};
    for (const std::string& s : strings) {
        std::string head = le16(static_cast<unsigned>(s.size())) + std::string(1, '\0');
        if (bodies.back().size() + head.size() > kMax) {
            bodies.emplace_back();
        }
        bodies.back() += head;
        std::size_t at = 0;
        while (at < s.size()) {
            if (bodies.back().size() >= kMax) {
                bodies.emplace_back(1, '\0');
            }
            const std::size_t n = std::min(s.size() - at, kMax - bodies.back().size());
            bodies.back().append(s, at, n);
            at += n;
        }
    }
    std::string out = biff(0x00FC, bodies[0]);
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        out += biff(0x003C, bodies[i]);
    }
    return out;
}

// LABELSST cells of columns A to C over `rows` rows, all naming string 0.
inline std::string biff_shared_cells(std::size_t rows) {
    std::string cells;
    for (std::size_t r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < 3; ++c) {
            cells += biff(0x00FD, le16(static_cast<unsigned>(r)) + le16(c) + le16(0) + le32(0));
        }
    }
    return cells;
}

inline std::vector<std::uint8_t> xls_long_shared_string(std::size_t chars, std::size_t rows) {
    return xls_file(biff_workbook(biff_sst({std::string(chars, 'W')}), biff_shared_cells(rows)));
}

// `n` empty strings, 2741 to a record (three bytes each).
inline std::vector<std::uint8_t> xls_many_strings(std::size_t n) {
    const std::string empty(3, '\0');
    std::string sst =
        biff(0x00FC, le32(static_cast<std::uint32_t>(n)) + le32(static_cast<std::uint32_t>(n)) +
                         repeat(empty, std::min<std::size_t>(n, 2740)));
    for (std::size_t done = std::min<std::size_t>(n, 2740); done < n; done += 2741) {
        sst += biff(0x003C, repeat(empty, std::min<std::size_t>(n - done, 2741)));
    }
    return xls_file(biff_workbook(sst, biff_shared_cells(1)));
}

// ` a0="1" a1="1" …`: `n` attributes of distinct names.
inline std::string attributes(std::size_t n) {
    return numbered(" a", "=\"1\"", n);
}

// B1 holds the number 1 in an element with `attrs` beside its own; `before` goes before it in
// row 1.
inline std::vector<std::uint8_t> xlsx_crowded_cell(const std::string& attrs,
                                                   const std::string& before = {}) {
    return xlsx_file("<row r=\"1\">" + before + "<c r=\"B1\"" + attrs + "><v>1</v></c></row>");
}

inline std::vector<std::uint8_t> ods_crowded_cell(const std::string& attrs) {
    return ods_package("",
                       "<table:table-row><table:table-cell office:value-type=\"float\" "
                       "office:value=\"1\"" +
                           attrs + "/></table:table-row>");
}

// An Excel 2003 XML workbook of one sheet whose table holds `rows` (and whose styles `styles`).
inline std::string xml2003_book(const std::string& rows, const std::string& styles = {}) {
    return "<?xml version=\"1.0\"?><Workbook "
           "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">" +
           (styles.empty() ? std::string() : "<Styles>" + styles + "</Styles>") +
           "<Worksheet ss:Name=\"S\"><Table>" + rows + "</Table></Worksheet></Workbook>";
}

// Styles named by `name_chars` characters or more, alike but for their ends, each the parent of
// the next, the first of the number format "000"; a style "c" whose parent is the last; and
// A1:C`rows` numbers of style "c".
inline std::vector<std::uint8_t> xml2003_style_chain(std::size_t levels, std::size_t name_chars,
                                                     std::size_t rows) {
    const auto name = [&](std::size_t i) {
        const std::string end = std::to_string(i);
        return std::string(name_chars - std::min(name_chars, end.size()), 'x') + end;
    };
    std::string styles;
    for (std::size_t i = 0; i < levels; ++i) {
        styles += "<Style ss:ID=\"" + name(i) + "\"" +
                  (i == 0 ? "><NumberFormat ss:Format=\"000\"/>"
                          : " ss:Parent=\"" + name(i - 1) + "\">") +
                  "</Style>";
    }
    styles += "<Style ss:ID=\"c\" ss:Parent=\"" + name(levels - 1) + "\"/>";
    const std::string xml = xml2003_book(
        repeat("<Row>" +
                   repeat("<Cell ss:StyleID=\"c\"><Data ss:Type=\"Number\">7</Data></Cell>", 3) +
                   "</Row>",
               rows),
        styles);
    return {xml.begin(), xml.end()};
}

// As xml2003_style_chain for an .ods: cell styles each the parent of the next, the first of a
// data style "000"; A1:C`rows` numbers of style "c".
inline std::vector<std::uint8_t> ods_style_chain(std::size_t levels, std::size_t name_chars,
                                                 std::size_t rows) {
    const auto name = [&](std::size_t i) {
        const std::string end = std::to_string(i);
        return std::string(name_chars - std::min(name_chars, end.size()), 'x') + end;
    };
    std::string styles =
        "<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"3\"/>"
        "</number:number-style>";
    for (std::size_t i = 0; i < levels; ++i) {
        styles += "<style:style style:family=\"table-cell\" style:name=\"" + name(i) + "\"" +
                  (i == 0 ? " style:data-style-name=\"N\""
                          : " style:parent-style-name=\"" + name(i - 1) + "\"") +
                  "/>";
    }
    styles +=
        "<style:style style:family=\"table-cell\" style:name=\"c\" "
        "style:parent-style-name=\"" +
        name(levels - 1) + "\"/>";
    return ods_package(styles, repeat("<table:table-row>" +
                                          repeat("<table:table-cell table:style-name=\"c\" "
                                                 "office:value-type=\"float\" office:value=\"7\"/>",
                                                 3) +
                                          "</table:table-row>",
                                      rows));
}

inline std::vector<std::uint8_t> xml2003_crowded_cell(const std::string& attrs) {
    const std::string xml =
        xml2003_book("<Row><Cell" + attrs + "><Data ss:Type=\"Number\">1</Data></Cell></Row>");
    return {xml.begin(), xml.end()};
}

// A page whose one table holds "W-1" in a cell with `attrs`, `before` the table.
inline std::vector<std::uint8_t> html_crowded_cell(const std::string& attrs,
                                                   const std::string& before = {}) {
    const std::string page =
        "<html><body>" + before + "<table><tr><td" + attrs + ">W-1</td></tr></table>";
    return {page.begin(), page.end()};
}

}  // namespace qvprt::files::testing
