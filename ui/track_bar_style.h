// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

namespace zelvora {

// The platform style for the speed slider, but with a plain track: some styles fill the track
// from its end up to the thumb, which reads as a selection band, and the slider has none. And a
// FocusFrame.
class TrackBarStyle : public QProxyStyle {
public:
    TrackBarStyle() = default;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    void drawPlainTrack(const QStyleOptionSlider& option, QPainter* painter,
                        const QWidget* widget) const;
};

}  // namespace zelvora
