#pragma once

#include <functional>

#include <QString>

namespace fulmora {

// Opens a web or mail link ("http://...", "mailto:...") with the desktop's handler. The result is
// ignored: a link the desktop cannot open fails silently.
void openLink(const QString& url);

// Replaces how links are opened (tests record the address instead of starting a browser); an empty
// opener restores the desktop's. Answers the previous one. UI thread only.
using tLinkOpener = std::function<void(const QString&)>;
tLinkOpener setLinkOpener(tLinkOpener opener);

}  // namespace fulmora
