// Web pages that web systems and Excel save as ".xls" or ".htm": every <table> is a sheet, in
// document order, named by its caption or "表1", "表2"... A table inside a cell of another is a
// sheet of its own, and its text stays out of the outer cell.
//
// libxml2's HTML parser reads the page as browsers forgive it (unclosed cells and rows, stray
// tags), through its SAX interface so that no tree of the page is built: a cell's text is all that
// is kept. The page is converted to UTF-8 here, chunk by chunk, from its byte-order mark, its
// declared charset or, without either, UTF-8 or GBK as the text reads best; bytes that are no
// character of that encoding become U+FFFD.
#include <iconv.h>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/sheet_parts.h"

namespace qvprt::files::sheet {
namespace {

// Tables inside tables deeper than this are built to cost time; no report nests more than a few.
constexpr std::size_t kMaxTableNesting = 32;
constexpr std::size_t kChunkBytes = 256u << 10;

bool ascii_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// A tag, a comment or a run of text longer than kMaxTokenBytes, found in one pass.
bool has_long_run(std::string_view s) {
    std::size_t last = 0;  // where the text since the last markup begins
    std::size_t next_gt = 0;
    bool gt_known = false;
    for (std::size_t i = s.find('<');; i = s.find('<', i + 1)) {
        if ((i == std::string_view::npos ? s.size() : i) - last > kMaxTokenBytes) {
            return true;
        }
        if (i == std::string_view::npos) {
            return false;
        }
        if (s.substr(i, 4) == "<!--") {
            const std::size_t end = s.find("-->", i + 4);
            if ((end == std::string_view::npos ? s.size() : end) - i > kMaxTokenBytes) {
                return true;
            }
            if (end == std::string_view::npos) {
                return false;
            }
            i = end + 2;
            last = i;
            continue;
        }
        if (!gt_known || next_gt < i) {
            next_gt = s.find('>', i);
            gt_known = true;
        }
        if ((next_gt == std::string_view::npos ? s.size() : next_gt) - i > kMaxTokenBytes) {
            return true;
        }
        last = i;
    }
}

// End tags, or what could be one: "</" and a letter.
long long end_tags(std::string_view s) {
    long long n = 0;
    for (std::size_t i = s.find("</"); i != std::string_view::npos; i = s.find("</", i + 2)) {
        const unsigned char c = i + 2 < s.size() ? static_cast<unsigned char>(s[i + 2]) : 0;
        n += (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? 1 : 0;
    }
    return n;
}

// The charset a page declares in its first KB: a <meta> charset, or an XHTML page's XML
// declaration; empty when none.
std::string declared_charset(std::string_view page) {
    const std::string head = lower(page.substr(0, 4096));
    std::size_t at = 0;
    while ((at = head.find("charset", at)) != std::string::npos) {
        std::size_t i = at + 7;
        at = i;
        while (i < head.size() && ascii_space(static_cast<unsigned char>(head[i]))) {
            ++i;
        }
        if (i >= head.size() || head[i] != '=') {
            continue;
        }
        ++i;
        while (i < head.size() && (ascii_space(static_cast<unsigned char>(head[i])) ||
                                   head[i] == '"' || head[i] == '\'')) {
            ++i;
        }
        std::size_t end = i;
        while (end < head.size() &&
               (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' ||
                head[end] == '_' || head[end] == '.' || head[end] == ':')) {
            ++end;
        }
        if (end > i) {
            return head.substr(i, end - i);
        }
    }
    if (head.starts_with("<?xml")) {
        const std::size_t enc = head.find("encoding");
        const std::size_t close = head.find("?>");
        if (enc != std::string::npos && enc < close) {
            const std::size_t q = head.find_first_of("\"'", enc);
            const std::size_t e = q == std::string::npos ? q : head.find(head[q], q + 1);
            if (e != std::string::npos) {
                return head.substr(q + 1, e - q - 1);
            }
        }
    }
    return {};
}

// The iconv name of the page's encoding, and the length of its byte-order mark.
std::string page_encoding(std::string_view page, std::size_t& bom) {
    bom = 0;
    if (page.starts_with("\xEF\xBB\xBF")) {
        bom = 3;
        return "UTF-8";
    }
    if (page.starts_with("\xFF\xFE")) {
        bom = 2;
        return "UTF-16LE";
    }
    if (page.starts_with("\xFE\xFF")) {
        bom = 2;
        return "UTF-16BE";
    }
    const std::string declared = declared_charset(page);
    // GB2312 and GBK pages hold GBK characters whatever they declare; GB18030 reads them all.
    for (const char* gb : {"gb2312", "gbk", "x-gbk", "cp936", "gb_2312-80", "euc-cn", "gb18030"}) {
        if (declared == gb) {
            return "GB18030";
        }
    }
    // As browsers read them.
    for (const char* latin : {"iso-8859-1", "latin1", "us-ascii", "ascii", "windows-1252"}) {
        if (declared == latin) {
            return "CP1252";
        }
    }
    // A page without a byte-order mark is no UTF-16, whatever it says; nor UTF-32 or another
    // encoding of wide units, which a label in ASCII cannot be written in: browsers ignore such a
    // label, and so do we.
    const bool wide = declared.starts_with("utf-16") || declared.starts_with("utf-32") ||
                      declared.starts_with("utf16") || declared.starts_with("utf32") ||
                      declared.starts_with("ucs") || declared == "unicode" ||
                      declared.starts_with("utf-7") || declared.starts_with("utf7");
    if (!declared.empty() && !wide && declared != "utf-8" && declared != "utf8") {
        return declared;
    }
    if (wide) {
        return judge_text_encoding(page) == TextEncoding::Gbk ? "GB18030" : "UTF-8";
    }
    if (declared.empty() && judge_text_encoding(page) == TextEncoding::Gbk) {
        return "GB18030";
    }
    return "UTF-8";
}

// Converts the page to UTF-8 chunk by chunk; a sequence that is no character becomes U+FFFD.
class ToUtf8 {
  public:
    explicit ToUtf8(const std::string& from) : unit_(from.starts_with("UTF-16") ? 2 : 1) {
        cd_ = iconv_open("UTF-8", from.c_str());
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            cd_ = iconv_open("UTF-8", "UTF-8");  // an encoding iconv lacks: read as UTF-8
        }
    }
    ~ToUtf8() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;

    // The UTF-8 of `in`, `last` when nothing follows; an incomplete sequence at its end waits for
    // the next chunk.
    const std::string& convert(std::string_view in, bool last) {
        out_.clear();
        held_.append(in);
        char* src = held_.data();
        std::size_t left = held_.size();
        char buf[16384];
        while (left > 0 && cd_ != reinterpret_cast<iconv_t>(-1)) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out_.append(buf, static_cast<std::size_t>(dst - buf));
            if (r != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                continue;
            }
            if (errno == EINVAL && !last) {
                break;  // the rest of a sequence comes with the next chunk
            }
            // The whole code unit goes: one byte of a UTF-16 unit would read the rest shifted.
            out_ += "\xEF\xBF\xBD";
            const std::size_t skip = std::min(unit_, left);
            src += skip;
            left -= skip;
        }
        held_.erase(0, held_.size() - left);
        return out_;
    }

  private:
    std::size_t unit_;  // bytes of a code unit
    iconv_t cd_;
    std::string held_;
    std::string out_;
};

// Takes the end tags of <html> and <body> out of the page as it is parsed. libxml2's push parser
// reads nothing after the end of the <html> element, where a page that is several pages end to
// end, as some web systems write them, has its other tables.
class EndTagFilter {
  public:
    const std::string& feed(std::string_view in, bool last) {
        held_.append(in);
        out_.clear();
        std::size_t from = 0;
        for (std::size_t lt = held_.find("</"); lt != std::string::npos;
             lt = held_.find("</", lt + 2)) {
            std::size_t i = lt + 2;
            std::size_t name = 0;
            bool partial = false;
            for (const char* tag : {"html", "body"}) {
                const std::size_t n = std::min<std::size_t>(4, held_.size() - i);
                if (lower(std::string_view(held_).substr(i, n)) == std::string_view(tag, n)) {
                    partial = n < 4;
                    name = n == 4 ? 4 : 0;
                    break;
                }
            }
            if (partial && !last) {
                break;  // the tag may go on in the next chunk
            }
            if (name == 0) {
                continue;
            }
            i += name;
            while (i < held_.size() && i - lt < 64 &&
                   ascii_space(static_cast<unsigned char>(held_[i]))) {
                ++i;
            }
            if (i >= held_.size() && !last && i - lt < 64) {
                break;
            }
            if (i < held_.size() && held_[i] == '>') {
                out_.append(held_, from, lt - from);
                from = i + 1;
                lt = i - 1;
            }
        }
        // Whatever could begin a tag that a later chunk ends waits for it.
        std::size_t keep = held_.size();
        if (!last) {
            const std::size_t lt = held_.rfind('<');
            keep =
                lt != std::string::npos && lt >= from && held_.size() - lt < 64 ? lt : held_.size();
        }
        out_.append(held_, from, keep - from);
        held_.erase(0, keep);
        return out_;
    }

  private:
    std::string held_;
    std::string out_;
};

// Counts the attributes of each start tag in the page as libxml2 will read it, before it does:
// libxml2 checks each attribute against all earlier ones of its tag. It also counts end tags,
// which libxml2 looks for through all open elements, and reports past the error it raises for each
// that closes none. The tokens follow libxml2's,
// so that no quote or '>' it reads otherwise can hide a tag from the count: a name of its
// characters (each 100 of them a name of its own), a value quoted only after '=', anything else
// passed over to the next blank; comments, declarations, end tags and the text of <script> and
// <style> passed over as it passes over them.
class MarkupCounter {
  public:
    void feed(std::string_view s) {
        for (std::size_t i = 0; i < s.size() && !too_many(); ++i) {
            step(static_cast<unsigned char>(s[i]));
        }
    }
    bool too_many() const { return too_many_ || too_many_end_tags_; }
    bool too_many_end_tags() const { return too_many_end_tags_; }

  private:
    enum class State : unsigned char {
        Text,
        Open,     // after '<'
        EndOpen,  // after "</"
        PiOpen,   // after "<?"
        Bang,     // after "<!"
        Comment,  // after "<!--"
        Skip,     // to the next '>'
        TagName,
        Between,  // where an attribute may begin
        Name,
        AfterName,
        AfterEquals,
        Quoted,
        Unquoted,
        Bogus,   // what is no attribute, to the next blank
        Raw,     // the text of <script> or <style>
        RawEnd,  // after "</" and the element's name in it
    };

    static unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }
    static bool letter(unsigned char c) { return lower(c) >= 'a' && lower(c) <= 'z'; }
    static bool name_char(unsigned char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
    }
    static bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void spend() { too_many_ = ++count_ > kMaxAttributesPerElement; }

    void end_tag(bool empty) {
        state_ = !raw_.empty() && !empty ? State::Raw : State::Text;
        raw_at_ = 0;
    }

    void step(unsigned char c) {
        switch (state_) {
            case State::Text:
                if (c == '<') {
                    state_ = State::Open;
                }
                return;
            case State::Open:
                if (letter(c)) {
                    state_ = State::TagName;
                    tag_.assign(1, static_cast<char>(lower(c)));
                    name_length_ = 1;
                    count_ = 0;
                    return;
                }
                state_ = c == '!'   ? State::Bang
                         : c == '/' ? State::EndOpen
                         : c == '?' ? State::PiOpen
                         : c == '<' ? State::Open
                                    : State::Text;
                dashes_ = 0;
                return;
            case State::EndOpen:
                if (letter(c)) {
                    too_many_end_tags_ = ++end_tags_ > kMaxXmlElements;
                }
                [[fallthrough]];
            case State::PiOpen:
                // An end tag or instruction without a name is text.
                state_ = letter(c) || (state_ == State::PiOpen && (c == '_' || c == ':'))
                             ? State::Skip
                         : c == '<' ? State::Open
                                    : State::Text;
                return;
            case State::Bang:
                if (c == '-' && dashes_ == 0) {
                    dashes_ = 1;
                    return;
                }
                state_ = c == '-' ? State::Comment : c == '>' ? State::Text : State::Skip;
                dashes_ = 0;
                return;
            case State::Comment:
                // Ends at "-->" or "--!>".
                if (c == '>' && (dashes_ >= 2 || bang_after_dashes_)) {
                    state_ = State::Text;
                }
                bang_after_dashes_ = c == '!' && dashes_ >= 2;
                dashes_ = c == '-' ? dashes_ + 1 : 0;
                return;
            case State::Skip:
                if (c == '>') {
                    state_ = State::Text;
                }
                return;
            case State::TagName:
                if (name_char(c)) {
                    if (tag_.size() < 8) {
                        tag_ += static_cast<char>(lower(c));
                    }
                    if (++name_length_ % 100 == 0) {
                        spend();
                    }
                    return;
                }
                raw_ = tag_ == "script"  ? std::string_view("script")
                       : tag_ == "style" ? std::string_view("style")
                                         : std::string_view();
                break;
            case State::Name:
                if (name_char(c)) {
                    if (++name_length_ % 100 == 0) {
                        spend();
                    }
                    return;
                }
                state_ = State::AfterName;
                [[fallthrough]];
            case State::AfterName:
                if (blank(c)) {
                    return;
                }
                if (c == '=') {
                    state_ = State::AfterEquals;
                    return;
                }
                break;
            case State::AfterEquals:
                if (blank(c)) {
                    return;
                }
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::Quoted;
                    return;
                }
                if (c == '>') {
                    break;
                }
                state_ = State::Unquoted;
                return;
            case State::Quoted:
                if (c == quote_) {
                    state_ = State::Between;
                }
                return;
            case State::Unquoted:
                if (blank(c)) {
                    state_ = State::Between;
                } else if (c == '>') {
                    end_tag(false);
                }
                return;
            case State::Bogus:
                if (blank(c)) {
                    state_ = State::Between;
                } else if (c == '>') {
                    end_tag(slash_);
                }
                slash_ = c == '/';
                return;
            case State::Raw:
                // Ends at "</" and the element's name, in any case, unless the name goes on.
                if (raw_at_ < 2) {
                    raw_at_ = c == "</"[raw_at_] ? raw_at_ + 1 : c == '<' ? 1 : 0;
                } else if (raw_at_ - 2 < raw_.size() &&
                           lower(c) == static_cast<unsigned char>(raw_[raw_at_ - 2])) {
                    if (++raw_at_ - 2 == raw_.size()) {
                        state_ = State::RawEnd;
                    }
                } else {
                    raw_at_ = c == '<' ? 1 : 0;
                }
                return;
            case State::RawEnd:
                if (name_char(c)) {
                    state_ = State::Raw;
                    raw_at_ = 0;
                } else {
                    raw_ = {};
                    state_ = c == '>' ? State::Text : State::Skip;
                }
                return;
            case State::Between:
                break;
        }
        // Where an attribute may begin; the character that ended the last token is read here.
        state_ = State::Between;
        if (blank(c)) {
            return;
        }
        if (c == '>') {
            end_tag(false);
        } else if (letter(c) || c == '_' || c == ':' || c == '.') {
            state_ = State::Name;
            name_length_ = 1;
            spend();
        } else {
            state_ = State::Bogus;
            slash_ = c == '/';
        }
    }

    State state_ = State::Text;
    unsigned char quote_ = 0;
    int dashes_ = 0;
    bool bang_after_dashes_ = false;
    bool slash_ = false;  // the last character of a bogus token was '/'
    std::string tag_;
    std::string_view raw_;    // "script" or "style" while in such a tag or its text
    std::size_t raw_at_ = 0;  // characters of "</" and raw_ matched
    std::size_t name_length_ = 0;
    int count_ = 0;
    bool too_many_ = false;
    long long end_tags_ = 0;
    bool too_many_end_tags_ = false;
};

// A cell's or caption's text as a spreadsheet shows the page: runs of ASCII white space are one
// space, <br> a line break, each line trimmed; U+00A0 and other characters kept.
class CellText {
  public:
    void add(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (ascii_space(c)) {
                space_ = true;
                continue;
            }
            // Kept a little past the cap, so that the cut falls on a whole character.
            if (out_.size() > kMaxCellTextBytes + 4) {
                continue;
            }
            if (space_ && !line_start_) {
                out_ += ' ';
            }
            space_ = false;
            line_start_ = false;
            out_ += static_cast<char>(c);
        }
    }
    void line_break() {
        if (out_.size() <= kMaxCellTextBytes + 4) {
            out_ += '\n';
        }
        space_ = false;
        line_start_ = true;
    }
    std::string take() {
        const std::size_t from = out_.find_first_not_of('\n');
        std::string s =
            from == std::string::npos ? std::string() : capped(std::string_view(out_).substr(from));
        while (!s.empty() && s.back() == '\n') {
            s.pop_back();
        }
        clear();
        return s;
    }
    void clear() {
        out_.clear();
        space_ = false;
        line_start_ = true;
    }

  private:
    std::string out_;
    bool space_ = false;
    bool line_start_ = true;
};

long long span_attr(const xmlChar** atts, const char* name, long long max) {
    for (int i = 0; atts != nullptr && atts[i] != nullptr; i += 2) {
        if (std::strcmp(reinterpret_cast<const char*>(atts[i]), name) == 0 &&
            atts[i + 1] != nullptr) {
            // As browsers read it: leading digits, anything else or below 1 is 1.
            long long v = 0;
            for (const xmlChar* p = atts[i + 1]; *p >= '0' && *p <= '9' && v <= max; ++p) {
                v = v * 10 + (*p - '0');
            }
            return std::clamp<long long>(v, 1, max);
        }
    }
    return 1;
}

struct Table {
    int index = 0;
    SheetBuilder* keep = nullptr;  // the table read
    CellText caption;
    bool in_caption = false;
    long long row = -1;  // the current row, -1 before the first
    long long column = 0;
    // Per column, the first row not covered by a rowspan from above.
    std::vector<long long> covered_until;
    long long spans_until = 0;  // the last of covered_until
    bool in_cell = false;
    long long cell_row = 0, cell_column = 0, colspan = 1, rowspan = 1;
    CellText text;
};

// Elements whose content a browser shows as text, or not at all: a table in them is no table.
bool hides_markup(const char* name) {
    static constexpr const char* kNames[] = {"textarea",  "title",    "xmp",
                                             "plaintext", "noscript", "template",
                                             "iframe",    "noembed",  "noframes"};
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [name](const char* n) { return std::strcmp(n, name) == 0; });
}

bool row_group(const char* name) {
    return std::strcmp(name, "thead") == 0 || std::strcmp(name, "tbody") == 0 ||
           std::strcmp(name, "tfoot") == 0;
}

struct Page {
    int wanted = -1;
    int hidden = 0;  // elements open that hide their markup
    std::vector<std::string> names;
    std::vector<Table> open;  // the tables the parser is in, innermost last
    SheetBuilder sheet;
    long long elements = 0;
    int depth = 0;  // elements open, as libxml2 opens and closes them
    Parsed failure;
    htmlParserCtxtPtr ctxt = nullptr;

    void fail(Parsed p) {
        if (failure.error == SheetError::None) {
            failure = std::move(p);
        }
        xmlStopParser(ctxt);
    }

    void start_cell(Table& t, const xmlChar** atts) {
        end_cell(t);
        if (t.row < 0) {
            t.row = 0;  // a cell before any row begins the first
        }
        t.in_cell = true;
        t.text.clear();
        if (t.keep == nullptr) {
            return;
        }
        long long col = t.column;
        while (col < kMaxSheetColumns && t.covered_until[static_cast<std::size_t>(col)] > t.row) {
            ++col;
        }
        t.cell_row = t.row;
        t.cell_column = col;
        t.colspan = span_attr(atts, "colspan", kMaxSheetColumns);
        t.rowspan = span_attr(atts, "rowspan", kMaxSheetRow);
    }

    void end_cell(Table& t) {
        if (!t.in_cell) {
            return;
        }
        t.in_cell = false;
        if (t.keep == nullptr) {
            return;
        }
        SheetCell c;
        c.text = t.text.take();
        if (!c.text.empty()) {
            c.type = CellType::String;
        }
        if (!t.keep->put(t.cell_row, t.cell_column, std::move(c))) {
            fail(t.keep->failure());
            return;
        }
        const long long end = std::min<long long>(t.cell_column + t.colspan, kMaxSheetColumns);
        if (t.rowspan > 1) {
            for (long long col = t.cell_column; col < end; ++col) {
                long long& until = t.covered_until[static_cast<std::size_t>(col)];
                until = std::max(until, t.cell_row + t.rowspan);
            }
            t.spans_until = std::max(t.spans_until, t.cell_row + t.rowspan);
        }
        t.column = end;
    }

    // A row group (thead, tbody, tfoot) begins or ends: a rowspan ends with its group, as in a
    // browser, and covers no row of the next.
    static void end_row_group(Table& t) {
        const long long next = t.row + 1;
        if (t.keep == nullptr || t.spans_until <= next) {
            return;  // no span reaches past: nothing to cut (a page of many groups stays linear)
        }
        for (long long& until : t.covered_until) {
            until = std::min(until, next);
        }
        t.spans_until = next;
    }

    void start(const char* name, const xmlChar** atts) {
        if (++elements > kMaxXmlElements) {
            fail(too_many("HTML元素", kMaxXmlElements));
            return;
        }
        if (hidden > 0 || hides_markup(name)) {
            hidden += hides_markup(name) ? 1 : 0;
            return;
        }
        if (std::strcmp(name, "table") == 0) {
            if (open.size() >= kMaxTableNesting) {
                fail(failed(SheetError::TooComplex,
                            "表格嵌套超过" + std::to_string(kMaxTableNesting) + "层"));
                return;
            }
            if (names.size() >= static_cast<std::size_t>(kMaxSheetsInBook)) {
                fail(too_many("表格", kMaxSheetsInBook));
                return;
            }
            // The outer cell's text goes on after the table as after a space.
            if (!open.empty() && open.back().in_cell) {
                open.back().text.add(" ", 1);
            }
            Table& t = open.emplace_back();
            t.index = static_cast<int>(names.size());
            names.emplace_back();
            if (t.index == std::max(wanted, 0)) {
                t.keep = &sheet;
                t.covered_until.assign(kMaxSheetColumns, 0);
            }
            return;
        }
        if (open.empty()) {
            return;
        }
        Table& t = open.back();
        if (std::strcmp(name, "td") == 0 || std::strcmp(name, "th") == 0) {
            start_cell(t, atts);
        } else if (row_group(name)) {
            end_cell(t);
            end_row_group(t);
        } else if (std::strcmp(name, "tr") == 0) {
            end_cell(t);
            ++t.row;
            t.column = 0;
        } else if (std::strcmp(name, "br") == 0) {
            if (t.in_cell) {
                t.text.line_break();
            } else if (t.in_caption) {
                t.caption.add(" ", 1);
            }
        } else if (std::strcmp(name, "caption") == 0) {
            t.in_caption = true;
        }
    }

    void end(const char* name) {
        if (hidden > 0) {
            hidden -= hides_markup(name) ? 1 : 0;
            return;
        }
        if (open.empty()) {
            return;
        }
        Table& t = open.back();
        if (std::strcmp(name, "td") == 0 || std::strcmp(name, "th") == 0 ||
            std::strcmp(name, "tr") == 0) {
            end_cell(t);
        } else if (row_group(name)) {
            end_cell(t);
            end_row_group(t);
        } else if (std::strcmp(name, "caption") == 0) {
            t.in_caption = false;
        } else if (std::strcmp(name, "table") == 0) {
            end_cell(t);
            std::string caption = t.caption.take();
            std::replace(caption.begin(), caption.end(), '\n', ' ');
            names[static_cast<std::size_t>(t.index)] =
                caption.empty() ? "表" + std::to_string(t.index + 1) : std::move(caption);
            open.pop_back();
        }
    }

    void text(const char* s, int n) {
        if (open.empty() || n <= 0 || hidden > 0) {
            return;
        }
        Table& t = open.back();
        if (t.in_cell) {
            t.text.add(s, static_cast<std::size_t>(n));
        } else if (t.in_caption) {
            t.caption.add(s, static_cast<std::size_t>(n));
        }
    }
};

Page& page_of(void* ctx) {
    return *static_cast<Page*>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
}

void on_start(void* ctx, const xmlChar* name, const xmlChar** atts) {
    Page& p = page_of(ctx);
    if (++p.depth > kMaxPageDepth) {
        p.fail(failed(SheetError::TooComplex,
                      "网页元素嵌套超过" + std::to_string(kMaxPageDepth) + "层"));
        return;
    }
    p.start(reinterpret_cast<const char*>(name), atts);
}
void on_end(void* ctx, const xmlChar* name) {
    Page& p = page_of(ctx);
    --p.depth;
    p.end(reinterpret_cast<const char*>(name));
}
void on_text(void* ctx, const xmlChar* s, int n) {
    page_of(ctx).text(reinterpret_cast<const char*>(s), n);
}
// Comments and processing instructions cost the parser as much as elements do: they count
// against the same budget.
void on_other(Page& p) {
    if (++p.elements > kMaxXmlElements) {
        p.fail(too_many("HTML元素、注释、处理指令和标记错误", kMaxXmlElements));
    }
}
void on_comment(void* ctx, const xmlChar*) {
    on_other(page_of(ctx));
}
void on_instruction(void* ctx, const xmlChar*, const xmlChar*) {
    on_other(page_of(ctx));
}
// A page as browsers forgive it has errors to spare; none is worth a word. Each costs libxml2
// a formatted message, more than an element does, so they count against the budget too: a page
// of nothing but "<?>" is millions of them. The global handler's calls come without a parser.
void on_message(void*, const char*, ...) {}
void on_error(void* ctx, xmlErrorPtr) {
    if (ctx != nullptr) {
        on_other(page_of(ctx));
    }
}

struct CtxtFree {
    void operator()(htmlParserCtxtPtr c) const { htmlFreeParserCtxt(c); }
};

}  // namespace

Parsed parse_html(Bytes bytes, int sheet) {
    std::string_view page(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (has_long_run(page)) {
        return failed(SheetError::TooComplex, "网页中有超过" +
                                                  std::to_string(kMaxTokenBytes >> 20) +
                                                  "MB的标记、注释或不含标记的文字");
    }
    // Counted again as the page is parsed (a UTF-16 page has no "</" in its bytes); here, before
    // libxml2 has spent its time on the first two million.
    if (end_tags(page) > kMaxXmlElements) {
        return too_many("HTML结束标记", kMaxXmlElements);
    }
    std::size_t bom = 0;
    ToUtf8 utf8(page_encoding(page, bom));
    EndTagFilter filter;
    MarkupCounter markup;
    page.remove_prefix(bom);

    xmlInitParser();
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = on_start;
    sax.endElement = on_end;
    sax.characters = on_text;
    sax.comment = on_comment;
    sax.processingInstruction = on_instruction;
    sax.ignorableWhitespace = on_text;
    sax.warning = on_message;
    sax.error = on_message;
    sax.fatalError = on_message;
    sax.serror = on_error;
    sax.initialized = XML_SAX2_MAGIC;
    Page p;
    p.wanted = sheet;
    const std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(
        htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (ctxt == nullptr) {
        return failed(SheetError::TooComplex);
    }
    p.ctxt = ctxt.get();
    ctxt->_private = &p;
    // The page is UTF-8 by now, whatever its <meta> says; nothing is fetched.
    htmlCtxtUseOptions(ctxt.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    // Errors libxml2 reports without a parser go to its global handler, which would print them.
    // Put back on every way out, refusals included.
    struct RestoreErrorFunc {
        xmlStructuredErrorFunc saved = xmlStructuredError;
        void* saved_context = xmlStructuredErrorContext;
        ~RestoreErrorFunc() { xmlSetStructuredErrorFunc(saved_context, saved); }
    } const restore;
    xmlSetStructuredErrorFunc(nullptr, on_error);
    long long converted = 0;
    for (std::size_t at = 0;; at += kChunkBytes) {
        const bool last = at + kChunkBytes >= page.size();
        const std::string& chunk = filter.feed(
            utf8.convert(page.substr(std::min(at, page.size()), kChunkBytes), last), last);
        // The file's limit holds for the page as it is read: a byte that is no character grows
        // to three as U+FFFD.
        converted += static_cast<long long>(chunk.size());
        if (converted > kMaxSheetFileBytes) {
            return failed(
                SheetError::TooComplex,
                "网页转换为UTF-8后超过" + std::to_string(kMaxSheetFileBytes >> 20) + "MB");
        }
        markup.feed(chunk);
        if (markup.too_many_end_tags()) {
            return too_many("HTML结束标记", kMaxXmlElements);
        }
        if (markup.too_many()) {
            return failed(
                SheetError::TooComplex,
                "网页中有属性超过" + std::to_string(kMaxAttributesPerElement) + "个的标记");
        }
        htmlParseChunk(ctxt.get(), chunk.data(), static_cast<int>(chunk.size()), last ? 1 : 0);
        if (last || p.failure.error != SheetError::None || ctxt->disableSAX != 0) {
            break;
        }
    }
    if (p.failure.error != SheetError::None) {
        return p.failure;
    }
    // Tables the page leaves open end with it, as do the elements that hid markup: a <title>
    // left open would otherwise keep every table's end from counting.
    p.hidden = 0;
    while (!p.open.empty()) {
        p.end("table");
    }
    if (p.failure.error != SheetError::None) {
        return p.failure;
    }
    if (p.names.empty()) {
        return failed(SheetError::Html);
    }
    Parsed out;
    if (!choose_sheet(out, std::move(p.names), 0, sheet)) {
        return out;
    }
    out.sheet = p.sheet.take(out.sheet_names[static_cast<std::size_t>(out.sheet_index)]);
    return out;
}

}  // namespace qvprt::files::sheet
