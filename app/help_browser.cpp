// SPDX-License-Identifier: MIT
#include "help_browser.h"

#include <QDir>
#include <QScrollBar>
#include <QTextDocument>

#include "ui/help_documents.h"

namespace zelvora {

// Displays local HTML help pages, loading only paths recorded in opened_. Opening a document and
// following a link both record the path before setSource, because that call comes back through
// loadResource, which returns nothing for an unrecorded path. The locator is held by reference and
// must outlive the browser.
HelpBrowser::HelpBrowser(const DocumentLocator& locator, QWidget* parent)
    : QTextBrowser(parent), locator_(locator)
{
    // With this off, a click only emits anchorClicked, leaving followLink to decide whether to
    // navigate.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

bool HelpBrowser::openDocument(const QString& absolutePath)
{
    const QString path = QDir::cleanPath(absolutePath);
    // The contents are discarded: this read only detects failure while the current page is still
    // untouched, and loadResource reads again.
    if (!DocumentLocator::read(path))
        return false;
    opened_.insert(path);
    const QUrl url = QUrl::fromLocalFile(path);
    if (source() == url)
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
    jumpTo({});
    return source() == url;
}

QString HelpBrowser::currentDocument() const
{
    const QUrl url = source();
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

void HelpBrowser::jumpTo(const QString& anchor)
{
    if (anchor.isEmpty()) {
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    } else {
        scrollToAnchor(anchor);
    }
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::HtmlResource || !name.isLocalFile())
        return {};
    // Cleaned like the recorded paths, or the lookup would miss.
    const QString path = QDir::cleanPath(name.toLocalFile());
    if (!opened_.contains(path))
        return {};
    const auto data = DocumentLocator::read(path);
    if (!data)
        return {};
    return QString::fromUtf8(*data);
}

void HelpBrowser::followLink(const QUrl& link)
{
    // Relative links arrive resolved against the current document, so ours are local files.
    if (!link.isLocalFile())
        return;
    // Only the last path component counts, so the link's directory is ignored and the locator
    // picks the copy.
    const QString fileName = link.fileName();
    if (fileName != QLatin1String(GameHelpDocument)
        && fileName != QLatin1String(PayScheduleDocument))
        return;
    const auto path = locator_.resolve(fileName);
    if (!path)
        return;
    opened_.insert(*path);
    QUrl target = QUrl::fromLocalFile(*path);
    // The resolved path has no fragment; without this the target would open at its top.
    if (link.hasFragment())
        target.setFragment(link.fragment());
    setSource(target, QTextDocument::HtmlResource);
}

}  // namespace zelvora
