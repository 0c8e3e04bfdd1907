#pragma once

#include <QString>

namespace fulmora {

// The program's folder: the folder of the running executable, where the ini file, the translation
// catalogues ("locale") and the wiring-diagram picture lie. Tests point it elsewhere.
QString programFolder();
void setProgramFolder(const QString& folder);

}  // namespace fulmora
