// SPDX-License-Identifier: MIT
#pragma once

#include <QStackedWidget>

#include "help_viewer/help_browser.h"
#include "help_viewer/help_viewer.h"

namespace zelvora {

// The page the viewer shows, found as a screen reader or the player finds it: the browser
// on top of the viewer's stack of pages.
inline HelpBrowser& shownPage(HelpViewer& viewer)
{
    auto* pages = viewer.findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (pages == nullptr)
        qFatal("the help viewer has no stack of pages");
    auto* page = qobject_cast<HelpBrowser*>(pages->currentWidget());
    if (page == nullptr)
        qFatal("the help viewer's stack shows no page");
    return *page;
}

}  // namespace zelvora
