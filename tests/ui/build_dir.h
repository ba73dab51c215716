#pragma once
// Where the Qt tests leave what they write for a person to look at: the build folder, fixed when
// the tests are built, so that a test started by hand from the checkout never writes into it.

#include <QDir>
#include <QString>

namespace qvprt::ui::testing {

inline QString build_path(const QString& name) {
    return QDir(QStringLiteral(QVPRT_BUILD_DIR)).filePath(name);
}

}  // namespace qvprt::ui::testing
