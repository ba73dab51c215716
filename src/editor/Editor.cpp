/*
 * Carries the editor's start-up, 新建 and exit, the three integer edits and the setting boxes'
 * handlers. A handler writes the box's new position into controls_ and passes it to the model's
 * select function on settings_; the material boxes also get job_.EditAll(). The view learns of
 * control changes without any handler naming them. A ControlsWatch copies controls_ when the
 * outermost one opens; when it closes, it shows the row attributes and reports each control whose
 * fields in kControlStates differ from that copy. Each handler opens a Step, which holds such a
 * watch, so a command's changes are reported once, at its end.
 */
#include "editor/Editor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "printing/job_stream.h"
#include "text/gbk.h"

namespace qvprt::editor {

using model::SegmentNode;
using text::gbk;

namespace {

// A setting box's entries, from its table.
template <typename Table>
std::vector<std::string> Entries(const Table& table) {
    // Each table value's box entry converted to GBK, in the table's order.
    std::vector<std::string> v;
    for (const auto& value : table.values) {
        v.push_back(gbk(value.box_entry));
    }
    return v;
}

// The integers first..last inclusive as decimal text: Numbers(1, 9) gives "1" to "9", and first >
// last gives no entries.
std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> v;
    for (int i = first; i <= last; ++i) {
        v.push_back(std::to_string(i));
    }
    return v;
}

// The dialog's integer exchange: optional leading blanks, a sign, digits, and nothing after them.
bool ParseDialogInt(std::string_view s, int& value) {
    // Only spaces and tabs are skipped here, and trailing blanks are refused because the end must
    // reach the text's end: " 12" reads 12, while "12 ", "" and "   " fail and leave `value` as it
    // was.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    std::string digits(s.substr(i));
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen below comes from this strtol call only.
    errno = 0;
    const long v = std::strtol(digits.c_str(), &end, 10);
    // The INT_MIN/INT_MAX test matters where long is wider than int, so that "3000000000" fails
    // instead of being truncated.
    if (end == digits.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

Editor::Editor(Prompts& prompts, EditorView& view, StatusWindowPort& status,
               printing::Ch375Driver& driver, printing::Clock& clock)
    : printer_link_(driver, clock),
      prompts_(prompts),
      view_(view),
      status_(status),
      driver_(driver),
      clock_(clock) {}

Editor::~Editor() = default;

void Editor::ShowMessage(std::string_view utf8_text, std::string_view utf8_caption,
                         MessageIcon icon) {
    prompts_.ShowMessage(gbk(utf8_text), gbk(utf8_caption), icon);
}

// With three entries, a selection of 3 or -2 becomes -1 (nothing selected).
void Editor::SelectEntry(ComboBox& box, int selection) {
    box.selection =
        (selection >= 0 && selection < static_cast<int>(box.entries.size())) ? selection : -1;
}

namespace {

// What each control shows of the editor's Controls: a control is reported when any of these
// fields differs.
template <auto... Fields>
bool Same(const Controls& a, const Controls& b) {
    // A fold over the listed members: the states count as the same only when every listed field
    // compares equal.
    return ((a.*Fields == b.*Fields) && ...);
}
struct ControlState {
    Control id;
    bool (*same)(const Controls& a, const Controls& b);
};
constexpr ControlState kControlStates[] = {
    {Control::Material, Same<&Controls::material>},
    {Control::MaterialParam, Same<&Controls::material_param>},
    {Control::Decoration, Same<&Controls::decoration>},
    {Control::Spacing, Same<&Controls::spacing>},
    {Control::FontSize, Same<&Controls::font_size>},
    {Control::Scale, Same<&Controls::scale>},
    {Control::Cut, Same<&Controls::cut>},
    {Control::LengthEdit, Same<&Controls::length_edit_text, &Controls::length_edit_enabled>},
    {Control::RepeatEdit, Same<&Controls::repeat_edit_text>},
    {Control::ExternalFont, Same<&Controls::external_font, &Controls::external_font_enabled>},
    {Control::LocalFont, Same<&Controls::local_font>},
    {Control::Arrangement, Same<&Controls::arrangement>},
    {Control::Direction, Same<&Controls::direction>},
    {Control::Density, Same<&Controls::density>},
    {Control::AutoLength, Same<&Controls::auto_length>},
    {Control::FixedLength, Same<&Controls::fixed_length>},
    {Control::SetLength, Same<&Controls::set_length_enabled>},
    {Control::CopiesEdit, Same<&Controls::copies_edit_text>},
    {Control::CurrentOnly, Same<&Controls::current_only>},
    {Control::CurrentAndBelow, Same<&Controls::current_and_below>},
};
// This compares counts only; a control listed twice alongside one left out would still pass.
static_assert(std::size(kControlStates) == std::size(kAllControls),
              "every control the view mirrors has its state");

}  // namespace

// Initialize passes nullptr, so at start-up every control is reported once.
void Editor::AnnounceControls(const Controls* before) {
    for (const ControlState& c : kControlStates) {
        if (before == nullptr || !c.same(*before, controls_)) {
            view_.ControlChanged(c.id);
        }
    }
}

Editor::ControlsWatch::ControlsWatch(Editor& e) : e_(e), batch_(e.job_.grid()) {
    // Only the outermost watch takes the copy, so nested watches compare against the state from
    // before the whole command.
    if (e_.watch_depth_++ == 0) {
        e_.controls_before_ = e_.controls_;
    }
}

Editor::ControlsWatch::~ControlsWatch() {
    // The attribute cells are shown before the controls are announced, and the batch member is
    // destroyed after this body, so both reach the view in the same batch.
    if (--e_.watch_depth_ == 0) {
        e_.job_.ShowAttributes();
        e_.AnnounceControls(&e_.controls_before_);
    }
}

// The cut and density selections are read from settings_, so settings_ must be reset first, as
// NewJob does.
void Editor::ResetControls() {
    Controls& c = controls_;
    repeat_edit_value_ = 1;
    length_edit_value_ = model::kDefaultLengthMm;
    copies_edit_value_ = 1;
    c.length_edit_text = std::to_string(model::kDefaultLengthMm);
    c.repeat_edit_text = "1";
    c.copies_edit_text = "1";

    c.local_font = true;
    c.external_font = false;
    c.current_and_below = true;
    c.current_only = false;
    c.external_font_enabled = true;
    c.fixed_length = true;
    c.auto_length = false;
    c.length_edit_enabled = true;
    c.set_length_enabled = true;

    std::vector<std::string> materials;
    for (const model::Material& m : model::kMaterials) {
        materials.push_back(gbk(m.box_entry));
    }
    c.material.entries = std::move(materials);
    c.material.selection = 0;
    c.material_param.entries = model::material_param_entries(0);
    c.material_param.selection = model::kDefaultParamPosition;
    c.cut.entries = Entries(model::kCutModes);
    c.cut.selection = model::kCutModes.position_of(settings_.cut_mode);
    c.spacing.entries = Numbers(0, model::kMaxSpacing);
    c.spacing.selection = 0;
    c.arrangement.entries = Entries(model::kArrangements);
    c.arrangement.selection = 0;
    // Fifteen entries: "1" to "9", then "A" to "F". Selection is density minus one, so density 1
    // selects "1" (position 0) and density 10 selects "A" (position 9).
    std::vector<std::string> densities = Numbers(1, 9);
    for (char ch = 'A'; ch <= 'F'; ++ch) {
        densities.emplace_back(1, ch);
    }
    c.density.entries = std::move(densities);
    // The box starts on the entry of the density the job starts with.
    c.density.selection = settings_.density - 1;
    c.font_size.entries = Entries(model::kFontSizes);
    c.font_size.selection = 0;
    c.decoration.entries = Entries(model::kDecorations);
    c.decoration.selection = 0;
    c.direction.entries = Entries(model::kDirections);
    c.direction.selection = 0;
    c.scale.entries = Entries(model::kScales);
    c.scale.selection = 0;
    c.scale.enabled = true;
}

// The history is cleared after the first row is added and the job is then marked saved, so
// start-up leaves no undo step and no unsaved change.
void Editor::Initialize() {
    ResetControls();
    AnnounceControls(nullptr);

    grid_.SetHeaderCheckState(COL_CHECK, kHeaderCheckTicked);
    current_row_ = -1;
    AddRow();
    usb_ready_ = ProbePrinter();
    history_.Clear();
    MarkSaved();
}

void Editor::NewJob() {
    // The same question as closing the window: 是 saves (a cancelled or failed save keeps the
    // job), 否 drops it, 取消 stays.
    if (!ConfirmClose()) {
        return;
    }
    // The step opens only after the question is answered, so a refused 新建 records nothing.
    const Step step(*this, "新建");
    // The cell editor is committed before its rows go, so that an open edit does not land on a
    // cleared grid.
    view_.CommitCellEditor();
    ClearRows();
    // Settings must be reset before ResetControls, which reads the cut mode and density from them.
    settings_ = model::JobSettings{};
    ResetControls();
    grid_.SetHeaderCheckState(COL_CHECK, kHeaderCheckTicked);
    current_row_ = -1;
    AddRow();
    // When the material has no such parameter there is no height, and the strip keeps its current
    // height.
    if (const auto height = PreviewHeightMm(settings_)) {
        view_.SetPreviewHeight(*height);
    }
    // SetJobFile is called before MarkSaved, so the new job has no file and counts as saved.
    SetJobFile({}, false);
    MarkSaved();
}

bool Editor::OnExit() {
    // Read the edits first: a refused exit must leave the link and the status window working.
    if (!ReadEdits() || !ConfirmClose()) {
        return false;
    }
    if (printer_link_.is_open()) {
        printer_link_.close();
    }
    if (status_.StatusExists()) {
        status_.CloseStatus();
    }
    return true;
}

// The Edit entries refer to the members, so each good value is stored as it is read. With length
// "30" and repeat "x", length_edit_value_ becomes 30, the repeat and copies values keep their old
// values, and focus goes to the repeat edit.
bool Editor::ReadEdits() {
    struct Edit {
        const std::string& text;
        int& value;
        Control id;
    };
    const Edit edits[] = {{controls_.length_edit_text, length_edit_value_, Control::LengthEdit},
                          {controls_.repeat_edit_text, repeat_edit_value_, Control::RepeatEdit},
                          {controls_.copies_edit_text, copies_edit_value_, Control::CopiesEdit}};
    for (const Edit& e : edits) {
        int v = 0;
        if (!ParseDialogInt(e.text, v)) {
            ShowMessage("请键入一个整数。", kAppTitle, MessageIcon::Exclamation);
            view_.FocusControl(e.id);
            return false;
        }
        e.value = v;
    }
    return true;
}

void Editor::WriteEdits() {
    const ControlsWatch watch(*this);
    controls_.length_edit_text = std::to_string(length_edit_value_);
    controls_.repeat_edit_text = std::to_string(repeat_edit_value_);
    const std::string copies = std::to_string(copies_edit_value_);
    // The texts are compared before the assignment, so the copies handler runs only on a real
    // change.
    const bool copies_changed = copies != controls_.copies_edit_text;
    controls_.copies_edit_text = copies;
    // A new text in the copies edit runs its change handler, as a typed one would.
    if (copies_changed) {
        OnCopiesChanged(copies);
    }
}

void Editor::OnEditTextChanged(Control edit, std::string_view text) {
    if (edit == Control::LengthEdit) {
        controls_.length_edit_text = text;
    } else if (edit == Control::RepeatEdit) {
        controls_.repeat_edit_text = text;
    } else if (edit == Control::CopiesEdit) {
        OnCopiesChanged(text);
    }
}

void Editor::OnCopiesChanged(std::string_view text) {
    const Step step(*this, "打印份数");
    // The text is stored before ReadEdits, which parses controls_ and not the argument.
    controls_.copies_edit_text = text;
    if (!ReadEdits()) {
        return;
    }
    // A non-integer text has already returned above, leaving settings_.copies as it was.
    if (!model::copies_in_range(copies_edit_value_)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "打印份数应在[%d-%d]之间！", model::kMinCopies,
                      model::kMaxCopies);
        ShowMessage(buf, "提示");
        copies_edit_value_ = 1;
        // This writes "1" into the copies edit; if that text is new, WriteEdits runs this handler
        // again, inside the same outer step.
        WriteEdits();
        return;
    }
    settings_.copies = copies_edit_value_;
}

void Editor::OnMaterialChanged(int position) {
    const Step step(*this, "材料");
    controls_.material.selection = position;
    const model::MaterialChoice choice =
        model::select_material(settings_, job_.EditAll(), position);
    // The parameter list is replaced as a whole; SelectEntry turns a position outside it into no
    // selection.
    controls_.material_param.entries = choice.param_entries;
    SelectEntry(controls_.material_param, choice.param_selection);
    view_.SetPreviewHeight(choice.preview_height_mm);
}

void Editor::OnMaterialParamChanged(int position) {
    const Step step(*this, "材料参数");
    controls_.material_param.selection = position;
    model::select_material_param(settings_, job_.EditAll(), position);
}

void Editor::OnCutChanged(int position) {
    const Step step(*this, "切割设置");
    controls_.cut.selection = position;
    model::select_cut_mode(settings_, position);
}

void Editor::OnSpacingChanged(int position) {
    const Step step(*this, "字距");
    controls_.spacing.selection = position;
    model::select_spacing(settings_, position);
}

void Editor::OnArrangementChanged(int position) {
    const Step step(*this, "排列");
    controls_.arrangement.selection = position;
    model::select_arrangement(settings_, position);
}

void Editor::OnDensityChanged(int position) {
    const Step step(*this, "浓度");
    controls_.density.selection = position;
    model::select_density(settings_, position);
}

}  // namespace qvprt::editor
