#include "gui/Gui_str_to_int.h"

#include <string_view>

#include "gui/Gui_i18n.h"

namespace fulmora {

namespace {

constexpr const char* kInvalidIntegerText = designText("'%s' is not a valid integer value");
static_assert(std::string_view(kInvalidIntegerText) == kInvalidIntegerFormat);

}  // namespace

std::int32_t strToInt(const QString& text)
{
    return strToInt(std::string_view(text.toUtf8().toStdString()));
}

QString exceptionMessage(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const cConvertError*>(&error))
        return translate(kInvalidIntegerText).replace(QStringLiteral("%s"), QString::fromStdString(refusal->text()));
    return QString::fromUtf8(error.what());
}

}  // namespace fulmora
