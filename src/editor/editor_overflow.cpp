// The last check before a job goes out: a segment whose text is wider than its fixed length
// prints clipped, and nothing on the printer tells the user so.
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "layout/measure.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::editor {

namespace {
// Row numbers the question names; the rest are told by the count alone.
constexpr std::size_t kNamedRows = 8;
}  // namespace

std::vector<int> Editor::OverflowingRows(const layout::CompiledJob& job) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < job.records.size(); ++i) {
        const model::SegmentNode& n = job.records[i];
        if (model::is_printable(n) && layout::record_overflows(n, job.settings)) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

bool Editor::ConfirmOverflow(const layout::CompiledJob& job) {
    const std::vector<int> rows = OverflowingRows(job);
    if (rows.empty()) {
        return true;
    }
    std::string named;
    for (std::size_t i = 0; i < rows.size() && i < kNamedRows; ++i) {
        named += (i == 0 ? "" : "、") + std::to_string(rows[i] + 1);
    }
    if (rows.size() > kNamedRows) {
        named += "…";
    }
    const std::string question = text::Format("有%d段内容超出段长（第%s段），是否继续？",
                                              static_cast<int>(rows.size()), named.c_str());
    if (prompts_.AskYesNo(text::gbk(question), text::gbk("提示"))) {
        return true;
    }
    // The user goes to mend the first of them.
    MakeRowCurrent(rows.front());
    last_outcome_ = Outcome::Cancelled;
    return false;
}

}  // namespace qvprt::editor
