#include "gui/kit/Gui_read_file.h"

#include <QFileInfo>

#include "gui/kit/Gui_i18n.h"

namespace fulmora {

QString fileRefusalText(const QString& path, eFileRefusal refusal, std::size_t limit)
{
    const QString name = QFileInfo(path).fileName();
    switch (refusal) {
    case eFileRefusal::kNone: break;
    case eFileRefusal::kMissing:
    case eFileRefusal::kUnreadable: return translate("The file %1 could not be read.").arg(name);
    // TRANSLATORS: %1 is the file's name. A folder, a device or a link to one stands in its place.
    case eFileRefusal::kNotRegular: return translate("The file\n%1\nis not a regular file.").arg(name);
    case eFileRefusal::kTooLarge:
        // TRANSLATORS: %1 is the file's name, %2 the most bytes a file of its kind may hold.
        return translate("The file\n%1\nis over %2 bytes.").arg(name, QString::number(qulonglong(limit)));
    }
    return {};
}

}  // namespace fulmora
