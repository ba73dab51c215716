// The preview command.
#include "editor/Editor.h"

namespace qvprt::editor {

std::optional<double> Editor::PreviewHeightMm(const model::JobSettings& settings) {
    // The material code decides, as the records carry it; any code but a label's has the tube's
    // heights.
    const model::Material& m =
        model::material_or_tube(model::material_position(settings.material_code[0]));
    const model::MaterialParam* p = m.param_at(settings.material_param_index);
    if (p == nullptr) {
        return std::nullopt;
    }
    return p->preview_mm;
}

void Editor::OnPreview() {
    view_.CommitCellEditor();
    if (const std::optional<double> mm = PreviewHeightMm(settings_)) {
        view_.SetPreviewHeight(*mm);
    }
    preview_shown_ = true;
    view_.ShowSegments(Compile(layout::Form::Edit));
}

void Editor::PreviewJobChanged() {
    if (!preview_shown_ || preview_refresh_posted_) {
        return;
    }
    // Once per burst of commands: the strip is laid out when the last of them has returned.
    preview_refresh_posted_ = true;
    view_.PostCall([this] { RefreshPreview(); });
}

void Editor::RefreshPreview() {
    preview_refresh_posted_ = false;
    view_.ShowSegments(Compile(layout::Form::Edit));
}

}  // namespace qvprt::editor
