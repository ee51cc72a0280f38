// The setup wizard: six pages, each writing its key when it is left.
#include "common/Ini.h"
#include "common/OS.h"
#include "DialogsTestKit.h"
#include "Norvane/Frmintro1.h"
#include "Norvane/Frmintro2.h"
#include "Norvane/Frmintro3.h"
#include "Norvane/Frmintro4.h"
#include "Norvane/Frmintro5.h"
#include "Norvane/Frmintro6.h"
#include "Norvane/FrmSplash.h"
#include "Norvane/WizardPages.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

#include <functional>
#include <QApplication>
#include <QHash>
#include <QLineEdit>

using namespace dialogstest;

class TestWizard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesLookAndLeadOn();
    void pageList_data();
    void pageList();
    void systemPage_data();
    void systemPage();
    void addressPage_data();
    void addressPage();
    void connectionPage_data();
    void connectionPage();
    void fixedAddressPage_data();
    void fixedAddressPage();
    void lastPageMarksDoneAndStartsAgain();
    void pagesStartEmptyWhateverIsStored();

private:
    // Fetches the form through ui::form and shows it, so that later checks of focus, visibility
    // and key presses act on a window that is on screen.
    template <class T> T* page();
    // Image buttons are clicked with the left button at their centre, as a user would click them.
    void click(ui::ImageButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Made fresh in init and reset in cleanup, so every test function gets its own settings file
    // and its own record of message boxes.
    std::unique_ptr<Fixture> m_fx;
};

void TestWizard::init()
{
    m_fx = std::make_unique<Fixture>();
    // An empty settings file: what each page writes is all there is.
    m_fx->writeIni(QByteArray());
    // IniFichier is given the fixture's config.ini path only after that file has been emptied, so
    // each test starts from a file holding no keys.
    IniFichier(m_fx->path(QStringLiteral("config.ini")));
}

void TestWizard::cleanup()
{
    // Destroying the fixture after every test function means that no settings and no recorded
    // message boxes carry over into the next test.
    m_fx.reset();
}

template <class T> T* TestWizard::page()
{
    T* p = ui::form<T>();
    p->show();
    return p;
}

// Checks the look of each page and that clicking suite unloads the page being left before the next
// one shows.
void TestWizard::pagesLookAndLeadOn()
{
    auto* p1 = page<Frmintro1>();
    QCOMPARE(p1->lbltxt1->caption(), QStringLiteral("Bienvenue sur Norvane Béta 11"));
    QVERIFY(p1->lbltxt2->caption().startsWith(QStringLiteral("Ceci est votre première utilisation")));
    QCOMPARE(p1->lbltitle->caption(), QStringLiteral("Norvane"));
    QCOMPARE(p1->size(), QSize(367, 145));
    QVERIFY(p1->showInTaskbar());
    QCOMPARE(p1->caption(), QStringLiteral("Norvane"));
    QCOMPARE(p1->suite->size(), QSize(85, 26));
    QCOMPARE(p1->suite->cursor().shape(), Qt::BitmapCursor);
    click(p1->suite);
    QVERIFY(!ui::isLoaded<Frmintro1>());

    auto* p2 = ui::form<Frmintro2>();
    QVERIFY(p2->isVisible());
    QCOMPARE(p2->size(), QSize(367, 170));
    QCOMPARE(p2->lbltitle->caption(), QStringLiteral("Configuration de Norvane"));
    QCOMPARE(p2->lbl_operatingsystem->foreColor(), QColor(Qt::red));
    click(p2->suite);
    QVERIFY(ui::form<Frmintro3>()->isVisible());
    QCOMPARE(ui::form<Frmintro3>()->lbltxt->caption(),
             QStringLiteral(
                 "Etape 2 : Entrez une adresse d'un serveur quelconque sur lequel vous voulez effectuer "
                 "le test Ping (Exemple : www.exemple.fr ou bien 192.0.2.10)."));
    // Only Frmintro3 is still loaded, so Frmintro2 unloaded itself when it led on to the next
    // page.
    QCOMPARE(ui::loadedForms().size(), 1);
    // These last pages are opened directly rather than reached by clicks; only their contents are
    // checked.
    QCOMPARE(page<Frmintro5>()->size(), QSize(367, 170));
    QCOMPARE(page<Frmintro5>()->lbltitle->font(), page<Frmintro5>()->font());
    QCOMPARE(page<Frmintro4>()->Combo1->listCount(), 6);
    QVERIFY(page<Frmintro6>()->lbltxt->caption().startsWith(QStringLiteral("Félicitation vous venez")));
}

// Each row names a window, its expected position in WizardPages and the class it should show next;
// an empty next means nothing follows, and FrmSplash is outside the list, at -1.
void TestWizard::pageList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("next");
    QTest::newRow("welcome") << "Frmintro1" << 0 << "Frmintro2";
    QTest::newRow("system") << "Frmintro2" << 1 << "Frmintro3";
    QTest::newRow("address") << "Frmintro3" << 2 << "Frmintro4";
    QTest::newRow("connection") << "Frmintro4" << 3 << "Frmintro5";
    QTest::newRow("fixed address") << "Frmintro5" << 4 << "Frmintro6";
    QTest::newRow("last") << "Frmintro6" << 5 << "";
    QTest::newRow("start-up window") << "FrmSplash" << -1 << "";
}

void TestWizard::pageList()
{
    QFETCH(QString, window);
    QFETCH(int, index);
    QFETCH(QString, next);
    // A static table that turns the window names in the data rows into calls that load the
    // matching form; it is built once for all rows.
    static const QHash<QString, std::function<ui::Form*()>> windows = {
        {QStringLiteral("Frmintro1"), [] { return ui::form<Frmintro1>(); }},
        {QStringLiteral("Frmintro2"), [] { return ui::form<Frmintro2>(); }},
        {QStringLiteral("Frmintro3"), [] { return ui::form<Frmintro3>(); }},
        {QStringLiteral("Frmintro4"), [] { return ui::form<Frmintro4>(); }},
        {QStringLiteral("Frmintro5"), [] { return ui::form<Frmintro5>(); }},
        {QStringLiteral("Frmintro6"), [] { return ui::form<Frmintro6>(); }},
        {QStringLiteral("FrmSplash"), [] { return ui::form<FrmSplash>(); }},
    };
    QCOMPARE(WizardPages::count(), 6);
    ui::Form* asking = windows.value(window)();
    QCOMPARE(WizardPages::indexOf(asking), index);

    // The list shows the next page only; the asking window unloads itself afterwards.
    ui::Form* shown = WizardPages::showNext(asking);
    // No page follows: showNext returns nullptr and loads nothing, so only the asking window stays
    // loaded, as with Frmintro6 at index 5.
    if (next.isEmpty()) {
        QCOMPARE(shown, nullptr);
        QCOMPARE(ui::loadedForms(), QList<ui::Form*>{asking});
        return;
    }
    QVERIFY(shown);
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), next);
    QVERIFY(shown->isVisible());
    // The shown page sits one place further on; for example, Frmintro3 at 2 shows Frmintro4 at 3.
    QCOMPARE(WizardPages::indexOf(shown), index + 1);
    // The asking window is still loaded, because showNext leaves unloading to that window.
    QCOMPARE(ui::loadedForms(), (QList<ui::Form*>{asking, shown}));
}

// Rows hold the text typed into the combo, the list index picked (-1 for none) and the OS value
// expected in the settings; an empty combo stores the detected system name, and typed text keeps
// the case it was typed in.
void TestWizard::systemPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("left empty: the detected name") << QString() << -1 << osVersionName(GetOSVersion());
    QTest::newRow("picked from the list") << QString() << 2 << "Windows 98";
    QTest::newRow("typed in another case") << "windows xp" << -1 << "windows xp";
}

void TestWizard::systemPage()
{
    QFETCH(QString, typed);
    QFETCH(int, picked);
    QFETCH(QString, stored);
    auto* p = page<Frmintro2>();
    // The label shows the detected system, and the combo starts empty with nothing selected, its
    // list running from Windows 32 at index 0 to Windows XP at index 6.
    QCOMPARE(p->lbl_operatingsystem->caption(), osVersionName(GetOSVersion()));
    QCOMPARE(p->Combo1->text(), QString());
    QCOMPARE(p->Combo1->listIndex(), -1);
    QCOMPARE(p->Combo1->itemText(0), QStringLiteral("Windows 32"));
    QCOMPARE(p->Combo1->itemText(6), QStringLiteral("Windows XP"));
    if (picked >= 0)
        p->Combo1->setCurrentIndex(picked);
    if (!typed.isEmpty())
        QTest::keyClicks(p->Combo1->lineEdit(), typed);
    QTest::keyClick(p->Combo1->lineEdit(), Qt::Key_Return); // Enter does not lead on here
    QVERIFY(p->isVisible());
    // Pressing Enter wrote nothing: the key is still reported as absent.
    QCOMPARE(m_fx->ini(QStringLiteral("General"), QStringLiteral("OS")), QStringLiteral("<absent>"));
    click(p->suite);
    // The OS key is written only when the page is left through suite.
    QCOMPARE(m_fx->ini(QStringLiteral("General"), QStringLiteral("OS")), stored);
    QVERIFY(ui::isLoaded<Frmintro3>());
}

// Both the button and Enter lead on; only an empty field is refused, so an address made of blanks
// gets through.
void TestWizard::addressPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("host by button") << "localhost" << false << true;
    QTest::newRow("address by Enter") << "127.0.0.1" << true << true;
    QTest::newRow("blanks only are kept") << "   " << false << true;
    QTest::newRow("empty by button") << "" << false << false;
    QTest::newRow("empty by Enter") << "" << true << false;
}

void TestWizard::addressPage()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, accepted);
    auto* p = page<Frmintro3>();
    // Focus reaches the editor only after the page is shown, so the check is retried until it
    // holds.
    QTRY_VERIFY(p->lbladr->editor()->hasFocus());
    QTest::keyClicks(p->lbladr->editor(), typed);
    if (byEnter)
        QTest::keyClick(p->lbladr->editor(), Qt::Key_Return);
    else
        click(p->suite);
    if (accepted) {
        // As typed: blanks are stored too (a read would trim them).
        QVERIFY(m_fx->iniBytes().contains("\nAdresse=" + typed.toLatin1() + "\r\n"));
        QVERIFY(!ui::isLoaded<Frmintro3>());
        QVERIFY(ui::form<Frmintro4>()->isVisible());
        // An accepted address raises no message box.
        QCOMPARE(m_fx->boxes.count(), 0);
    } else {
        // A refusal shows exactly one Ok and Information message, keeps the page open and leaves
        // the settings file with no bytes at all.
        QCOMPARE(m_fx->boxTexts(),
                 QStringList{QStringLiteral(
                     "Vous n'avez pas rentré d'adresse... Recommencez puis cliquez de nouveau sur Suite")});
        QCOMPARE(m_fx->boxes.records().at(0).style, ui::mb::Ok | ui::mb::Information);
        QVERIFY(p->isVisible());
        QVERIFY(!ui::isLoaded<Frmintro4>());
        QCOMPARE(m_fx->iniBytes(), QByteArray());
    }
}

// Picking index 5 stores that item's text, text typed by hand is stored as typed, and an empty
// combo is refused whether the page is left by suite or by Enter.
void TestWizard::connectionPage_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("stored");
    QTest::newRow("picked") << 5 << "" << false << "Débit supérieur";
    QTest::newRow("typed by hand, Enter") << -1 << "Fibre 1 G" << true << "Fibre 1 G";
    QTest::newRow("empty") << -1 << "" << false << "";
    QTest::newRow("empty by Enter") << -1 << "" << true << "";
}

void TestWizard::connectionPage()
{
    QFETCH(int, picked);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, stored);
    auto* p = page<Frmintro4>();
    QTRY_VERIFY(p->Combo1->lineEdit()->hasFocus());
    QCOMPARE(p->Combo1->itemText(0), QStringLiteral("ADSL 512 K"));
    QCOMPARE(p->Combo1->text(), QString());
    if (picked >= 0)
        p->Combo1->setCurrentIndex(picked);
    // With empty typed text no keys are sent, so the picked row keeps its item's text.
    QTest::keyClicks(p->Combo1->lineEdit(), typed);
    if (byEnter)
        QTest::keyClick(p->Combo1->lineEdit(), Qt::Key_Return);
    else
        click(p->suite);
    // An empty expected value stands for a refusal rather than an empty stored value.
    if (!stored.isEmpty()) {
        QCOMPARE(m_fx->ini(QStringLiteral("Download"), QStringLiteral("Connexion")), stored);
        QVERIFY(ui::form<Frmintro5>()->isVisible());
    } else {
        QCOMPARE(m_fx->boxTexts(),
                 QStringList{QStringLiteral("Vous n'avez sélectionné un type de connexion... "
                                            "Recommencez puis cliquez de nouveau sur Suite")});
        QVERIFY(p->isVisible());
        QCOMPARE(m_fx->iniBytes(), QByteArray());
    }
}

// ticked lists 1-based box numbers; a one-character result is the IPfix value stored (yes gives 1,
// no or unknown gives 0), and anything longer is the message expected.
void TestWizard::fixedAddressPage_data()
{
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QString>("result"); // the value stored, or the message shown
    const QString several = QStringLiteral("Ne sélectionnez qu'une seule réponse à la fois...");
    QTest::newRow("yes") << "1"
                         << "1";
    QTest::newRow("no") << "2"
                        << "0";
    QTest::newRow("does not know") << "3"
                                   << "0";
    QTest::newRow("none") << ""
                          << "Vous n'avez pas répondu à la question...";
    QTest::newRow("yes and does not know") << "13" << several;
    QTest::newRow("yes and no") << "12" << several;
    QTest::newRow("no and does not know") << "23" << several;
    QTest::newRow("all three") << "123" << several;
}

void TestWizard::fixedAddressPage()
{
    QFETCH(QString, ticked);
    QFETCH(QString, result);
    auto* p = page<Frmintro5>();
    // The array order maps digit 1 to Check1, 2 to Check2 and 3 to Check3.
    ui::CheckBox* boxes[] = {p->Check1, p->Check2, p->Check3};
    for (ui::CheckBox* b : boxes) {
        QCOMPARE(b->value(), 0);
        QCOMPARE(b->palette().color(b->backgroundRole()), QColor(228, 234, 242));
    }
    for (QChar c : ticked) {
        // The digit less one gives the array index; for example, '3' gives 2, which is Check3.
        ui::CheckBox* b = boxes[c.digitValue() - 1];
        // The click lands 8 pixels from the left edge at mid-height, near the tick box itself
        // rather than the centre of the control.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    QTest::keyClick(p, Qt::Key_Return); // Enter does not lead on here
    // Enter neither led on nor showed a message, so any message seen later comes from the Image2
    // click.
    QCOMPARE(m_fx->boxes.count(), 0);
    // On this page Image2 is the control that leads on.
    click(p->Image2);
    // The length of result tells a stored value from a message: "1" is a value, while the warning
    // about answering only one question is a message.
    if (result.size() == 1) {
        QCOMPARE(m_fx->ini(QStringLiteral("General"), QStringLiteral("IPfix")), result);
        QVERIFY(ui::form<Frmintro6>()->isVisible());
        QVERIFY(!ui::isLoaded<Frmintro5>());
    } else {
        QCOMPARE(m_fx->boxTexts(), QStringList{result});
        QVERIFY(p->isVisible());
        QCOMPARE(m_fx->iniBytes(), QByteArray());
        for (QChar c : ticked)
            QCOMPARE(boxes[c.digitValue() - 1]->value(), 1); // the page keeps what was entered
    }
}

// The start-up window is unloaded first, so that finding it loaded after terminer proves the last
// page loaded a new one.
void TestWizard::lastPageMarksDoneAndStartsAgain()
{
    FrmSplash* first = ui::form<FrmSplash>();
    first->unload(); // the start-up window that opened the wizard has gone
    auto* p = page<Frmintro6>();
    click(p->terminer);
    // Finishing the wizard writes Startup=1 to the General section.
    QCOMPARE(m_fx->ini(QStringLiteral("General"), QStringLiteral("Startup")), QStringLiteral("1"));
    QVERIFY(!ui::isLoaded<Frmintro6>());
    QVERIFY(ui::isLoaded<FrmSplash>());
    FrmSplash* fresh = ui::form<FrmSplash>();
    QVERIFY(fresh->isVisible());
    QCOMPARE(fresh->lbltxt->caption(), QStringLiteral("Béta 11"));
    // The new start-up window starts with Timer1 running.
    QVERIFY(fresh->Timer1.isEnabled());
}

// Stored values are written first, yet each page opens with an empty field.
void TestWizard::pagesStartEmptyWhateverIsStored()
{
    // Written with CR LF line endings, one key in each of the three sections the pages use.
    m_fx->writeIni("[General]\r\nOS=Windows "
                   "XP\r\n[Ping]\r\nAdresse=localhost\r\n[Download]\r\nConnexion=ADSL 2048 K\r\n");
    QCOMPARE(page<Frmintro2>()->Combo1->text(), QString());
    QCOMPARE(page<Frmintro3>()->lbladr->text(), QString());
    QCOMPARE(page<Frmintro4>()->Combo1->text(), QString());
}

int main(int argc, char** argv)
{
    // A QApplication must exist before any widget form is created.
    QApplication app(argc, argv);
    // The program title is set before any test loads a form.
    ui::setProgramTitle(QStringLiteral("Norvane"));
    TestWizard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wizard.moc"
