#include "gui/kit/Gui_str_to_int.h"

#include <string_view>

#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

constexpr const char* kInvalidIntegerText = designText("'%s' is not a valid integer value");
static_assert(std::string_view(kInvalidIntegerText) == kInvalidIntegerFormat);
constexpr const char* kInvalidFloatText = designText("'%s' is not a valid floating point value");

// The part after an optional sign: digits with at most one separator, at least one digit, then an
// optional exponent with its own optional sign and at least one digit.
bool isPlainDecimal(const QString& text, QChar separator)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    bool hasSeparator = false;
    for (; i < size; ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128) {
            ++digits;
        } else if (text[i] == separator && !hasSeparator) {
            hasSeparator = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i == size) return true;
    if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E')) return false;
    ++i;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    if (i == size) return false;
    for (; i < size; ++i) {
        if (!text[i].isDigit() || text[i].unicode() >= 128) return false;
    }
    return true;
}

}  // namespace

std::int32_t strToInt(const QString& text)
{
    return strToInt(std::string_view(text.toUtf8().toStdString()));
}

cFloatConvertError::cFloatConvertError(const QString& text)
    : std::runtime_error(QString::fromLatin1(kInvalidFloatText).replace(QStringLiteral("%s"), text).toStdString()),
      offending(text)
{
}

double strToFloat(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QChar separator = decimalSeparator();
    if (!isPlainDecimal(trimmed, separator)) throw cFloatConvertError(text);
    QString plain = trimmed;
    plain.replace(separator, QLatin1Char('.'));
    bool isNumber = false;
    const double value = plain.toDouble(&isNumber);
    if (!isNumber) throw cFloatConvertError(text);
    return value;
}

QString exceptionMessage(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const cFloatConvertError*>(&error))
        return translate(kInvalidFloatText).replace(QStringLiteral("%s"), refusal->text());
    if (const auto* refusal = dynamic_cast<const cConvertError*>(&error))
        return translate(kInvalidIntegerText).replace(QStringLiteral("%s"), QString::fromStdString(refusal->text()));
    return QString::fromUtf8(error.what());
}

}  // namespace fulmora
