// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace zelvora {

// The platform style with the narrower gap between a check box's indicator and its caption
// that the window's fixed-size check boxes were laid out for, so "Play Game 3" fits its 81 pixels,
// and with a disabled caption in a grey that still reads on the box's coloured ground, and a
// FocusFrame.
class CompactCheckStyle : public QProxyStyle {
public:
    static constexpr int LabelSpacing = 3;

    CompactCheckStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace zelvora
