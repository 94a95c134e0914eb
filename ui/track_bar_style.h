// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace zelvora {

// The platform style for the speed slider, but with a plain track: some styles fill the track
// from its end up to the thumb, which reads as a selection band, and the slider has none.
class TrackBarStyle : public QProxyStyle {
public:
    TrackBarStyle() = default;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace zelvora
