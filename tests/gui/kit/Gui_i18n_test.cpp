// The translation layer under a bare C locale (catalogues built from locale/*.po, and the tests'
// own kit/alike-pl.po): which texts a retranslation rewrites and which it leaves to their window;
// screen number formatting and the decimal separator. Which texts each window shows is pinned
// with the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <functional>

#include "gui/kit/Gui_i18n.h"
#include "support/Test_folders.h"

using namespace fulmora;

namespace {

class I18nTest : public ::testing::Test {
protected:
    void SetUp() override { setLocaleFolder(QString::fromStdString(fulmora::testing::builtLocaleFolder().string())); }
    void TearDown() override { useLanguage("en"); }
    // The tests' catalogue, in which "Off" and "Disabled" both translate as "Wył.".
    static void useAlikeCatalogue()
    {
        setLocaleFolder(QString::fromStdString((fulmora::testing::executableFolder() / "alike-locale").string()));
    }
};

QStringList comboTexts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

// A window with one control of every kind the layer translates.
struct sSampleWindow {
    sSampleWindow()
    {
        window.setWindowTitle("Service Alert:");
        label = new QLabel("Enter ECU password", &window);
        filledLater = new QLabel(&window);
        button = new QPushButton("YES", &window);
        check = new QCheckBox("NO", &window);
        group = new QGroupBox("Forgot password", &window);
        combo = new QComboBox(&window);
        combo->addItems({"YES", "NO", "0,5"});
        combo->setItemData(1, 42);
        combo->setCurrentIndex(1);
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, "Generate key");
        action = new QAction("ECU Programming", &window);
        QObject::connect(combo, &QComboBox::currentIndexChanged, [this] { ++changes; });
        QObject::connect(combo, &QComboBox::currentTextChanged, [this] { ++changes; });
        QObject::connect(check, &QCheckBox::toggled, [this] { ++changes; });
    }
    QStringList texts() const
    {
        return {window.windowTitle(), label->text(), button->text(), check->text(), group->title(),
                combo->itemText(0), combo->itemText(1), combo->itemText(2), tabs->tabText(0), action->text()};
    }

    QWidget window;
    QLabel* label;
    QLabel* filledLater;
    QPushButton* button;
    QCheckBox* check;
    QGroupBox* group;
    QComboBox* combo;
    QTabWidget* tabs;
    QAction* action;
    int changes = 0;
};

}  // namespace

TEST_F(I18nTest, SwitchingEnPlEnUnderBareCLocaleRestoresEveryTextWithoutChangeHandlers)
{
    ASSERT_STREQ(std::getenv("LC_ALL"), "C");
    useLanguage("en");
    sSampleWindow w;
    const QStringList english = w.texts();
    translateComponent(&w.window);
    EXPECT_EQ(w.texts(), english);

    w.filledLater->setText("3/1.22.00/2");
    useLanguage("pl");
    retranslateComponent(&w.window);
    EXPECT_EQ(w.texts(), (QStringList{"Komunikat serwisowy:", "Podaj hasło sterownika", "TAK", "NIE",
                                      "Nie pamiętam hasła", "TAK", "NIE", "0,5", "Generuj klucz",
                                      "Programuj ECU"}));
    EXPECT_EQ(w.filledLater->text(), "3/1.22.00/2") << "a text empty at creation belongs to the window";
    EXPECT_EQ(w.combo->currentIndex(), 1);
    EXPECT_EQ(w.combo->itemData(1).toInt(), 42);

    useLanguage("en");
    retranslateComponent(&w.window);
    EXPECT_EQ(w.texts(), english);
    EXPECT_EQ(w.changes, 0);
}

// A value, a state or a status the window wrote is its own: the language never turns it back
// into the design text. A status given through the layer is shown again in the new language.
TEST_F(I18nTest, ARetranslationRewritesOnlyWhatTheLayerGaveTheLabel)
{
    struct sCase {
        const char* what;
        std::function<void(QLabel*)> write;
        QString polish;
        QString english;
    } cases[] = {
        {"the design text", [](QLabel*) {}, "Podaj hasło sterownika", "Enter ECU password"},
        {"a value", [](QLabel* l) { l->setText("0.00"); }, "0.00", "0.00"},
        {"a cleared text", [](QLabel* l) { l->clear(); }, "", ""},
        {"a status", [](QLabel* l) { setTranslatedText(l, "Generate key", "..."); }, "Generuj klucz...",
         "Generate key..."},
        {"a composed status",
         [](QLabel* l) { setComposedText(l, [] { return "12 " + translate("YES") + "/" + translate("NO"); }); },
         "12 TAK/NIE", "12 YES/NO"},
        {"a status, then a value",
         [](QLabel* l) {
             setTranslatedText(l, "Generate key");
             l->setText("errors: 3");
         },
         "errors: 3", "errors: 3"},
        {"a value, then a status",
         [](QLabel* l) {
             l->setText("000");
             setTranslatedText(l, "Forgot password");
         },
         "Nie pamiętam hasła", "Forgot password"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        useLanguage("en");
        QWidget window;
        auto* label = new QLabel("Enter ECU password", &window);
        translateComponent(&window);
        c.write(label);
        useLanguage("pl");
        retranslateComponent(&window);
        EXPECT_EQ(label->text(), c.polish);
        useLanguage("en");
        retranslateComponent(&window);
        EXPECT_EQ(label->text(), c.english);
    }
}

TEST_F(I18nTest, AStatusOnAControlMadeAfterTheTranslationFollowsTheLanguageToo)
{
    useLanguage("en");
    QWidget window;
    translateComponent(&window);
    auto* button = new QPushButton(&window);
    setTranslatedText(button, "Generate key");
    window.setWindowTitle("3/1.22.00/2");
    useLanguage("pl");
    retranslateComponent(&window);
    EXPECT_EQ(button->text(), "Generuj klucz");
    EXPECT_EQ(window.windowTitle(), "3/1.22.00/2");
}

// Items follow the language where they still show what the layer gave them; the window's own
// items stay, and so do every item's data and the selection.
TEST_F(I18nTest, ComboItemsTheWindowPutInStayWhileTheDesignItemsFollowTheLanguage)
{
    struct sCase {
        const char* what;
        std::function<void(QComboBox*)> write;
        QStringList polish;
        int polishIndex;
        QStringList english;
    } cases[] = {
        {"the design items", [](QComboBox* b) { b->setCurrentIndex(1); }, {"TAK", "NIE"}, 1, {"YES", "NO"}},
        {"a value put in front",
         [](QComboBox* b) {
             b->insertItem(0, "2,5");
             b->setCurrentIndex(0);
         },
         {"2,5", "TAK", "NIE"}, 0, {"2,5", "YES", "NO"}},
        {"a list refilled by the window",
         [](QComboBox* b) {
             b->clear();
             b->addItems({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"});
             b->setCurrentIndex(2);
         },
         {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}, 2, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}},
        {"translated items the window gave",
         [](QComboBox* b) {
             setTranslatedItems(b, {"Generate key", "1,5"});
             b->setCurrentIndex(1);
         },
         {"Generuj klucz", "1,5"}, 1, {"Generate key", "1,5"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        useLanguage("en");
        QComboBox box;
        box.addItems({"YES", "NO"});
        translateComponent(&box);
        c.write(&box);
        box.setItemData(box.count() - 1, 42);
        int changes = 0;
        QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
        useLanguage("pl");
        retranslateComponent(&box);
        EXPECT_EQ(comboTexts(box), c.polish);
        EXPECT_EQ(box.currentIndex(), c.polishIndex);
        EXPECT_EQ(box.itemData(box.count() - 1).toInt(), 42);
        useLanguage("en");
        retranslateComponent(&box);
        EXPECT_EQ(comboTexts(box), c.english);
        EXPECT_EQ(changes, 0);
    }
}

// Two items whose messages translate alike keep their own messages through a switch there and
// back, however they came into the list and whatever the window did with the list meanwhile.
TEST_F(I18nTest, ComboItemsThatTranslateAlikeComeBackAsTheirOwnMessages)
{
    useAlikeCatalogue();
    const QStringList messages{"Off", "Disabled", "Auto"};
    const auto nothing = [](QComboBox*) {};
    struct sCase {
        const char* what;
        std::function<void(QComboBox*)> fill;   // before the switch
        std::function<void(QComboBox*)> edit;   // by the window, in Polish
        QStringList polish;
        QStringList english;
    } cases[] = {
        {"design items", nothing, nothing, {"Wył.", "Wył.", "Auto"}, messages},
        {"items given through the layer", [&](QComboBox* b) { setTranslatedItems(b, messages); }, nothing,
         {"Wył.", "Wył.", "Auto"}, messages},
        {"the first item taken out", nothing, [](QComboBox* b) { b->removeItem(0); }, {"Wył.", "Auto"},
         {"Disabled", "Auto"}},
        {"a value of the window's put in front", nothing, [](QComboBox* b) { b->insertItem(0, "Wył."); },
         {"Wył.", "Wył.", "Wył.", "Auto"}, {"Wył.", "Off", "Disabled", "Auto"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        useLanguage("en");
        QComboBox box;
        box.addItems(messages);
        translateComponent(&box);
        c.fill(&box);
        box.setCurrentIndex(1);
        useLanguage("pl");
        retranslateComponent(&box);
        c.edit(&box);
        EXPECT_EQ(comboTexts(box), c.polish);
        useLanguage("en");
        retranslateComponent(&box);
        EXPECT_EQ(comboTexts(box), c.english);
        useLanguage("pl");
        retranslateComponent(&box);
        EXPECT_EQ(comboTexts(box), c.polish) << "and there again";
    }
}

TEST_F(I18nTest, TabTitlesThatTranslateAlikeComeBackAsTheirOwnMessages)
{
    useAlikeCatalogue();
    useLanguage("en");
    QTabWidget tabs;
    for (const char* title : {"Off", "Disabled"}) tabs.addTab(new QWidget, title);
    translateComponent(&tabs);
    useLanguage("pl");
    retranslateComponent(&tabs);
    EXPECT_EQ(tabs.tabText(0), "Wył.");
    EXPECT_EQ(tabs.tabText(1), "Wył.");
    useLanguage("en");
    retranslateComponent(&tabs);
    EXPECT_EQ(tabs.tabText(0), "Off");
    EXPECT_EQ(tabs.tabText(1), "Disabled");
}

TEST_F(I18nTest, LanguageListNamesAndCurrentLanguage)
{
    EXPECT_EQ(languageList("default"), QStringList{"pl.mo"});
    EXPECT_TRUE(languageList("other").isEmpty());

    useLanguage("pl");
    EXPECT_EQ(currentLanguage(), "pl");
    EXPECT_EQ(translateInDomain("", "language-name"), "Polski");
    useLanguage("de");
    EXPECT_EQ(translateInDomain("", "language-name"), "language-name");
    EXPECT_EQ(translate("YES"), "YES");
    useLanguage("pl_PL");
    EXPECT_EQ(translate("YES"), "TAK") << "a country variant falls back to the language's catalogue";
}

TEST(DecimalSeparator, FollowsTheLocaleAndRewritesDesignItems)
{
    struct sCase {
        QLocale locale;
        QChar separator;
        QStringList items;
    } cases[] = {
        {QLocale::c(), '.', {"0.5", "1.00", "2.0", "Off"}},
        {QLocale(QLocale::Polish, QLocale::Poland), ',', {"0,5", "1,00", "2,0", "Off"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(decimalSeparator(), c.separator);
        QComboBox box;
        box.addItems({"0,5", "1,00", "2,0", "Off"});
        box.setCurrentIndex(1);
        applyDecimalSeparator(&box);
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box.currentIndex(), -1) << "the selection is lost";
        EXPECT_EQ(formatNumber(1.25, 1), QString("1") + c.separator + "3");
    }
    QLocale::setDefault(QLocale::c());
}

TEST(FormatNumber, RoundsHalvesAwayFromZeroOnTheDecimalValue)
{
    QLocale::setDefault(QLocale::c());
    struct sCase {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 1, "0.0"},        {2.5, 0, "3"},          {-2.5, 0, "-3"},       {0.125, 2, "0.13"},
        {1.005, 2, "1.01"},     {0.35, 1, "0.4"},       {9.96, 1, "10.0"},     {99.5, 0, "100"},
        {-0.04, 1, "0.0"},      {0.0049, 2, "0.00"},    {1234567.891, 2, "1234567.89"},
        {1e-7, 3, "0.000"},     {0.6, 0, "1"},          {14.7, 3, "14.700"},   {-1.25, 1, "-1.3"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatNumber(c.value, c.decimals), QString(c.text));
    }
}

TEST(FormatNumberPadded, FillsTheWholeDigitsWithLeadingZerosUnderEitherSeparator)
{
    struct sCase {
        double value;
        int integerDigits;
        int decimals;
        const char* text;  // with "." for the separator
    } cases[] = {
        {0, 3, 0, "000"},      {45, 3, 0, "045"},      {1234, 3, 0, "1234"},   {-5, 3, 0, "-005"},
        {0.4, 3, 0, "000"},    {999.5, 3, 0, "1000"},  {0, 2, 1, "00.0"},      {9.6, 2, 1, "09.6"},
        {13.8, 2, 1, "13.8"},  {9.96, 2, 1, "10.0"},   {-9.6, 2, 1, "-09.6"},  {-0.04, 2, 1, "00.0"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        QLocale::setDefault(locale);
        const QChar separator = decimalSeparator();
        for (const sCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.value << " as " << c.integerDigits << "." << c.decimals << " in "
                                            << locale.name().toStdString());
            EXPECT_EQ(formatNumberPadded(c.value, c.integerDigits, c.decimals),
                      QString(c.text).replace(QLatin1Char('.'), separator));
        }
    }
    QLocale::setDefault(QLocale::c());
}
