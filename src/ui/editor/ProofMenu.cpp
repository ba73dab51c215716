#include "ui/editor/ProofMenu.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

#include "files/file_messages.h"
#include "proof/proof_pdf.h"
#include "text/gbk.h"
#include "ui/qt_text.h"

namespace qvprt::ui {
namespace {

void Tell(QWidget& owner, const std::string& gbk) {
    QMessageBox::information(&owner, QStringLiteral("提示"), FromGbk(gbk));
}

void SavePdf(QWidget& owner, const CompileJob& compile, proof::ProofKind kind) {
    const QString path = QFileDialog::getSaveFileName(
        &owner,
        kind == proof::ProofKind::Strip ? QStringLiteral("PDF校样（1:1）")
                                        : QStringLiteral("PDF核对清单"),
        kind == proof::ProofKind::Strip ? QStringLiteral("校样.pdf")
                                        : QStringLiteral("核对清单.pdf"),
        QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    const proof::ProofHeader header{
        files::gbk_for_message(QFileInfo(path).fileName().toStdString()), proof::today_text()};
    const proof::ProofResult r = proof::write_pdf(path.toStdString(), compile(), kind, header);
    if (!r.ok) {
        Tell(owner, r.message);
    }
}

void PrintList(QWidget& owner, const CompileJob& compile) {
    const layout::CompiledJob job = compile();
    const proof::ProofHeader header{text::gbk("核对清单"), proof::today_text()};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, &owner);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (proof::paint_pages(printer, job, proof::ProofKind::List, header) == 0) {
        Tell(owner, text::gbk("没有选择（或录入）打印内容！"));
    }
}

}  // namespace

void AttachProofMenu(QToolButton& button, QWidget& owner, CompileJob compile) {
    auto* menu = new QMenu(&button);
    menu->setObjectName(QStringLiteral("previewMenu"));
    QObject::connect(menu->addAction(QStringLiteral("PDF校样（1:1）...")), &QAction::triggered,
                     &owner,
                     [&owner, compile] { SavePdf(owner, compile, proof::ProofKind::Strip); });
    QObject::connect(menu->addAction(QStringLiteral("PDF核对清单...")), &QAction::triggered, &owner,
                     [&owner, compile] { SavePdf(owner, compile, proof::ProofKind::List); });
    QObject::connect(menu->addAction(QStringLiteral("打印核对清单...")), &QAction::triggered,
                     &owner, [&owner, compile] { PrintList(owner, compile); });
    button.setMenu(menu);
    button.setPopupMode(QToolButton::MenuButtonPopup);
}

}  // namespace qvprt::ui
