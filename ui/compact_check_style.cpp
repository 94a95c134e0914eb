// SPDX-License-Identifier: MIT
#include "ui/compact_check_style.h"

#include <QStyleOptionButton>
#include <QWidget>

#include "ui/focus_frame.h"
#include "ui/widgets/text_contrast.h"

namespace zelvora {

// Adjusts two details of check boxes and hands all else to QProxyStyle: the spacing between
// indicator and caption becomes a fixed value, and a disabled caption is drawn with a grey chosen
// for the ground behind it.
int CompactCheckStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const
{
    if (metric == PM_CheckBoxLabelSpacing)
        return LabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CompactCheckStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (element == CE_CheckBoxLabel && !(option->state & State_Enabled)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The caption lies on the box's own background, the window colour of its palette.
            const QColor ground = widget ? widget->palette().color(widget->backgroundRole())
                                         : button->palette.color(QPalette::Window);
            QStyleOptionButton greyed(*button);
            greyed.palette.setColor(QPalette::Disabled, QPalette::WindowText,
                                    readableGreyOn(ground));
            QProxyStyle::drawControl(element, &greyed, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // Round the whole box, indicator and caption, which fill its fixed height.
    if (element == CE_CheckBox && option != nullptr)
        FocusFrame::draw(painter, *option, option->rect);
}

}  // namespace zelvora
