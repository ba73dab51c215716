/*
 * Paints the horizontal header of the segment grid by hand instead of through the style: a flat
 * fill in the face colour, a two-line divider between sections and a raised frame around the
 * sections' total width. Colours come from the program palette and are read again when it changes,
 * unless SetHeaderColors sets the face and text. Each section may carry a check box whose state
 * DrawHeaderItem asks of the grid's SegmentGrid, followed by the model's title, elided to fit.
 */
#include "ui/grid/GridHeader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/grid/SegmentGridView.h"

namespace qvprt::ui {

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    ReadSystemColors();
    // item_text_ is read once here; neither a palette change nor SetHeaderColors touches it.
    item_text_ = QApplication::palette().color(QPalette::ButtonText);
    setHighlightSections(false);
}

void GridHeader::ReadSystemColors() {
    const QPalette system = QApplication::palette();
    highlight_ = system.color(QPalette::Light);
    shadow_ = system.color(QPalette::Dark);
    face_ = system.color(QPalette::Button);
    set_text_ = system.color(QPalette::ButtonText);
}

void GridHeader::SetHeaderColors(const QColor& face, const QColor& text) {
    face_ = face;
    set_text_ = text;
    viewport()->update();
}

void GridHeader::changeEvent(QEvent* event) {
    QHeaderView::changeEvent(event);
    // The program's palette stands for the system colours; the grid's own palette does not.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        ReadSystemColors();
        viewport()->update();
    }
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second press and nothing more: no fitting of a column on its divider.
    mousePressEvent(event);
}

void GridHeader::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect area = event->rect();
    if (area.isEmpty()) {
        return;
    }
    p.fillRect(area, face_);
    p.setFont(font());
    const int n = count();
    int total = 0;
    // Sections are walked in visual order, so moved sections paint where they are shown; hidden
    // ones add nothing to the width.
    for (int visual = 0; visual < n; ++visual) {
        const int section = logicalIndex(visual);
        if (isSectionHidden(section)) {
            continue;
        }
        const int width = sectionSize(section);
        total += width;
        const int left = sectionViewportPosition(section);
        const int right = left + width;  // one past the item, as a divider sees it
        QRect r(left, 0, width, height());
        r.adjust(kMargin, 0, -kMargin, 0);
        DrawHeaderItem(p, r, section);
        if (visual < n - 1 && draw_dividers_) {
            // The divider is a dark line on the section's last pixel and a light one on the next
            // pixel, inset two pixels from the top and the bottom.
            p.setPen(shadow_);
            p.drawLine(right - 1, 2, right - 1, height() - 1 - 2);
            p.setPen(highlight_);
            p.drawLine(right, 2, right, height() - 1 - 2);
        }
    }
    if (total > 0) {
        // Raised frame around the used width.
        const int x0 = -offset();
        const QRect frame(x0, 0, total, height());
        p.setPen(highlight_);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(shadow_);
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
    }
}

void GridHeader::DrawHeaderItem(QPainter& p, QRect rect, int section) {
    const int state =
        grid_ != nullptr ? grid_->segments().HeaderCheckShown(section) : editor::kHeaderCheckNone;
    if ((state == editor::kHeaderCheckClear || state == editor::kHeaderCheckTicked ||
         state == editor::kHeaderCheckSome) &&
        rect.width() > 0) {
        const int left = rect.left();
        // The box is centred vertically; for example, a 24-pixel-high rect gives top = 5 for the
        // 13-pixel box.
        const int top = rect.top() + (rect.height() - kBoxSize) / 2;
        p.fillRect(QRect(left, top, kBoxSize, kBoxSize),
                   QApplication::style()->standardPalette().color(QPalette::Base));
        p.setPen(QColor(51, 102, 153));
        p.drawRect(QRect(left, top, kBoxSize - 1, kBoxSize - 1));
        if (state == editor::kHeaderCheckSome) {
            // Some rows ticked: a filled square inside the box.
            p.fillRect(QRect(left + 4, top + 4, kBoxSize - 8, kBoxSize - 8), QColor(51, 153, 51));
        }
        if (state == editor::kHeaderCheckTicked) {
            // Seven strokes of three pixels: the short arm down to the left, the long arm up.
            static constexpr int kDx[7] = {9, 8, 7, 6, 5, 4, 3};
            static constexpr int kDy[7] = {3, 4, 5, 6, 7, 6, 5};
            p.setPen(QColor(51, 153, 51));
            for (int i = 0; i < 7; ++i) {
                p.drawLine(left + kDx[i], top + kDy[i], left + kDx[i], top + kDy[i] + 2);
            }
        }
        // The title then starts past the box and one margin: 13 + 2 = 15 pixels further right.
        rect.setLeft(rect.left() + kBoxSize + kMargin);
    }
    const QString text =
        model() != nullptr ? model()->headerData(section, Qt::Horizontal).toString() : QString();
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    const auto align = static_cast<Qt::Alignment>(
        model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    // When the model's value has no horizontal alignment, the title is left-aligned; GridModel
    // returns AlignCenter for every section.
    Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
    if (h == 0) {
        h = Qt::AlignLeft;
    }
    p.setPen(item_text_);
    p.drawText(rect, static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine),
               p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace qvprt::ui
