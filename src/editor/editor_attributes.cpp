// The segment attribute panel: length, repeat, font size, scaling, decoration, direction and the
// font library, applied to the current segment or to it and every segment below.
#include <string>

#include "editor/Editor.h"
#include "layout/measure.h"
#include "text/bytes.h"
#include "text/format.h"
#include "text/gbk.h"

namespace qvprt::editor {

using model::SegmentNode;

// Hands apply each segment from the current one down, made editable through job_.Edit, together
// with its row. The row starts at current_row_ and steps with each node, so current_row_ and
// current_segment_ must name the same segment. With current_only set, only the first segment is
// visited; with no current segment, none is.
template <typename F>
void Editor::ScopeWalk(F&& apply) {
    // A cursor of this walk alone: no command reads where the last one stopped.
    int row = current_row_;
    for (const model::SegmentNode* walk = current_segment_; walk != nullptr;
         walk = walk->next, ++row) {
        apply(job_.Edit(row, *walk), row);
        if (controls_.current_only) {
            break;
        }
    }
}

void Editor::Refit(SegmentNode& n) const {
    // Only a segment with a fixed length and an automatic font size has its font fitted again;
    // with an automatic length the size stays as it is.
    if (n.auto_length == 0 && n.auto_font == 1) {
        layout::AutoFitFontSize(n, settings_);
    }
}

void Editor::OnScopeChanged(bool current_only) {
    const Step step(*this, current_only ? "当前段" : "当前段以下");
    // The two radio flags are kept opposite, and ScopeWalk reads only current_only.
    controls_.current_only = current_only;
    controls_.current_and_below = !current_only;
}

void Editor::OnAutoLength() {
    const Step step(*this, "自动段长");
    controls_.auto_length = true;
    controls_.fixed_length = false;
    settings_.default_auto_length = 1;
    text::copy_field(settings_.default_length_text, model::kAutoLengthText);
    int skipped = 0;
    // A segment whose font is automatic cannot also take an automatic length. It is counted, kept
    // at a fixed length, and its length text is left as it is.
    ScopeWalk([&](SegmentNode& n, int) {
        if (n.auto_font == 1) {
            ++skipped;
            n.auto_length = 0;
        } else {
            text::copy_field(n.length_text, model::kAutoLengthText);
            n.auto_length = 1;
        }
    });
    if (skipped > 0) {
        ShowMessage(text::Format("共有{%d}段字号已设为自动字号,不能再设自动段长！", skipped),
                    "提示");
    }
    // The length edit and its button stay disabled while the length is automatic; OnFixedLength
    // enables them again.
    controls_.length_edit_enabled = false;
    controls_.set_length_enabled = false;
}

void Editor::OnFixedLength() {
    const Step step(*this, "指定段长");
    controls_.auto_length = false;
    controls_.fixed_length = true;
    controls_.length_edit_enabled = true;
    controls_.set_length_enabled = true;
}

void Editor::OnSetLength() {
    const Step step(*this, "设定段长");
    ReadEdits();  // a refused edit shows its message; the command goes on with what was read
    const int value = length_edit_value_;
    // An out-of-range value puts the default back into the edit and returns before any setting or
    // segment changes.
    if (value < model::kMinLengthMm || value > model::kMaxLengthMm) {
        ShowMessage(
            text::Format("输入段长值应在(%d-%d)之间!", model::kMinLengthMm, model::kMaxLengthMm),
            "提示");
        length_edit_value_ = model::kDefaultLengthMm;
        WriteEdits();
        return;
    }
    // The settings take the new length before the walk, because each segment copies
    // settings_.default_length_text.
    text::copy_field(settings_.default_length_text, std::to_string(value));
    settings_.default_auto_length = 0;
    settings_.default_length_mm = static_cast<std::int16_t>(value);
    int overflowed = 0;
    ScopeWalk([&](SegmentNode& n, int) {
        const auto length_fields = [](SegmentNode& r) {
            return std::tie(r.length_text, r.auto_length, r.length_dots);
        };
        if (!ChangeIfFits(n, length_fields, [&](SegmentNode& r) {
                r.length_text = settings_.default_length_text;
                r.auto_length = 0;
                r.length_dots = static_cast<std::uint16_t>(value * model::dots_per_mm);
            })) {
            ++overflowed;
        }
        // feed_dots follows length_dots whether or not the change was taken.
        n.feed_dots = n.length_dots;
        // The font is fitted again only when the walk covers more than the current segment.
        if (!controls_.current_only) {
            Refit(n);
        }
    });
    if (overflowed > 0) {
        ShowMessage(text::Format("共有{%d}段超长，设定段长无效！", overflowed), "提示");
    }
}

void Editor::OnSetRepeat() {
    const Step step(*this, "设定重复");
    ReadEdits();
    const int value = repeat_edit_value_;
    if (value < model::kMinRepeat || value > model::kMaxRepeat) {
        ShowMessage(text::Format("重复次数应在[%d-%d]之间！", model::kMinRepeat, model::kMaxRepeat),
                    "提示");
        repeat_edit_value_ = 1;
        WriteEdits();
        return;
    }
    ScopeWalk([&](SegmentNode& n, int) { model::set_repeat(n, value); });
    // The default repeat changes only after a value in range has been written to the segments.
    settings_.default_repeat = static_cast<std::int16_t>(value);
}

void Editor::OnFontSizeChanged(int position) {
    const Step step(*this, "字号");
    const int sel = position;
    controls_.font_size.selection = sel;
    // Position 0 of the font-size box means an automatic font; any other position is stored as the
    // size itself, so position 3 gives font_size 3.
    settings_.default_auto_font = sel == 0 ? 1 : 0;
    settings_.default_font_size = static_cast<std::uint8_t>(sel);
    int skipped = 0, overlong = 0, above = 0, double_line = 0;
    auto attempt = [&](SegmentNode& n) {
        const auto font_fields = [](SegmentNode& r) { return std::tie(r.auto_font, r.font_size); };
        if (!ChangeIfFits(n, font_fields, [&](SegmentNode& r) {
                r.auto_font = settings_.default_auto_font;
                r.font_size = settings_.default_font_size;
                Refit(r);
            })) {
            ++overlong;
        }
    };
    ScopeWalk([&](SegmentNode& n, int) {
        // For a fixed size: a size above layout::max_font_size moves the box selection down to the
        // largest size and leaves the segment alone, and a double-line segment refuses sizes above
        // kMaxDoubleLineFontSize. For automatic, segments with an automatic length are skipped.
        if (sel >= 1) {
            const int largest = layout::max_font_size(settings_);
            if (sel > largest) {
                SelectEntry(controls_.font_size, largest);
                ++above;
            } else if (n.double_line && sel > model::kMaxDoubleLineFontSize) {
                ++double_line;
            } else {
                attempt(n);
            }
        } else if (n.auto_length == 1) {
            ++skipped;
        } else {
            attempt(n);
        }
    });
    // The counts become one message with one line for each nonzero count, so the user sees a
    // single box after the whole walk.
    std::string message;
    auto add = [&](int count, const char* line) {
        if (count > 0) {
            message += text::Format(line, count);
        }
    };
    if (sel >= 1) {
        add(above, "共有{%d}段所选字号超出材料范围，请选择其它字号！\r\n");
        add(double_line, "共有{%d}段所选字号不适合双行，请选择其它字号！\r\n");
        add(overlong, "共有{%d}段超长，请选择其它字号！\r\n");
    } else {
        add(skipped, "共有{%d}段设定为自动段长，不能再设置为自动字号！\r\n");
        add(overlong, "共有{%d}段超长，请选择其它字号！\r\n");
    }
    if (!message.empty()) {
        ShowMessage(message, "提示");
    }
}

void Editor::OnScaleChanged(int position) {
    const Step step(*this, "缩放");
    controls_.scale.selection = position;
    // The scale code comes from the box position and, unlike decoration and direction, does not
    // become a settings default.
    const std::uint8_t scale = model::kScales.code_at(position);
    ScopeWalk([&](SegmentNode& n, int) { n.char_scale = scale; });
}

void Editor::OnDecorationChanged(int position) {
    const Step step(*this, "修饰");
    controls_.decoration.selection = position;
    const char code = model::kDecorations.code_at(position);
    settings_.default_decoration = code;
    ScopeWalk([&](SegmentNode& n, int) { n.decoration = code; });
}

void Editor::OnDirectionChanged(int position) {
    const Step step(*this, "方向");
    controls_.direction.selection = position;
    settings_.default_direction = model::kDirections.code_at(position);
    int overflowed = 0;
    ScopeWalk([&](SegmentNode& n, int) {
        const auto direction_field = [](SegmentNode& r) { return std::tie(r.direction); };
        if (!ChangeIfFits(n, direction_field, [&](SegmentNode& r) {
                r.direction = settings_.default_direction;
                Refit(r);
            })) {
            ++overflowed;
            layout::SegmentOverflows(n, settings_);  // measure again with the direction put back
        }
    });
    if (overflowed > 0) {
        ShowMessage(text::Format("共有{%d}段超长,方向设置对其无效,请重新设置！", overflowed),
                    "提示");
    }
}

// Unlike the panel's other commands, this ignores the scope and walks every segment from
// job_.EditAll(). The external library sets kExternalFontScale and disables the scale box; the
// local one puts back the first scale code.
void Editor::SetFontLibrary(bool external) {
    controls_.local_font = !external;
    controls_.external_font = external;
    controls_.scale.enabled = !external;
    const std::uint8_t scale = external ? model::kExternalFontScale : model::kScales.code_at(0);
    for (SegmentNode* n = job_.EditAll(); n != nullptr; n = n->next) {
        n->char_scale = scale;
        Refit(*n);
    }
}

void Editor::OnLocalFontLibrary() {
    // SetFontLibrary opens no Step of its own, so each of the two commands that call it names the
    // undo step.
    const Step step(*this, "本地字库");
    SetFontLibrary(false);
}

void Editor::OnExternalFontLibrary() {
    const Step step(*this, "外部字库");
    SetFontLibrary(true);
}

}  // namespace qvprt::editor
