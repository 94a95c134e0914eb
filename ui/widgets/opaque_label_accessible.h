// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

#include "ui/widgets/read_only_text.h"

namespace zelvora {

class OpaqueLabel;

// A label as assistive technology sees it: a static text whose name and text are exactly what
// it shows, blanks included.
class OpaqueLabelAccessible : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit OpaqueLabelAccessible(OpaqueLabel* label);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    static void notifyTextChanged(OpaqueLabel* label, const QString& before, const QString& after);

protected:
    QString shownText() const override;

private:
    OpaqueLabel* label() const;
};

}  // namespace zelvora
