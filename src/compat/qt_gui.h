#pragma once
// What differs between Qt 5.15 and Qt 6 for the widgets' events; see compat/qt.h for Qt Core.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointF>

#include "compat/qt.h"

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 6's pair of modifiers and key, as far as we compare them.
class QKeyCombination {
  public:
    constexpr QKeyCombination(Qt::KeyboardModifiers modifiers, Qt::Key key)
        : combined_(static_cast<int>(modifiers) | static_cast<int>(key)) {}
    constexpr int toCombined() const { return combined_; }
    friend constexpr bool operator==(QKeyCombination a, QKeyCombination b) {
        return a.combined_ == b.combined_;
    }
    friend constexpr bool operator!=(QKeyCombination a, QKeyCombination b) { return !(a == b); }

  private:
    int combined_;
};
#endif

namespace qvprt {

inline QKeyCombination key_combination(const QKeyEvent& e) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return e.keyCombination();
#else
    return QKeyCombination(e.modifiers(), static_cast<Qt::Key>(e.key()));
#endif
}

// Where the pointer is, in the widget's coordinates.
inline QPointF event_position(const QMouseEvent& e) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return e.position();
#else
    return e.localPos();
#endif
}

}  // namespace qvprt
