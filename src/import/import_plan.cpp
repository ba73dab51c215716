#include "import/import_plan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "import/import_rows.h"
#include "model/segment_list.h"
#include "model/stream_layout.h"
#include "text/format.h"
#include "text/gbk.h"
#include "text/natural_order.h"

namespace qvprt::importing {

using files::CellType;
using files::SheetCell;
using files::SheetRow;

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int letter_value(char c) {
    return (c >= 'a' ? c - 'a' : c - 'A');
}

// {a} is taken as {A}: people type column names the way they say them.
std::optional<int> column_of(std::string_view name) {
    if (name.size() == 1 && is_letter(name[0])) {
        return letter_value(name[0]);
    }
    if (name.size() == 2 && is_letter(name[0]) && is_letter(name[1])) {
        return (letter_value(name[0]) + 1) * 26 + letter_value(name[1]);
    }
    return std::nullopt;
}

// 1-based position of the character that starts at `byte`, as the user counts characters.
int char_position(std::string_view utf8, std::size_t byte) {
    int n = 1;
    for (std::size_t i = 0; i < byte && i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

}  // namespace

std::optional<CellTemplate> CellTemplate::parse(std::string_view utf8, Error* error) {
    CellTemplate t;
    t.source_ = std::string(utf8);
    std::string literal;
    auto flush = [&] {
        if (!literal.empty()) {
            t.parts_.push_back({-1, std::move(literal)});
            literal.clear();
        }
    };
    auto fail = [&](std::size_t at, const std::string& what) -> std::optional<CellTemplate> {
        if (error != nullptr) {
            error->at = at;
            error->message =
                text::gbk("第" + std::to_string(char_position(utf8, at)) + "个字符：" + what);
        }
        return std::nullopt;
    };
    std::vector<bool> named(files::kMaxSheetColumns, false);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char c = utf8[i];
        const bool doubled = i + 1 < utf8.size() && utf8[i + 1] == c;
        if (c == '{' && !doubled) {
            const std::size_t close = utf8.find('}', i + 1);
            if (close == std::string_view::npos) {
                return fail(i, "“{”没有对应的“}”（“{”本身请写作“{{”）");
            }
            const std::string_view name = utf8.substr(i + 1, close - i - 1);
            const std::optional<int> column = column_of(name);
            if (!column) {
                return fail(i, "“{" + std::string(name) + "}”不是列名，列名为A到ZZ");
            }
            flush();
            t.parts_.push_back({*column, {}});
            if (!named[static_cast<std::size_t>(*column)]) {
                named[static_cast<std::size_t>(*column)] = true;
                t.columns_.push_back(*column);
            }
            i = close + 1;
        } else if (c == '}' && !doubled) {
            return fail(i, "“}”前面没有对应的“{”（“}”本身请写作“}}”）");
        } else if (c == '{' || c == '}') {
            literal += c;
            i += 2;
        } else {
            literal += c;
            ++i;
        }
    }
    flush();
    return t;
}

std::string column_letters(int column) {
    if (column < 0 || column >= files::kMaxSheetColumns) {
        return {};
    }
    if (column < 26) {
        return std::string(1, static_cast<char>('A' + column));
    }
    return {static_cast<char>('A' + column / 26 - 1), static_cast<char>('A' + column % 26)};
}

std::string status_text(MarkerStatus status) {
    switch (status) {
        case MarkerStatus::Written:
            return text::gbk("导入");
        case MarkerStatus::Overlong:
            return text::gbk("超长");
        case MarkerStatus::Unprintable:
            return text::gbk("含无法打印的字符");
        case MarkerStatus::PastLastRow:
            return text::gbk("超出最大行数");
    }
    return {};
}

std::string marker_result_text(const PlannedMarker& m) {
    std::string s = m.status == MarkerStatus::Written && m.too_wide ? text::gbk("超出段长")
                                                                    : status_text(m.status);
    if (m.merged > 1) {
        s += text::gbk(text::Format("（合并%d个）", m.merged));
    }
    if (m.row_kept) {
        s += text::gbk(text::Format("，第%d行保留原内容", m.grid_row));
    }
    if (m.repeat_read == RepeatRead::Invalid) {
        s += text::gbk("，重复无效，按1");
    } else if (m.repeat_read == RepeatRead::Capped) {
        s += text::gbk("，重复超过100，按100");
    }
    return s;
}

namespace {

// One cell as a marker's text takes it.
struct CellView {
    std::string gbk;   // empty when refused
    std::string utf8;  // as the dialog shows it
    bool refused = false;
    bool value = false;  // a boolean or an error: empty text, but not an empty cell
    bool date = false;
};

CellView view_of(const SheetCell& cell) {
    CellView v;
    if (cell.type == CellType::String) {
        v.utf8 = sanitize_cell_text(cell.text);
        text::EncodeResult r = text::utf8_to_gbk(v.utf8);
        v.refused = !r.ok;
        v.gbk = std::move(r.bytes);
    } else {
        v.gbk = cell_text(cell).gbk;  // digits, dates and times: ASCII
        v.utf8 = v.gbk;
    }
    v.value = cell.type == CellType::Bool || cell.type == CellType::Error;
    v.date = cell.type == CellType::Date;
    return v;
}

// A template with its fixed text already in both encodings. The pieces stay small, as a long
// template's tens of thousands of them are walked for every row.
struct Fixed {
    std::string gbk, utf8;
};
struct Piece {
    int column = -1;  // -1: fixed[text]
    int text = -1;
};
struct Line {
    std::vector<Piece> pieces;
    std::vector<Fixed> fixed;
};

struct MarkerLines {
    Line line1, line2, repeat;
};

// The cells of one row, each converted once however many templates name it. A template may
// name columns tens of thousands of times, so finding a converted cell is one lookup.
class RowCells {
  public:
    explicit RowCells(const SheetRow& row) : row_(row) { slot_.fill(-1); }
    const CellView& at(int column) {
        std::int16_t& slot = slot_[static_cast<std::size_t>(column)];
        if (slot < 0) {
            slot = static_cast<std::int16_t>(seen_.size());
            seen_.push_back(view_of(files::cell_at(row_, column)));
        }
        return seen_[static_cast<std::size_t>(slot)];
    }

  private:
    const SheetRow& row_;
    std::array<std::int16_t, files::kMaxSheetColumns> slot_;
    std::vector<CellView> seen_;
};

struct LineText {
    std::string gbk, utf8;
    bool refused = false;
};

LineText render(const Line& line, RowCells& cells) {
    LineText t;
    for (const Piece& p : line.pieces) {
        if (p.column < 0) {
            const Fixed& f = line.fixed[static_cast<std::size_t>(p.text)];
            t.gbk += f.gbk;
            t.utf8 += f.utf8;
            continue;
        }
        const CellView& v = cells.at(p.column);
        t.refused = t.refused || v.refused;
        // Most names of a long template are of empty columns.
        if (!v.utf8.empty()) {
            t.gbk += v.gbk;
            t.utf8 += v.utf8;
        }
    }
    if (t.refused) {
        t.gbk.clear();
    }
    return t;
}

// A repeat counts only for its leading digits, whatever else a cell holds; a date or time is no
// count at all (its "2000-01-01" would read as 100 copies).
ImportRepeat render_repeat(const Line& line, RowCells& cells) {
    std::string s;
    bool date = false;
    for (const Piece& p : line.pieces) {
        if (p.column < 0) {
            s += line.fixed[static_cast<std::size_t>(p.text)].utf8;
        } else if (const CellView& v = cells.at(p.column); !v.date) {
            s += v.utf8;
        } else {
            date = true;  // a date is no count, whatever number it is stored as
        }
    }
    const ImportRepeat r = read_import_repeat(s);
    return date && s.empty() ? ImportRepeat{model::kMinRepeat, RepeatRead::Invalid} : r;
}

const char* const kLineNames[] = {"字段内容", "下行内容", "重复"};
const std::string kDefaultRepeat = "{C}";

// "字段内容的模板有误：" and the like, with the marker when a row gives more than one (GBK).
std::string template_fault(const std::string& field, int marker, int markers) {
    std::string where = field;
    if (markers > 1) {
        where += "（第" + std::to_string(marker + 1) + "个标记）";
    }
    return text::gbk(where + "的模板有误：");
}

std::optional<Line> compile(std::string_view source, int which, int marker, int markers,
                            PlanError* error) {
    auto fail = [&](const std::string& gbk_what) -> std::optional<Line> {
        if (error != nullptr) {
            error->message = template_fault(kLineNames[which], marker, markers) + gbk_what;
        }
        return std::nullopt;
    };
    CellTemplate::Error e;
    const std::optional<CellTemplate> t = CellTemplate::parse(source, &e);
    if (!t) {
        return fail(e.message);
    }
    Line line;
    for (const CellTemplate::Part& part : t->parts()) {
        Piece p;
        p.column = part.column;
        if (part.column < 0) {
            // Fixed text follows the cells' rules: no control character reaches a record.
            Fixed f;
            f.utf8 = sanitize_cell_text(part.text);
            text::EncodeResult r = text::utf8_to_gbk(f.utf8);
            if (!r.ok) {
                return fail(text::gbk("字符" + text::code_point_name(r.refused) +
                                      "在GBK字符集中没有，无法打印"));
            }
            f.gbk = std::move(r.bytes);
            p.text = static_cast<int>(line.fixed.size());
            line.fixed.push_back(std::move(f));
        }
        line.pieces.push_back(p);
    }
    return line;
}

// Bytes a line's own text gives every marker, whatever the cells hold.
std::size_t fixed_bytes(const Line& line) {
    std::size_t n = 0;
    for (const Fixed& f : line.fixed) {
        n += f.gbk.size();
    }
    return n;
}

// Lines whose own text is already past the record's limit would make every marker 超长: the
// user is told at once rather than shown a list of nothing but refused markers.
bool fixed_text_fits(const Line& line1, const Line& line2, int marker, int markers,
                     PlanError* error) {
    const std::size_t bytes1 = fixed_bytes(line1);
    const std::size_t bytes2 = fixed_bytes(line2);
    std::string field;
    std::string what = "列名以外的文字";
    std::size_t bytes = 0;
    if (!model::fit_text(bytes1).fits()) {
        field = kLineNames[0];
        bytes = bytes1;
    } else if (!model::fit_text(bytes2).fits()) {
        field = kLineNames[1];
        bytes = bytes2;
    } else if (const std::size_t joined = bytes1 + (bytes2 == 0 ? 0 : 1 + bytes2);
               !model::fit_text(joined).fits()) {
        // Fixed text in the second line always brings the line break with it.
        field = std::string(kLineNames[0]) + "和" + kLineNames[1];
        what += "连同两行之间的换行";
        bytes = joined;
    } else {
        return true;
    }
    if (error != nullptr) {
        error->message =
            template_fault(field, marker, markers) +
            text::gbk(what + text::Format("已有%d字节，超过每段最大长度%d字节",
                                          static_cast<int>(bytes), model::kMaxTextBytes));
    }
    return false;
}

// Where a sheet's rows come from and how far reading may go.
struct Source {
    const std::vector<SheetRow>& rows;
    bool more_rows = false;
    bool text_file = false;
    int first_row = 1;
    int last_row = 0;  // the last row reading may reach (the rows of one import)
};

class Planner {
  public:
    Planner(const Source& src, std::vector<MarkerLines> lines, const GridShape& grid,
            ImportPlan& plan)
        : src_(src), lines_(std::move(lines)), grid_(grid), plan_(plan) {
        std::vector<bool> named(files::kMaxSheetColumns, false);
        for (const MarkerLines& m : lines_) {
            for (const Line* l : {&m.line1, &m.line2}) {
                for (const Piece& p : l->pieces) {
                    if (p.column >= 0 && !named[static_cast<std::size_t>(p.column)]) {
                        named[static_cast<std::size_t>(p.column)] = true;
                        used_.push_back(p.column);
                    }
                }
            }
        }
        existing_ = static_cast<int>(grid.row_bytes.size());
    }

    // Grid rows are counted from after `base` (Overwrite 0, Append the grid's rows).
    void Run(int base) {
        const int count = static_cast<int>(src_.rows.size());
        const int last = std::min(count, src_.last_row);
        int read = 0;  // rows read that were not skipped
        int r = src_.first_row;
        for (; r <= last; ++r) {
            const SheetRow& row = src_.rows[static_cast<std::size_t>(r - 1)];
            bool on_value = false;
            if (Blank(row, on_value)) {
                if (plan_.blank == BlankRows::Stop) {
                    End(ReadEnd::BlankRow, r, on_value);
                    return;
                }
                plan_.rows.push_back(
                    {r, RowStatus::Skipped, static_cast<int>(plan_.markers.size()), 0});
                continue;
            }
            if (src_.text_file && plan_.written >= files::kSheetRows) {
                End(ReadEnd::LastRow, r);
                return;
            }
            Row(row, r, base + read * static_cast<int>(lines_.size()));
            ++read;
        }
        // Past the rows one import reads: does the list go on below them?
        if (r <= count) {
            bool on_value = false;
            if (plan_.blank == BlankRows::Stop) {
                if (Blank(src_.rows[static_cast<std::size_t>(r - 1)], on_value)) {
                    End(ReadEnd::BlankRow, r, on_value);
                } else {
                    End(ReadEnd::RowsCut, r - 1);
                }
                return;
            }
            for (int k = r; k <= count; ++k) {
                if (!Blank(src_.rows[static_cast<std::size_t>(k - 1)], on_value)) {
                    End(ReadEnd::RowsCut, r - 1);
                    return;
                }
            }
        }
        if (src_.more_rows) {
            // The reader went through every row it keeps; when none of them from the first row
            // on holds anything, the data it left lies below the last of them.
            End(ReadEnd::RowsCut, count >= src_.first_row ? count : files::kMaxSheetRow);
        }
    }

  private:
    // Blank: every column the lines name gives no text (a boolean or an error gives none, and
    // sets `on_value`); lines that name no column at all make a row blank when all its cells are.
    bool Blank(const SheetRow& row, bool& on_value) const {
        on_value = false;
        auto empty = [&](const SheetCell& cell) {
            if (cell.type == CellType::Bool || cell.type == CellType::Error) {
                on_value = true;
                return true;
            }
            if (cell.type != CellType::String) {
                return cell_text(cell).gbk.empty();
            }
            // A string of control characters or spaces alone gives no text; one GBK cannot hold
            // gives some.
            return sanitize_cell_text(cell.text).find_first_not_of(' ') == std::string::npos;
        };
        if (used_.empty()) {
            for (const SheetCell& cell : row) {
                if (!empty(cell)) {
                    return false;
                }
            }
            return true;
        }
        for (const int c : used_) {
            if (!empty(files::cell_at(row, c))) {
                return false;
            }
        }
        return true;
    }

    // The first reason reading ended wins; with `force`, where the markers placed after reading
    // ran out, that reason.
    void End(ReadEnd why, int row, bool on_value = false, bool force = false) {
        if (!ended_ || force) {
            plan_.end = why;
            plan_.end_row = row;
            plan_.end_on_value = on_value;
            ended_ = true;
        }
    }

    // Plans the markers of sheet row `r`, whose first grid row (Overwrite) follows `before`.
    void Row(const SheetRow& row, int r, int before) {
        RowCells cells(row);
        PlannedRow pr{r, RowStatus::Imported, static_cast<int>(plan_.markers.size()), 0};
        int written = 0;
        for (std::size_t j = 0; j < lines_.size(); ++j) {
            PlannedMarker m;
            m.sheet_row = r;
            m.marker = static_cast<int>(j);
            const LineText t1 = render(lines_[j].line1, cells);
            const LineText t2 = render(lines_[j].line2, cells);
            m.shown1 = t1.utf8;
            m.shown2 = t2.utf8;
            const ImportRepeat repeat = render_repeat(lines_[j].repeat, cells);
            m.repeat = repeat.repeat;
            m.repeat_read = repeat.read;
            if (t1.refused || t2.refused) {
                m.status = MarkerStatus::Unprintable;
            } else if (!fits_one_record(t1.gbk, t2.gbk)) {
                m.status = MarkerStatus::Overlong;
            } else {
                m.line1 = t1.gbk;
                m.line2 = t2.gbk;
            }
            if (ordered_) {
                // Rows are given once every marker is read, sorted and merged.
                pending_.push_back(std::move(m));
                continue;
            }
            // Refused markers take no row where the rows are counted from the markers written.
            const int target = plan_.mode == ImportMode::Replace ? plan_.written + 1
                               : plan_.mode == ImportMode::Append
                                   ? existing_ + plan_.written + 1
                                   : before + static_cast<int>(j) + 1;
            Place(m, target, false);
            written += m.status == MarkerStatus::Written ? 1 : 0;
            plan_.markers.push_back(std::move(m));
            ++pr.marker_count;
        }
        if (ordered_) {
            return;
        }
        pr.status = written == pr.marker_count ? RowStatus::Imported
                    : written > 0              ? RowStatus::Partly
                                               : RowStatus::NotImported;
        plan_.rows.push_back(pr);
    }

  public:
    void Order(bool sort, bool merge) {
        ordered_ = sort || merge;
        sort_ = sort;
        merge_ = merge;
        plan_.ordered = ordered_;
    }

    // The markers read, sorted and merged, placed one after another from the first row the mode
    // writes: a refused marker takes no row, as markers no longer stand for one sheet row each.
    void PlaceOrdered() {
        if (!ordered_) {
            return;
        }
        std::vector<PlannedMarker> markers = std::move(pending_);
        if (sort_) {
            std::stable_sort(
                markers.begin(), markers.end(), [](const PlannedMarker& a, const PlannedMarker& b) {
                    if (const int c = text::natural_compare(a.shown1, b.shown1); c != 0) {
                        return c < 0;
                    }
                    return text::natural_compare(a.shown2, b.shown2) < 0;
                });
        }
        if (merge_) {
            markers = Merged(std::move(markers));
        }
        const int base = plan_.mode == ImportMode::Append ? existing_ : 0;
        for (PlannedMarker& m : markers) {
            Place(m, base + plan_.written + 1, true);
            const int index = static_cast<int>(plan_.markers.size());
            plan_.rows.push_back(
                {m.sheet_row,
                 m.status == MarkerStatus::Written ? RowStatus::Imported : RowStatus::NotImported,
                 index, 1});
            plan_.markers.push_back(std::move(m));
        }
    }

  private:
    static std::vector<PlannedMarker> Merged(std::vector<PlannedMarker> in) {
        std::vector<PlannedMarker> out;
        std::vector<long long> totals;
        std::unordered_map<std::string, std::size_t> first;  // lines -> index in out
        for (PlannedMarker& m : in) {
            std::string key = m.shown1;
            key += '\0';
            key += m.shown2;
            const auto [at, fresh] = first.try_emplace(std::move(key), out.size());
            if (fresh) {
                totals.push_back(m.repeat);
                out.push_back(std::move(m));
            } else {
                totals[at->second] += m.repeat;
                ++out[at->second].merged;
            }
        }
        std::vector<PlannedMarker> split;
        for (std::size_t i = 0; i < out.size(); ++i) {
            long long left = totals[i];
            do {
                PlannedMarker piece = out[i];
                piece.repeat = static_cast<int>(std::min<long long>(left, model::kMaxRepeat));
                left -= piece.repeat;
                split.push_back(std::move(piece));
            } while (left > 0);
        }
        return split;
    }

    // Gives `m`, whose texts are planned, its status and grid row: `target` is the row it would
    // write.
    void Place(PlannedMarker& m, int target, bool forced_end) {
        if (target > grid_.max_rows) {
            m.status = MarkerStatus::PastLastRow;
            m.line1.clear();
            m.line2.clear();
            ++plan_.past_last_row;
            End(ReadEnd::LastRow, m.sheet_row, false, forced_end && plan_.past_last_row == 1);
            return;
        }
        if (m.status == MarkerStatus::Unprintable || m.status == MarkerStatus::Overlong) {
            ++(m.status == MarkerStatus::Unprintable ? plan_.unprintable : plan_.overlong);
            // 覆盖 in sheet order: the row it stands for stays as it was.
            if (plan_.mode == ImportMode::Overwrite && !ordered_) {
                m.grid_row = target;
                if (target <= existing_) {
                    m.row_kept = true;
                    ++plan_.rows_kept_as_were;
                }
            }
            return;
        }
        m.status = MarkerStatus::Written;
        m.grid_row = target;
        ++plan_.written;
        const bool existed = plan_.mode != ImportMode::Replace && target <= existing_;
        if (grid_.too_wide && grid_.too_wide(existed ? target : 0, m.line1, m.line2)) {
            m.too_wide = true;
            ++plan_.too_wide;
        }
        if (plan_.first_grid_row == 0) {
            plan_.first_grid_row = target;
        }
        plan_.last_grid_row = target;
    }

    const Source& src_;
    std::vector<MarkerLines> lines_;
    const GridShape& grid_;
    ImportPlan& plan_;
    std::vector<int> used_;
    int existing_ = 0;
    bool ended_ = false;
    bool ordered_ = false, sort_ = false, merge_ = false;
    std::vector<PlannedMarker> pending_;  // ordered: the markers read, before their rows
};

void finish(ImportPlan& plan, const GridShape& grid) {
    const int existing = static_cast<int>(grid.row_bytes.size());
    if (plan.written == 0) {
        plan.rows_kept = existing;
        plan.rows_after = existing;
        return;
    }
    switch (plan.mode) {
        case ImportMode::Overwrite:
            plan.rows_kept = std::max(0, existing - plan.last_grid_row);
            plan.rows_after = std::max(existing, plan.last_grid_row);
            break;
        case ImportMode::Replace:
            plan.rows_kept = 0;
            plan.rows_after = plan.written;
            break;
        case ImportMode::Append:
            plan.rows_kept = existing;
            plan.rows_after = plan.last_grid_row;
            break;
    }
}

}  // namespace

std::optional<ImportPlan> plan_sheet_import(const files::Sheet& sheet, bool text_file,
                                            const ImportOptions& options, const GridShape& grid,
                                            PlanError* error) {
    const int markers = static_cast<int>(options.markers.size());
    if (markers == 0) {
        if (error != nullptr) {
            error->message = text::gbk("每行至少要导入一个标记。");
        }
        return std::nullopt;
    }
    if (options.first_row < 1 || options.first_row > files::kMaxSheetRow) {
        if (error != nullptr) {
            error->message = text::gbk(text::Format("起始行应在1-%d之间！", files::kMaxSheetRow));
        }
        return std::nullopt;
    }
    std::vector<MarkerLines> lines;
    for (int j = 0; j < markers; ++j) {
        const MarkerTemplate& m = options.markers[static_cast<std::size_t>(j)];
        const std::string& repeat =
            options.repeats.empty()
                ? kDefaultRepeat
                : options
                      .repeats[std::min(static_cast<std::size_t>(j), options.repeats.size() - 1)];
        std::optional<Line> l1 = compile(m.line1, 0, j, markers, error);
        if (!l1) {
            return std::nullopt;
        }
        std::optional<Line> l2 = compile(m.line2, 1, j, markers, error);
        if (!l2) {
            return std::nullopt;
        }
        if (!fixed_text_fits(*l1, *l2, j, markers, error)) {
            return std::nullopt;
        }
        std::optional<Line> rp = compile(repeat, 2, j, markers, error);
        if (!rp) {
            return std::nullopt;
        }
        lines.push_back({std::move(*l1), std::move(*l2), std::move(*rp)});
    }

    ImportPlan plan;
    plan.mode = options.mode.value_or(text_file ? ImportMode::Replace : ImportMode::Overwrite);
    plan.blank = options.blank.value_or(text_file ? BlankRows::Skip : BlankRows::Stop);
    plan.first_row = options.first_row;
    plan.markers_per_row = markers;
    plan.sheet_rows = static_cast<int>(sheet.rows.size());
    // A workbook gives the rows of one range, as A1:C1000 from row 1; a text file's records are
    // read until enough markers are written.
    const int last_row = text_file ? plan.sheet_rows : options.first_row + files::kSheetRows - 1;
    const Source src{sheet.rows, sheet.more_rows, text_file, options.first_row, last_row};
    Planner planner(src, std::move(lines), grid, plan);
    planner.Order(options.sort, options.merge);
    planner.Run(plan.mode == ImportMode::Append ? static_cast<int>(grid.row_bytes.size()) : 0);
    planner.PlaceOrdered();
    finish(plan, grid);
    return plan;
}

ImportPlan plan_paste(const std::vector<files::SheetRow>& rows, int first_grid_row,
                      const GridShape& grid) {
    ImportPlan plan;
    plan.sheet_rows = static_cast<int>(rows.size());
    std::vector<MarkerLines> lines;
    lines.push_back({*compile("{A}", 0, 0, 1, nullptr), *compile("{B}", 1, 0, 1, nullptr),
                     *compile("{C}", 2, 0, 1, nullptr)});
    const Source src{rows, false, false, 1, plan.sheet_rows};
    Planner planner(src, std::move(lines), grid, plan);
    planner.Run(first_grid_row - 1);
    finish(plan, grid);
    return plan;
}

std::string rows_text(int first, int last) {
    return first == last ? text::Format("第%d行", first) : text::Format("第%d-%d行", first, last);
}

std::string read_end_text(const ImportPlan& plan) {
    const std::string row = rows_text(plan.end_row, plan.end_row);
    switch (plan.end) {
        case ReadEnd::SheetEnd:
            return {};
        case ReadEnd::BlankRow:
            return text::gbk(row + "：空行结束" +
                             (plan.end_on_value ? "（所用的列中是逻辑值或错误值）" : ""));
        case ReadEnd::LastRow:
            return text::gbk(row + "：已到最大行数，其后各行未导入");
        case ReadEnd::RowsCut:
            // The rows one import reads, or the rows the reader keeps, end above more data.
            return text::gbk(row + "以下还有内容，未读入");
    }
    return {};
}

std::vector<std::string> rows_not_imported(const ImportPlan& plan) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& utf8) { lines.push_back(text::gbk(utf8)); };
    for (const std::string& note : plan.notes) {
        lines.push_back(text::gbk("说明：") + note);
    }
    if (plan.first_row > 1) {
        add(rows_text(1, plan.first_row - 1) + "：在起始行之前，未读");
    }
    for (const PlannedRow& row : plan.rows) {
        if (row.status == RowStatus::Skipped) {
            add(rows_text(row.sheet_row, row.sheet_row) + "：空行跳过");
            continue;
        }
        for (int k = 0; k < row.marker_count; ++k) {
            const PlannedMarker& m = plan.markers[static_cast<std::size_t>(row.first_marker + k)];
            if (m.status == MarkerStatus::Written) {
                continue;
            }
            std::string where = rows_text(row.sheet_row, row.sheet_row);
            if (plan.markers_per_row > 1) {
                where += text::Format("第%d个标记", m.marker + 1);
            }
            lines.push_back(text::gbk(where + "：") + marker_result_text(m));
        }
    }
    // Where reading ended, in the dialog's words, when it left rows unread; rows past the grid's
    // last row that were read are listed above, each with its marker.
    const int after = plan.end_row + 1;
    const bool rows_after = after <= plan.sheet_rows;
    switch (plan.end) {
        case ReadEnd::SheetEnd:
            break;
        case ReadEnd::BlankRow:
            lines.push_back(read_end_text(plan));
            if (rows_after) {
                add(rows_text(after, plan.sheet_rows) + "：在空行之后，未读");
            }
            break;
        case ReadEnd::LastRow:
            if (plan.past_last_row == 0 && plan.end_row <= plan.sheet_rows) {
                lines.push_back(read_end_text(plan));
            }
            break;
        case ReadEnd::RowsCut:
            lines.push_back(read_end_text(plan));
            break;
    }
    return lines;
}

}  // namespace qvprt::importing
