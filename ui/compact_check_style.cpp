// SPDX-License-Identifier: MIT
#include "ui/compact_check_style.h"

namespace zelvora {

int CompactCheckStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const
{
    if (metric == PM_CheckBoxLabelSpacing) {
        return LabelSpacing;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace zelvora
