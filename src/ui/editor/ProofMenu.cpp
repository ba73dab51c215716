/*
 * Builds the drop-down menu on the preview button and the work behind each entry. Each entry calls
 * `compile` when it is triggered, so it works on the job as it stands at that moment rather than
 * when the menu was built. SavePdf asks for a path through the prompts and writes a strip proof or
 * a check-off list as PDF. PrintList sets up an A4 printer and hands it, with a callback that runs
 * the system print dialog, to PrintCheckList, which refuses an empty job before anything is asked.
 * Every failure is reported through the same prompts as a message box.
 */
#include "ui/editor/ProofMenu.h"

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <filesystem>

#include "files/file_messages.h"
#include "proof/proof_pdf.h"
#include "text/gbk.h"
#include "ui/preview/TrueSizeWindow.h"

namespace qvprt::ui {
namespace {

void SavePdf(editor::Prompts& prompts, const CompileJob& compile, proof::ProofKind kind) {
    editor::FileChooser chooser;
    chooser.filter = text::gbk("PDF(*.pdf)|*.pdf|");
    chooser.initial_name = text::gbk(kind == proof::ProofKind::Strip ? "校样.pdf" : "核对清单.pdf");
    chooser.default_extension = "pdf";
    chooser.confirm_overwrite = true;
    // No path means the chooser was cancelled: nothing is compiled, written or reported.
    const std::optional<std::string> path = prompts.ChooseSaveFile(chooser);
    if (!path) {
        return;
    }
    // The proof header carries only the chosen file's last path component, converted for display,
    // with today's date text.
    const proof::ProofHeader header{
        files::gbk_for_message(std::filesystem::path(*path).filename().string()),
        proof::today_text()};
    // The job is compiled only here, after a path exists, so a cancelled chooser never costs a
    // compile.
    const proof::ProofResult r = proof::write_pdf(*path, compile(), kind, header);
    // Only a failed write shows a message; a successful save is silent.
    if (!r.ok) {
        prompts.ShowMessage(r.message, text::gbk("提示"), editor::MessageIcon::Exclamation);
    }
}

void PrintList(QWidget& owner, editor::Prompts& prompts, const CompileJob& compile) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // `compile()` is evaluated as an argument, so the job is compiled before the emptiness check
    // and before the print dialog opens.
    PrintCheckList(
        printer,
        [&owner](QPrinter& p) {
            // The dialog is parented to the owner, so it is modal over the window and configures
            // the very printer passed in.
            QPrintDialog dialog(&p, &owner);
            return dialog.exec() == QDialog::Accepted;
        },
        prompts, compile());
}

}  // namespace

void PrintCheckList(QPrinter& printer, const AskPrinter& ask, editor::Prompts& prompts,
                    const layout::CompiledJob& job) {
    if (!proof::any_printable(job)) {
        prompts.ShowMessage(text::gbk("没有选择（或录入）打印内容！"), text::gbk("提示"),
                            editor::MessageIcon::Exclamation);
        return;
    }
    // The user cancelling the print dialog ends here without a message.
    if (!ask(printer)) {
        return;
    }
    const proof::ProofHeader header{text::gbk("核对清单"), proof::today_text()};
    // A return of zero from paint_pages is taken as the printer refusing the job; any other count
    // is success.
    if (proof::paint_pages(printer, job, proof::ProofKind::List, header) == 0) {
        prompts.ShowMessage(text::gbk("无法打印核对清单：打印机没有接受此任务。"),
                            text::gbk("提示"), editor::MessageIcon::Exclamation);
    }
}

void AttachProofMenu(QToolButton& button, QWidget& owner, editor::Prompts& prompts,
                     CompileJob compile) {
    // Parented to the button, the menu is deleted together with it.
    auto* menu = new QMenu(&button);
    menu->setObjectName(QStringLiteral("previewMenu"));
    // Plain pointers are captured because the lambdas outlive this call; `&owner` as the
    // connection context makes Qt drop the connections when the owner is destroyed.
    editor::Prompts* p = &prompts;
    QWidget* o = &owner;
    QObject::connect(menu->addAction(QStringLiteral("1:1 预览...")), &QAction::triggered, &owner,
                     [o, compile] {
                         // The true-size view is a modal dialog on the stack, so each trigger
                         // shows a fresh view of a freshly compiled job.
                         TrueSizeWindow view(compile(), o);
                         view.exec();
                     });
    QObject::connect(menu->addAction(QStringLiteral("PDF校样（1:1）...")), &QAction::triggered,
                     &owner, [p, compile] { SavePdf(*p, compile, proof::ProofKind::Strip); });
    QObject::connect(menu->addAction(QStringLiteral("PDF核对清单...")), &QAction::triggered, &owner,
                     [p, compile] { SavePdf(*p, compile, proof::ProofKind::List); });
    QObject::connect(menu->addAction(QStringLiteral("打印核对清单...")), &QAction::triggered,
                     &owner, [o, p, compile] { PrintList(*o, *p, compile); });
    button.setMenu(menu);
    // With MenuButtonPopup, the button's main part keeps its own action and only the arrow opens
    // this menu.
    button.setPopupMode(QToolButton::MenuButtonPopup);
}

}  // namespace qvprt::ui
