// The controller-password prompt against a fake device daemon: what each use starts from, the
// keys, the random password and the refusal of characters the controller cannot store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/shell/Gui_get_passwd.h"
#include "runtime/Ipc_simple_signal.h"

using namespace fulmora;
using fulmora::testing::onModal;

namespace {

class cFakeDaemon : public cPasswordDaemon {
public:
    void supplyPassword(const std::string& password) override { supplied.push_back(password); }
    void requestRandomPassword() override { ++randomRequests; }
    bool randomPassword(std::string& password) override
    {
        if (!handOverFree) return false;
        password = random;
        return true;
    }

    std::vector<std::string> supplied;
    int randomRequests = 0;
    std::string random = "A7k2Pq9Z";
    bool handOverFree = true;
};

class GetPasswdTest : public ::testing::Test {
protected:
    GetPasswdTest()
    {
        form.setDaemonAccess([this] { return hasDaemon ? &daemon : nullptr; });
        previousErrorBox = setErrorBoxHandler([this](const QString& text) { errorBoxes.append(text); });
    }
    ~GetPasswdTest() override { setErrorBoxHandler(previousErrorBox); }

    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(name);
    }
    static void clickLabel(QLabel* label)
    {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(label, &press);
        QCoreApplication::sendEvent(label, &release);
    }
    void deliverDeviceMessage(int code, std::intptr_t value)
    {
        postWindowMessage(form.messageHandle(), WM_DEVICE_DAEMON, code, value);
        QCoreApplication::processEvents();
    }

    TGetPasswdForm form;
    cFakeDaemon daemon;
    bool hasDaemon = true;
    QStringList errorBoxes;
    tErrorBoxHandler previousErrorBox;
};

}  // namespace

TEST_F(GetPasswdTest, EveryUseStartsShortAndEmptyEvenAfterARandomPasswordWasShown)
{
    auto* random = child<QLineEdit>(&form, "RndPasswdED");
    onModal([&](QWidget* w) {
        EXPECT_EQ(w->height(), TGetPasswdForm::kShortHeight);
        clickLabel(child<QLabel>(w, "ForgottenLL"));
        EXPECT_EQ(w->height(), TGetPasswdForm::kTallHeight);
        QTest::keyClicks(child<QLineEdit>(w, "PasswdED"), "secret");
        child<QPushButton>(w, "GenKeyBtn")->click();
        deliverDeviceMessage(8, 0);
        EXPECT_EQ(random->text(), "A7k2Pq9Z");
        QTest::keyClick(child<QLineEdit>(w, "PasswdED"), Qt::Key_Return);
    });
    EXPECT_TRUE(form.execute());
    EXPECT_EQ(form.password(), "secret");
    EXPECT_EQ(daemon.randomRequests, 1);

    onModal([&](QWidget* w) {
        EXPECT_EQ(w->height(), TGetPasswdForm::kShortHeight);
        EXPECT_TRUE(child<QLineEdit>(w, "PasswdED")->text().isEmpty());
        EXPECT_TRUE(random->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(w, "PasswdED")->echoMode(), QLineEdit::Password);
        clickLabel(child<QLabel>(w, "ForgottenLL"));
        clickLabel(child<QLabel>(w, "ForgottenLL"));
        EXPECT_EQ(w->height(), TGetPasswdForm::kShortHeight);
        QTest::keyClick(child<QLineEdit>(w, "PasswdED"), Qt::Key_Escape);
    });
    EXPECT_FALSE(form.execute());
    EXPECT_EQ(form.result(), kMrNo);
}

TEST_F(GetPasswdTest, EnterAnswersTrueEvenWithAnEmptyFieldAndOkButtonToo)
{
    onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); });
    EXPECT_TRUE(form.execute());
    EXPECT_EQ(form.password(), "");
    onModal([](QWidget* w) { child<QPushButton>(w, "OkBtn")->click(); });
    EXPECT_TRUE(form.execute());
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(GetPasswdTest, OnlyFetchedRandomPasswordNotificationFillsTheField)
{
    auto* random = child<QLineEdit>(&form, "RndPasswdED");
    deliverDeviceMessage(8, -5);
    deliverDeviceMessage(7, 0);
    deliverDeviceMessage(4, -32);
    EXPECT_TRUE(random->text().isEmpty());

    daemon.handOverFree = false;
    random->setText("old");
    deliverDeviceMessage(8, 0);
    EXPECT_TRUE(random->text().isEmpty()) << "a failed copy shows an empty field";

    hasDaemon = false;
    random->setText("old");
    deliverDeviceMessage(8, 0);
    EXPECT_TRUE(random->text().isEmpty());
    child<QPushButton>(&form, "GenKeyBtn")->click();
    EXPECT_EQ(daemon.randomRequests, 0);
    EXPECT_FALSE(random->isEnabled());
}

TEST_F(GetPasswdTest, CharacterOutsideLatin1IsRefusedWithoutShowingThePassword)
{
    bool stillOpen = false;
    onModal([&](QWidget* w) {
        auto* field = child<QLineEdit>(w, "PasswdED");
        field->setText(QString::fromUtf8("za\xC5\x82\xC3\xB3\xC5\xBC"));   // "załóż": ł is not Latin-1
        QTest::keyClick(field, Qt::Key_Return);
        stillOpen = w->isVisible();
        field->setText(QString::fromUtf8("\xC3\xB3w"));                   // "ów": Latin-1
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_TRUE(form.execute());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_FALSE(errorBoxes[0].contains(QString::fromUtf8("za\xC5\x82")));
    EXPECT_EQ(form.password(), "\xF3w");
}

TEST_F(GetPasswdTest, PointerLightsWhatItIsOver)
{
    auto* ok = child<cShadowButton>(&form, "OkBtn");
    auto* key = child<cShadowButton>(&form, "GenKeyBtn");
    auto* link = child<QLabel>(&form, "ForgottenLL");
    const auto moveOver = [](QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, {}, {});
        QCoreApplication::sendEvent(w, &move);
    };
    const QColor darkRed(128, 0, 0);
    moveOver(ok);
    EXPECT_EQ(ok->faceColor(), darkRed);
    EXPECT_EQ(key->faceColor(), QColor(Qt::black));
    moveOver(link);
    EXPECT_TRUE(link->font().bold() && link->font().underline());
    EXPECT_EQ(ok->faceColor(), QColor(Qt::black));
    moveOver(key);
    EXPECT_EQ(key->faceColor(), darkRed);
    EXPECT_FALSE(link->font().bold());
    moveOver(child<QLineEdit>(&form, "PasswdED"));
    EXPECT_EQ(key->faceColor(), QColor(Qt::black));
}
