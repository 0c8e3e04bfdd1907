#include "gui/kit/Gui_i18n.h"

#include <libintl.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>

#include "platform/Pf_program_folder.h"

// glibc's documented way to make gettext drop its cached lookups after LANGUAGE changed.
extern "C" int _nl_msg_cat_cntr;

namespace fulmora {
namespace {

// An operation's text, kept with its control as a dynamic property.
struct sTextComposer {
    std::function<QString()> compose;
};

}  // namespace
}  // namespace fulmora

Q_DECLARE_METATYPE(fulmora::sTextComposer)

namespace fulmora {

namespace {

const char* const kDefaultDomain = "default";

// Dynamic properties that hold what the layer knows of a control: its original texts (the
// messages), an operation's composed text, and what the layer wrote last, which tells a text
// still the layer's from one the window has written since.
const char* const kVisited = "fulmoraTranslated";
const char* const kOriginalText = "fulmoraOriginalText";
const char* const kOriginalTitle = "fulmoraOriginalTitle";
const char* const kOriginalTabs = "fulmoraOriginalTabs";
const char* const kComposedText = "fulmoraComposedText";
const char* const kShownText = "fulmoraShownText";
const char* const kShownTitle = "fulmoraShownTitle";
const char* const kShownTabs = "fulmoraShownTabs";

// The same for a combo item, kept in the item's own data so it goes wherever the window inserts,
// removes or moves items. An item found by the text it shows could be given another item's
// message where two messages translate alike ("Off" and "Disabled", both "Wył."). Roles well
// clear of Qt::UserRole, where windows keep their item data.
constexpr int kItemMessageRole = Qt::UserRole + 0x4600;
constexpr int kItemShownRole = kItemMessageRole + 1;

struct sTranslationState {
    QString folder;        // empty: programFolder() + "/locale"
    QString boundFolder;   // what bindtextdomain was last given
    QString language;      // empty until the first switch
};

sTranslationState& state()
{
    static sTranslationState s;
    return s;
}

QString stripLocaleName(QString name)
{
    name = name.section(QLatin1Char(':'), 0, 0);
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) return QStringLiteral("en");
    return name;
}

QString environmentLanguage()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return stripLocaleName(QString::fromLocal8Bit(value));
    }
    return QStringLiteral("en");
}

void bindCatalogues()
{
    const QString folder = localeFolder();
    if (folder == state().boundFolder) return;
    bindtextdomain(kDefaultDomain, QFile::encodeName(folder).constData());
    bind_textdomain_codeset(kDefaultDomain, "UTF-8");
    state().boundFolder = folder;
    ++_nl_msg_cat_cntr;
}

void switchCatalogues(const QString& code)
{
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", code.toLocal8Bit().constData(), 1);
    ++_nl_msg_cat_cntr;
}

// Before the first explicit switch the layer speaks the environment's language.
void ensureReady()
{
    bindCatalogues();
    if (state().language.isEmpty()) useLanguage(environmentLanguage());
}

QString lookup(const char* domain, const QString& text)
{
    if (text.isEmpty()) return text;
    ensureReady();
    const QByteArray id = text.toUtf8();
    return QString::fromUtf8(dgettext(domain, id.constData()));
}

QStringList translated(const QStringList& originals)
{
    QStringList result;
    result.reserve(originals.size());
    for (const QString& text : originals) result.append(translate(text));
    return result;
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    return items;
}

QStringList tabTitles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles.append(tabs->tabText(i));
    return titles;
}

// The one text a control of this kind carries, or nothing for controls without one.
bool readText(QObject* object, QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(object)) text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(object)) text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(object)) text = group->title();
    else if (auto* action = qobject_cast<QAction*>(object)) text = action->text();
    else return false;
    return true;
}

void writeText(QObject* object, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(object)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(object)) group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object)) action->setText(text);
}

// Remembers with the item that the layer gave it the translation of `message`.
void keepMessage(QComboBox* box, int index, const QString& message)
{
    box->setItemData(index, message, kItemMessageRole);
    box->setItemData(index, box->itemText(index), kItemShownRole);
}

void rememberItems(QComboBox* box)
{
    // The box reports any data change of its current item as a change of its text.
    const QSignalBlocker blocker(box);
    for (int i = 0; i < box->count(); ++i) {
        if (!box->itemText(i).isEmpty()) keepMessage(box, i, box->itemText(i));
    }
}

// Each item that still shows what the layer gave it becomes its message's translation; items the
// window put in or rewrote are left as they are. Texts are set in place, so data and selection stay.
void writeItems(QComboBox* box)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant message = box->itemData(i, kItemMessageRole);
        const QString text = box->itemText(i);
        if (!message.isValid() || text != box->itemData(i, kItemShownRole).toString()) continue;
        const QString current = translate(message.toString());
        if (current == text) continue;
        box->setItemText(i, current);
        box->setItemData(i, current, kItemShownRole);
    }
}

void writeTabs(QTabWidget* tabs)
{
    const QVariant originals = tabs->property(kOriginalTabs);
    if (!originals.isValid()) return;
    const QStringList messages = originals.toStringList();
    const QStringList shown = tabs->property(kShownTabs).toStringList();
    const QStringList current = translated(messages);
    if (current == shown) return;
    for (int i = 0; i < std::min<int>(tabs->count(), messages.size()); ++i) {
        if (i < shown.size() && tabs->tabText(i) == shown[i]) tabs->setTabText(i, current[i]);
    }
    tabs->setProperty(kShownTabs, current);
}

void remember(QObject* object, bool isRoot)
{
    object->setProperty(kVisited, true);
    QString text;
    if (readText(object, text) && !text.isEmpty()) {
        object->setProperty(kOriginalText, text);
        object->setProperty(kShownText, text);
    }
    if (auto* box = qobject_cast<QComboBox*>(object)) rememberItems(box);
    if (auto* tabs = qobject_cast<QTabWidget*>(object); tabs != nullptr && tabs->count() > 0) {
        object->setProperty(kOriginalTabs, tabTitles(tabs));
        object->setProperty(kShownTabs, tabTitles(tabs));
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (isRoot && widget != nullptr && !widget->windowTitle().isEmpty()) {
        object->setProperty(kOriginalTitle, widget->windowTitle());
        object->setProperty(kShownTitle, widget->windowTitle());
    }
}

// The control's text in the current language, from an operation's composer or the original.
std::optional<QString> layerText(const QObject* object)
{
    const QVariant composer = object->property(kComposedText);
    if (composer.isValid()) return composer.value<sTextComposer>().compose();
    const QVariant original = object->property(kOriginalText);
    if (original.isValid()) return translate(original.toString());
    return std::nullopt;
}

void applyText(QObject* object)
{
    QString text;
    if (!readText(object, text) || text != object->property(kShownText).toString()) return;
    const std::optional<QString> current = layerText(object);
    if (!current || *current == text) return;
    writeText(object, *current);
    object->setProperty(kShownText, *current);
}

void applyItems(QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object)) writeItems(box);
    else if (auto* tabs = qobject_cast<QTabWidget*>(object)) writeTabs(tabs);
}

void applyTitle(QObject* object)
{
    const QVariant original = object->property(kOriginalTitle);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!original.isValid() || widget == nullptr) return;
    if (widget->windowTitle() != object->property(kShownTitle).toString()) return;
    const QString title = translate(original.toString());
    if (title == widget->windowTitle()) return;
    widget->setWindowTitle(title);
    object->setProperty(kShownTitle, title);
}

void applyOriginals(QObject* object)
{
    const QSignalBlocker blocker(object);
    applyText(object);
    applyItems(object);
    applyTitle(object);
}

QList<QObject*> componentsOf(QObject* window)
{
    QList<QObject*> all{window};
    all.append(window->findChildren<QObject*>());
    return all;
}

std::string decimalDigits(double magnitude, int& pointPosition)
{
    // 15 significant digits, the most a double carries faithfully, so a value stored as
    // 1.00499999999999989... still rounds as the 1.005 it stands for.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    pointPosition = std::atoi(text.c_str() + e + 1) + 1;
    if (pointPosition < 0) {
        digits.insert(0, std::size_t(-pointPosition), '0');
        pointPosition = 0;
    }
    return digits;
}

// Keeps `kept` leading digits, rounding half away from zero; answers true when a carry added a
// new leading digit.
bool roundDigits(std::string& digits, std::size_t kept)
{
    if (digits.size() < kept) digits.append(kept - digits.size(), '0');
    if (digits.size() == kept) return false;
    const bool up = digits[kept] >= '5';
    digits.resize(kept);
    if (!up) return false;
    for (std::size_t i = kept; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

}  // namespace

QString localeFolder()
{
    return state().folder.isEmpty() ? QString::fromStdString((programFolder() / "locale").string()) : state().folder;
}

void setLocaleFolder(const QString& folder)
{
    state().folder = folder;
    bindCatalogues();
}

QString translate(const char* text)
{
    return lookup(kDefaultDomain, QString::fromUtf8(text));
}

QString translate(const QString& text)
{
    return lookup(kDefaultDomain, text);
}

QString translateInDomain(const QString& domain, const char* text)
{
    const QByteArray name = domain.isEmpty() ? QByteArray(kDefaultDomain) : domain.toUtf8();
    return lookup(name.constData(), QString::fromUtf8(text));
}

void useLanguage(const QString& code)
{
    bindCatalogues();
    state().language = code.isEmpty() ? QStringLiteral("en") : code;
    switchCatalogues(state().language);
}

QString currentLanguage()
{
    return state().language.isEmpty() ? environmentLanguage() : state().language;
}

QStringList languageList(const QString& domain)
{
    const QString catalogue = QStringLiteral("LC_MESSAGES/") + domain + QStringLiteral(".mo");
    QStringList found;
    const QDir folder(localeFolder());
    for (const QString& code : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo(folder.filePath(code + QLatin1Char('/') + catalogue)).isFile())
            found.append(code + QStringLiteral(".mo"));
    }
    return found;
}

void translateComponent(QObject* window)
{
    for (QObject* object : componentsOf(window)) {
        if (object->property(kVisited).isValid()) continue;
        remember(object, object == window);
        applyOriginals(object);
    }
}

void retranslateComponent(QObject* window)
{
    for (QObject* object : componentsOf(window)) applyOriginals(object);
}

void setComposedText(QObject* control, std::function<QString()> compose)
{
    const QString text = compose();
    control->setProperty(kComposedText, QVariant::fromValue(sTextComposer{std::move(compose)}));
    control->setProperty(kShownText, text);
    writeText(control, text);
}

void setTranslatedText(QObject* control, const char* message, const QString& tail)
{
    setComposedText(control, [message = QString::fromUtf8(message), tail] { return translate(message) + tail; });
}

void setTranslatedItems(QComboBox* box, const QStringList& messages)
{
    const QSignalBlocker blocker(box);
    box->clear();
    for (const QString& message : messages) {
        box->addItem(translate(message));
        keepMessage(box, box->count() - 1, message);
    }
    box->setCurrentIndex(-1);
}

QChar decimalSeparator()
{
    const QString zero = QLocale().toString(0.0, 'f', 1);
    return zero.size() == 3 ? zero[1] : QLatin1Char(',');
}

QString formatNumber(double value, int decimals)
{
    if (!std::isfinite(value)) return QString::number(value);
    decimals = std::clamp(decimals, 0, 15);
    int pointPosition = 0;
    std::string digits = decimalDigits(std::fabs(value), pointPosition);
    if (roundDigits(digits, std::size_t(pointPosition + decimals))) ++pointPosition;

    std::string whole = digits.substr(0, std::size_t(pointPosition));
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.empty() ? 0 : whole.size() - 1));
    if (whole.empty()) whole = "0";
    QString result = QString::fromLatin1(whole.c_str());
    if (decimals > 0) result += decimalSeparator() + QString::fromLatin1(digits.c_str() + pointPosition);
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !isZero) result.prepend(QLatin1Char('-'));
    return result;
}

QString formatNumberPadded(double value, int integerDigits, int decimals)
{
    QString result = formatNumber(value, decimals);
    if (!std::isfinite(value)) return result;
    const qsizetype digitsStart = result.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype separator = result.indexOf(decimalSeparator(), digitsStart);
    const qsizetype wholeDigits = (separator < 0 ? result.size() : separator) - digitsStart;
    if (wholeDigits < integerDigits) result.insert(digitsStart, QString(integerDigits - wholeDigits, QLatin1Char('0')));
    return result;
}

void applyDecimalSeparator(QComboBox* box)
{
    const QChar separator = decimalSeparator();
    QStringList items = comboItems(box);
    for (QString& item : items) item.replace(QLatin1Char(','), separator);
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);   // Qt would select the first item; the list starts with none chosen
}

}  // namespace fulmora
