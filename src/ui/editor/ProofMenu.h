#pragma once
// The menu of 打印预览's button: the job as a PDF proof at true size or as a check-off list, and
// the list on an office printer through the system's print dialog.

#include <functional>

#include "editor/ports.h"
#include "layout/compile.h"

class QPrinter;
class QToolButton;
class QWidget;

namespace qvprt::ui {

// `compile` gives the job as it stands, an open cell committed. The file chooser and the messages
// go through `prompts`, as the editor's do.
using CompileJob = std::function<layout::CompiledJob()>;
void AttachProofMenu(QToolButton& button, QWidget& owner, editor::Prompts& prompts,
                     CompileJob compile);

// Where and how to print, the system's print dialog in the window; false when the user cancels.
using AskPrinter = std::function<bool(QPrinter&)>;
// The check-off list of `job` on `printer` once `ask` agreed. A job with nothing to print is
// refused before anything is asked; a printer that cannot be opened is reported as such.
void PrintCheckList(QPrinter& printer, const AskPrinter& ask, editor::Prompts& prompts,
                    const layout::CompiledJob& job);

}  // namespace qvprt::ui
