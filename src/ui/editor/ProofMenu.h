#pragma once
// The menu of 打印预览's button: the job as a PDF proof at true size or as a check-off list, and
// the list on an office printer through the system's print dialog.

#include <functional>

#include "editor/ports.h"
#include "layout/compile.h"

class QToolButton;
class QWidget;

namespace qvprt::ui {

// `compile` gives the job as it stands, an open cell committed. The file chooser and the messages
// go through `prompts`, as the editor's do.
using CompileJob = std::function<layout::CompiledJob()>;
void AttachProofMenu(QToolButton& button, QWidget& owner, editor::Prompts& prompts,
                     CompileJob compile);

}  // namespace qvprt::ui
