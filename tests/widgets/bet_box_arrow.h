// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/widgets/bet_box.h"

namespace zelvora {

// One of the bet box's arrows, found as assistive technology finds it: by its name, "Up" or
// "Down".
inline QToolButton* betBoxArrow(const BetBox& box, const QString& name)
{
    for (QToolButton* arrow : box.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (arrow->accessibleName() == name)
            return arrow;
    ADD_FAILURE() << "the bet box has no arrow named " << name.toStdString();
    return nullptr;
}

}  // namespace zelvora
