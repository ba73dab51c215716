// EPLAN's labelling export in XML: <EplanLabelling>/<Document>/<Page>, each page a sheet ("页1",
// "页2", ...). Row 1 holds the page's column headers, then one row per <Label>. A label names each
// value's property, and the value goes into that property's column, wherever the label lists it:
// the user chooses the columns of the export, not their order in each label.
#include <QString>
#include <map>

#include "files/sheet_xml.h"

namespace qvprt::files::sheet {
namespace {

SheetCell text_cell(std::string s) {
    SheetCell c;
    if (!s.empty()) {
        c.type = CellType::String;
        c.text = std::move(s);
    }
    return c;
}

class Page {
  public:
    // The column of a property; a name the header lacks gets the next column. -1 past ZZ.
    int Column(const std::string& name) {
        const auto known = columns_.find(name);
        if (known != columns_.end()) {
            return known->second;
        }
        if (next_ >= kMaxSheetColumns) {
            return -1;
        }
        const int c = next_++;
        columns_.emplace(name, c);
        sheet.put(0, c, text_cell(name));
        return c;
    }
    SheetBuilder sheet;
    long long rows = 1;  // the next label's row

  private:
    std::map<std::string, int> columns_;
    int next_ = 0;
};

}  // namespace

Parsed parse_eplan(Bytes bytes, int wanted) {
    XmlPart x(bytes, "EPLAN标签文件");
    int pages = 0;
    int target = wanted < 0 ? 0 : wanted;
    Page page;
    // The text being collected, and the element it belongs to.
    enum class In { Nothing, Header, Name, Value } in = In::Nothing;
    std::string text;
    std::string name;
    std::string value;
    bool reading = false;  // inside the page read
    bool in_label = false;
    bool in_property = false;
    bool in_header = false;
    while (!x.done()) {
        x.next();
        if (!x.ok()) {
            return x.failure();
        }
        if (x.is_start()) {
            if (x.depth() == 1 && !x.at_start("EplanLabelling")) {
                return failed(SheetError::NotSpreadsheet, "XML文件");
            }
            // Past the rows a sheet keeps only the pages are still counted.
            if (reading && page.rows >= kMaxSheetRow && x.at_start("Label")) {
                page.sheet.mark_more_rows();
                reading = false;
                continue;
            }
            if (x.at_start("Page")) {
                reading = pages == target;
                if (++pages > kMaxSheetsInBook) {
                    return too_many("页", kMaxSheetsInBook);
                }
            } else if (!reading) {
                continue;
            } else if (x.at_start("ColumnHeader")) {
                in_header = true;
            } else if (x.at_start("Label")) {
                in_label = true;
            } else if (x.at_start("Property") && in_label) {
                in_property = true;
                name.clear();
                value.clear();
            } else if (x.at_start("PropertyName")) {
                in = in_property ? In::Name : in_header ? In::Header : In::Nothing;
                text.clear();
            } else if (x.at_start("PropertyValue") && in_property) {
                in = In::Value;
                text.clear();
            }
        } else if (x.is_text()) {
            if (in != In::Nothing) {
                append_capped(text, utf8_head(x.text()));
            }
        } else if (x.is_end() && reading) {
            if (x.at_end("PropertyName")) {
                const std::string trimmed = utf8(QString::fromStdString(text).trimmed());
                if (in == In::Header) {
                    page.Column(trimmed);
                } else if (in == In::Name) {
                    name = trimmed;
                }
                in = In::Nothing;
            } else if (x.at_end("PropertyValue")) {
                if (in == In::Value) {
                    value = text;
                }
                in = In::Nothing;
            } else if (x.at_end("Property") && in_property) {
                in_property = false;
                const int c = page.Column(name);
                if (c >= 0 && !page.sheet.put(page.rows, c, text_cell(value))) {
                    return page.sheet.failure();
                }
            } else if (x.at_end("Label")) {
                in_label = false;
                ++page.rows;
            } else if (x.at_end("ColumnHeader")) {
                in_header = false;
            } else if (x.at_end("Page")) {
                reading = false;
            }
            if (!page.sheet.ok()) {
                return page.sheet.failure();
            }
        }
    }
    if (pages == 0) {
        return failed(SheetError::NoSheet);
    }
    std::vector<std::string> names;
    for (int i = 1; i <= pages; ++i) {
        names.push_back("页" + std::to_string(i));
    }
    Parsed p;
    if (!choose_sheet(p, std::move(names), 0, wanted)) {
        return p;
    }
    p.sheet = page.sheet.take(p.sheet_names[static_cast<std::size_t>(p.sheet_index)]);
    return p;
}

}  // namespace qvprt::files::sheet
