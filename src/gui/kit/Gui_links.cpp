#include "gui/kit/Gui_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace fulmora {

namespace {

tLinkOpener& linkOpener()
{
    static tLinkOpener opener;
    return opener;
}

}  // namespace

void openLink(const QString& url)
{
    if (linkOpener()) {
        linkOpener()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

tLinkOpener setLinkOpener(tLinkOpener opener)
{
    tLinkOpener previous = std::move(linkOpener());
    linkOpener() = std::move(opener);
    return previous;
}

}  // namespace fulmora
