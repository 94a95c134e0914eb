// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace zelvora {

// The platform style for the whole application, with the one change that its standard icons
// for a bar's overflow button are drawn in code. A menu bar asks for that icon when it is
// made; the platform style would look it up in the icon theme and read it from image files,
// which loads the icon engine and every image format plugin before the window can show.
class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle() = default;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace zelvora
