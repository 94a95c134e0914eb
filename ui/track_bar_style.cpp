// SPDX-License-Identifier: MIT
#include "ui/track_bar_style.h"

#include <QStyleOptionSlider>

#include "ui/focus_frame.h"

namespace zelvora {

void TrackBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || slider == nullptr || !(slider->subControls & SC_SliderGroove)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    drawPlainTrack(*slider, painter, widget);
    FocusFrame::draw(painter, *slider, slider->rect);
}

void TrackBarStyle::drawPlainTrack(const QStyleOptionSlider& option, QPainter* painter,
                                   const QWidget* widget) const
{
    // The track alone, drawn as it looks with the thumb at the start, where nothing lies
    // before the thumb to be filled; then everything else at the real position.
    QStyleOptionSlider track(option);
    track.subControls = SC_SliderGroove;
    track.activeSubControls = SC_None;
    track.upsideDown = false;
    track.sliderPosition = track.minimum;
    track.sliderValue = track.minimum;
    QProxyStyle::drawComplexControl(CC_Slider, &track, painter, widget);

    QStyleOptionSlider rest(option);
    rest.subControls &= ~SC_SliderGroove;
    QProxyStyle::drawComplexControl(CC_Slider, &rest, painter, widget);
}

}  // namespace zelvora
