// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace zelvora {

// The platform style for the whole application, with two changes. Its standard icons for a
// bar's overflow button are drawn in code: a menu bar asks for that icon when it is made; the
// platform style would look it up in the icon theme and read it from image files, which loads
// the icon engine and every image format plugin before the window can show. And a menu-bar item
// reached from the keyboard (Alt, then the arrows) is lit as the platform style lights an item
// in use: the platform style lights only an item whose menu is open, and these items have none.
// A push button with the keyboard focus has a FocusFrame; the style shows the frames of a
// window from its first key, and hides them again at a click in it.
class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle() = default;

    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace zelvora
