#include "platform/CMultiLineButton.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace hw {

CMultiLineButton::CMultiLineButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void CMultiLineButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The frame, the bevel and the focus mark come from the style; only the
    // caption is ours, so it can wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown()) {
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         palette(), isEnabled(), caption, QPalette::ButtonText);
}

} // namespace hw
