// SPDX-License-Identifier: MIT
#include "help_viewer/help_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <sys/stat.h>

#include "help/help_documents.h"
#include "help_viewer/help_browser_accessible.h"
#include "help_viewer/help_pictures.h"

namespace zelvora {

HelpBrowser::HelpBrowser(const DocumentLocator& locator, QWidget* parent)
    : QTextBrowser(parent), locator_(locator)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A caret the arrows move, as in a document: a screen reader reads the line it lands on,
    // and Tab still goes from link to link.
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    HelpBrowserAccessible::install();
    setLineWrapMode(FixedPixelWidth);
    // A word broken over two lines misreads: "17000" as "1700" and "0".
    setWordWrapMode(QTextOption::WordWrap);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
    document()->documentLayout()->registerHandler(
        QTextFormat::ImageObject,
        new HelpPictures([this](const QString& src) { return picture(src); }, this));
}

bool HelpBrowser::openDocument(const QString& absolutePath)
{
    const QString path = QDir::cleanPath(absolutePath);
    if (!path_.isEmpty())
        return path == path_;
    if (!DocumentLocator::read(path))
        return false;
    path_ = path;
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    if (currentDocument() == path)
        return true;
    path_.clear();
    return false;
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
        placeCaretAt(anchor);
    }
}

void HelpBrowser::placeCaretAt(const QString& anchor)
{
    // Where Qt's own scrollToAnchor finds it: on a block, or on a run of text within one.
    const auto placeAt = [this](int position) {
        QTextCursor caret(document());
        caret.setPosition(position);
        setTextCursor(caret);
        HelpBrowserAccessible::notifyCaretMoved(this);
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().anchorNames().contains(anchor)) {
            placeAt(block.position());
            return;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().anchorNames().contains(anchor)) {
                placeAt(fragment.position());
                return;
            }
        }
    }
}

QImage HelpBrowser::picture(const QString& src)
{
    if (pictureDirectory_.isEmpty() || !DocumentLocator::isBareName(src))
        return {};
    if (const auto it = pictures_.constFind(src); it != pictures_.constEnd())
        return *it;
    // Not a link either: whatever it points at may lie outside the document's directory.
    const QString path = pictureDirectory_ + QLatin1Char('/') + src;
    struct stat st {};
    const bool regular =
        lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    const QImage image = regular ? QImage(path) : QImage();
    pictures_.insert(src, image);
    return image;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Never a null answer: for one of those Qt reads the file itself.
    if (type == QTextDocument::ImageResource)
        return QImage();
    if (type != QTextDocument::HtmlResource || !name.isLocalFile())
        return QString();
    if (path_.isEmpty() || QDir::cleanPath(name.toLocalFile()) != path_)
        return QString();
    const auto data = DocumentLocator::read(path_);
    markup_ = data ? QString::fromUtf8(*data) : QString();
    return markup_;
}

const ReadingText& HelpBrowser::reading() const
{
    const QTextDocument* page = document();
    if (page != readingOf_ || page->revision() != readingRevision_) {
        reading_ = ReadingText(*page, markup_);
        readingOf_ = page;
        readingRevision_ = page->revision();
    }
    return reading_;
}

void HelpBrowser::resizeEvent(QResizeEvent* event)
{
    // Before Qt's own handling, which sets the scroll range from the page's width.
    fitToPane();
    QTextBrowser::resizeEvent(event);
}

void HelpBrowser::fitToPane()
{
    // The page as wide as the pane, but never narrower than it can be laid out. One mode for
    // both: switching between Qt's modes left a stale sideways scroll range.
    int width = qMax(viewport()->width(), narrowestLayout_);
    // Qt lays the whole page out again for any width it is given, even the one it has.
    if (width != lineWrapColumnOrWidth())
        setLineWrapColumnOrWidth(width);
    // The whole page laid out now: Qt lays out what is in sight first and sets the scroll
    // range from that, which keeps the width of the page as it was laid out before.
    // At some widths Qt lays a table out a fraction of a pixel wider than the page, and the
    // pane would scroll sideways for it: that page is laid out a pixel or two narrower.
    for (int round = 0; round < 4; ++round) {
        const int needed = qCeil(document()->documentLayout()->documentSize().width());
        if (needed <= width || width <= narrowestLayout_)
            break;
        width = qMax(narrowestLayout_, width - (needed - width));
        setLineWrapColumnOrWidth(width);
    }
}

void HelpBrowser::measureNarrowestLayout()
{
    // Laid out narrower than it can be, the page sticks out by what does not fit; a few
    // rounds reach the width at which everything does.
    QTextDocument* page = document();
    QAbstractTextDocumentLayout* layout = page->documentLayout();
    int width = 1;
    for (int round = 0; round < 8; ++round) {
        page->setTextWidth(width);
        const int needed = qCeil(layout->documentSize().width());
        if (needed <= width)
            break;
        width = needed;
    }
    narrowestLayout_ = width;
    // Back to the pane's width: Qt still takes its last one for the width the page has.
    setLineWrapColumnOrWidth(qMax(viewport()->width(), narrowestLayout_));
    fitToPane();
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    const QString dir = name.isLocalFile()
        ? QFileInfo(QDir::cleanPath(name.toLocalFile())).absolutePath()
        : QString();
    pictureDirectory_ = locator_.searches(dir) ? dir : QString();
    pictures_.clear();
    QTextBrowser::doSetSource(name, type);
    // A screen reader says the page's title with the page: the caret alone lands on it
    // unheard, and the reader would tell only the selection the link left.
    setAccessibleDescription(documentTitle());
    HelpBrowserAccessible::notifyPageChanged(this);
    measureNarrowestLayout();
}

bool HelpBrowser::focusNextPrevChild(bool next)
{
    // Tab selects the next link without telling it; a screen reader hears of the selection.
    const QTextCursor before = textCursor();
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    if (moved && hasFocus() && textCursor() != before)
        HelpBrowserAccessible::notifyCaretMoved(this);
    return moved;
}

void HelpBrowser::followLink(const QUrl& link)
{
    // Relative links arrive resolved against the current document, so ours are local files.
    if (!link.isLocalFile())
        return;
    const QString fileName = link.fileName();
    if (fileName != QLatin1String(GameHelpDocument)
        && fileName != QLatin1String(PayScheduleDocument))
        return;
    if (const auto path = locator_.resolve(fileName))
        emit linkFollowed(*path, link.fragment());
}

}  // namespace zelvora
