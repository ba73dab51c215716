#pragma once
// What differs between Qt 5.15 and Qt 6 for the code that uses Qt: the code is written with the
// Qt 6 names, and this header makes them mean the same with Qt 5.15.

#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>

namespace qvprt {

// A size or position as Qt's own containers count them (int in Qt 5, qsizetype in Qt 6), so that
// the arithmetic on them narrows nothing with either.
using qt_size = decltype(QString().size());

// Where Qt's own translations are installed.
inline QString qt_translations_path() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

}  // namespace qvprt

#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0)
using QLatin1StringView = QLatin1String;
#endif
