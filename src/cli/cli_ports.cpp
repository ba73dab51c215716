#include "cli/cli_ports.h"

#include <algorithm>

#include "import/import_session.h"
#include "text/gbk.h"

namespace qvprt::cli {

namespace {

// Converts to UTF-8 first, so CR and LF are tested on UTF-8 bytes. A run of breaks becomes one
// space only when something precedes it and text follows it, so "a\r\nb\n" yields "a b" and
// leading or trailing breaks vanish.
std::string OneLine(std::string_view gbk_text) {
    std::string utf8 = text::gbk_to_utf8(gbk_text);
    std::string line;
    bool pending_break = false;
    for (const char c : utf8) {
        if (c == '\r' || c == '\n') {
            pending_break = true;
            continue;
        }
        if (pending_break && !line.empty()) {
            line += ' ';
        }
        pending_break = false;
        line += c;
    }
    return line;
}

}  // namespace

std::string message_line(std::string_view gbk_text, std::string_view gbk_caption) {
    return OneLine(gbk_caption) + ": " + OneLine(gbk_text);
}

void CliPrompts::ShowMessage(std::string_view text, std::string_view caption, editor::MessageIcon) {
    std::fprintf(err_, "%s\n", message_line(text, caption).c_str());
}

bool CliPrompts::AskYesNo(std::string_view text, std::string_view caption) {
    std::fprintf(err_, "%s\n", message_line(text, caption).c_str());
    // Segments that overflow their length: a script's output goes on as after the window's 是,
    // the question above standing as its warning.
    if (text.find(text::gbk("段内容超出段长")) != std::string_view::npos) {
        return true;
    }
    // Exact match only: the same question with any added text falls through to No.
    return text == text::gbk("是否删除当前内容？");
}

editor::Answer CliPrompts::AskYesNoCancel(std::string_view text, std::string_view caption) {
    std::fprintf(err_, "%s\n", message_line(text, caption).c_str());
    // Cancel is never returned, so the caller always takes its No branch.
    return editor::Answer::No;
}

std::optional<std::string> CliPrompts::NextFile() {
    if (files_.empty()) {
        return std::nullopt;
    }
    // The front path is moved out and popped, so each queued path reaches exactly one chooser.
    std::string path = std::move(files_.front());
    files_.pop_front();
    return path;
}

std::optional<std::string> CliPrompts::ChooseOpenFile(const editor::FileChooser&) {
    return NextFile();
}

std::optional<std::string> CliPrompts::ChooseSaveFile(const editor::FileChooser&) {
    return NextFile();
}

bool CliPrompts::ConfigureImport(importing::ImportSession& session) {
    // The preset's QElectroTech sheet is used only when no --sheet was given and the opened file
    // is of that kind. Once copied into sheet_, it stays there for later imports in the same run.
    if (!sheet_ && !qet_sheet_.empty() && session.sheet().kind == files::SheetKind::Qet) {
        sheet_ = qet_sheet_;
    }
    if (!sheet_) {
        return true;
    }
    const std::vector<std::string>& names = session.sheet().sheet_names;
    // A sheet called "2" is that sheet, not the second one; "sheet1" is "Sheet1" when no sheet
    // has the very name.
    auto lower = [](std::string s) {
        for (char& c : s) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return s;
    };
    // An exact name is tried first, then a match that ignores case for ASCII letters only. For
    // example, "sheet1" finds "Sheet1" unless some sheet is named exactly "sheet1".
    auto found = std::find(names.begin(), names.end(), *sheet_);
    if (found == names.end()) {
        const std::string wanted = lower(*sheet_);
        found = std::find_if(names.begin(), names.end(),
                             [&](const std::string& n) { return lower(n) == wanted; });
    }
    int index = found != names.end() ? static_cast<int>(found - names.begin()) : -1;
    // Tried only when no name matched. Up to five digits are read as a number from 1, so "2"
    // selects index 1 when there are at least two sheets. The length cap keeps stoi within int
    // range.
    if (index < 0 && !sheet_->empty() && sheet_->size() <= 5 &&
        std::all_of(sheet_->begin(), sheet_->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = std::stoi(*sheet_);
        if (n >= 1 && n <= static_cast<int>(names.size())) {
            index = n - 1;
        }
    }
    if (index < 0) {
        // A few of them, each cut short: a workbook may hold thousands of long names.
        constexpr std::size_t kNamed = 5;
        constexpr std::size_t kNameBytes = 31;
        auto shown = [&](std::size_t i) {
            std::string n = names[i];
            if (n.size() > kNameBytes) {
                std::size_t cut = kNameBytes;
                // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on the
                // start of a character. n[cut] is in range because the size is above 31.
                while (cut > 0 && (static_cast<unsigned char>(n[cut]) & 0xC0) == 0x80) {
                    --cut;  // not inside a character
                }
                n = n.substr(0, cut) + "…";
            }
            return std::to_string(i + 1) + " '" + n + "'";
        };
        std::string list;
        // The first five are listed; when there are more, the last one follows. For example, 8
        // sheets give 1–5, "…", 8, while exactly 6 give 1–6 with no ellipsis.
        for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
            list += (i > 0 ? ", " : "") + shown(i);
        }
        if (names.size() > kNamed) {
            list += (names.size() > kNamed + 1 ? ", …, " : ", ") + shown(names.size() - 1);
        }
        // The requested name is capped at 64 bytes in the message, and the text is kept for
        // import_refusal().
        import_refusal_ = "--sheet '" + std::string(*sheet_).substr(0, 64) + "'：文件“" +
                          session.path() + "”中没有这个工作表；它有" +
                          std::to_string(names.size()) + "个工作表：" + list;
        return false;
    }
    // The options are rewritten only when the index differs from the one the session already
    // reads.
    if (index != session.sheet().sheet_index) {
        importing::ImportOptions o = session.options();
        o.read.sheet = index;
        session.SetOptions(o);
    }
    return true;
}

void CliView::RunPosted() {
    while (!posted_.empty()) {
        auto call = std::move(posted_.front());
        // Each call leaves the queue before it runs, so calls that post further calls are run in
        // order by this same loop.
        posted_.erase(posted_.begin());
        call();
    }
}

void CliStatus::SetStatusText(std::string_view text) {
    if (verbose_ && !text.empty()) {
        std::fprintf(err_, "status: %s\n", text::gbk_to_utf8(text).c_str());
    }
}

void CliStatus::ShowProgress(std::string_view text, int done, int total) {
    // A part is printed only when its text differs from the last one seen, so repeated ticks of
    // one part give a single line. last_part_ is updated even when not verbose.
    if (verbose_ && !text.empty() && text != last_part_) {
        std::fprintf(err_, "part: %s (%d/%d)\n", text::gbk_to_utf8(text).c_str(), done, total);
    }
    last_part_ = text;
}

}  // namespace qvprt::cli
