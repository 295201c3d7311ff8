// The register: the connected device's site card filled in from the panel's "Объект"; later,
// from the selection screen, "Объекты" found by a street as it is typed, and the device's page.
#include "tools/screenshots/Shots.h"

#include "app/MainWin.h"
#include "connect/DvcWidget.h"
#include "register/Register.h"
#include "sites/SitePage.h"
#include "sites/SitesWidget.h"
#include "tests/support/ProgramDriver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace Shots {
namespace {

/// Devices of earlier days, with their cards, as an installer's register holds them.
void stageRegister()
{
    // The texts are UTF-8 literals, turned into QString only when a card is stored.
    struct TKnown {
        int Type;
        const char *Serial;
        const char *Name;
        const char *Address;
    };
    // The streets are chosen for the search in RegisterScreens: two cards are on "ул. Ленина",
    // while "Ленинградская" begins alike but does not contain "ленина" and must stay out of the
    // result.
    const TKnown Known[] = {
        {DvcModel::Ramsel, "10311", "Аптека «Здоровье»", "ул. Ленина, д. 3"},
        {DvcModel::TivorII, "T2-000512", "Склад ООО «Вектор»", "Промзона, корп. 7"},
        {DvcModel::NembaIII, "N3-20877", "Кафе «Лето»", "ул. Ленина, д. 40"},
        {DvcModel::Pelkan, "00117", "Гаражный кооператив", "пр. Мира, 15"},
        {DvcModel::Ramsel, "10442", "Школа № 4", "ул. Ленинградская, 1"},
    };
    for (const TKnown &K : Known) {
        // The connection is recorded first because the card is attached to the id it returns. The
        // card's last two fields stay empty.
        const qint64 Id = Register->RecordConnection(K.Type, QString::fromUtf8(K.Serial), QStringLiteral("1.00"), DvcLinkUSB);
        Register->SetSiteCard(Id, {QString::fromUtf8(K.Name), QString::fromUtf8(K.Address), QString(), QString()});
    }
}

} // namespace

// Takes no picture itself, but RegisterScreens depends on it: the card saved here is the third
// search result there and the one it opens.
bool SiteCard()
{
    const ProgramRig::TWindowDriver Ui;
    if (!Ui.ChooseMenu(QStringLiteral("Объект")))
        return false;
    TSitePage *Page = Ui.Panel()->DevicePage();
    Page->Tabs()->setCurrentIndex(TSitePage::CardTab);
    TypeText(Page->NameEdit(), QStringLiteral("Магазин «Ромашка»"));
    TypeText(Page->AddressEdit(), QStringLiteral("ул. Ленина, д. 12"));
    TypeText(Page->ContactEdit(), QStringLiteral("Иванова Н. П., +7 900 123-45-67"));
    Page->NotesEdit()->setFocus();
    TypeText(Page->NotesEdit(), QStringLiteral("Ключ у охраны ТЦ. Сирена над входом."));
    QTest::mouseClick(Page->SaveCardButton(), Qt::LeftButton);
    // The status is checked at once, so the save has to be done by the time the click returns; the
    // header is given time to follow.
    const bool Ok = Page->StatusText() == QStringLiteral("Сохранено")
        && WaitUntil([&] { return Ui.Header().contains(QStringLiteral("Ромашка")); }, kWaitMs);
    Back();
    return Ok;
}

bool RegisterScreens(const QString &Dir)
{
    // Without an open register there is nowhere to put the cards, so this is tested before
    // staging.
    if (!Register || !Register->IsOpen())
        return false;
    // Done before the screen is opened and searched, so that the list has the staged cards to
    // find.
    stageRegister();
    const ProgramRig::TWindowDriver Ui;
    if (!Ui.WaitSelection())
        return false;
    QTest::mouseClick(Ui.Selection()->SitesButton(), Qt::LeftButton);
    TSitesWidget *Sites = Ui.Win()->SitesScreen();
    if (Ui.Win()->CurrentPage() != TMainWin::SitesPage)
        return false;
    TypeText(Sites->SearchField(), QStringLiteral("ленина"));
    // Three is the two staged cards on that street plus the one from SiteCard. It also shows that
    // the lower-case search matches "Ленина".
    bool Ok = Sites->List()->count() == 3 && Save(Dir, QStringLiteral("register-list.png"));
    QListWidget *List = Sites->List();
    // The row is found by its text, so its place in the list does not matter. If no row has it,
    // nothing is clicked and the IsShowingDevice check below fails.
    for (int Row = 0; Row < List->count(); ++Row) {
        if (!List->item(Row)->text().contains(QStringLiteral("Ромашка")))
            continue;
        // List items are not widgets, so the click goes to the viewport, in whose coordinates
        // visualItemRect answers.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(Row)).center());
        break;
    }
    Ok = Sites->IsShowingDevice() && Save(Dir, QStringLiteral("register-device.png")) && Ok;
    // Back to the list, and back to the selection, by the screens' back buttons.
    for (QToolButton *B : Sites->findChildren<QToolButton *>(QStringLiteral("ScreenBackButton")))
        if (B->isVisible())
            QTest::mouseClick(B, Qt::LeftButton);
    // Visibility is looked at afresh, since the first pass has changed the page and with it the
    // button in use. The page check below decides whether both steps back worked.
    for (QToolButton *B : Sites->findChildren<QToolButton *>(QStringLiteral("ScreenBackButton")))
        if (B->isVisible())
            QTest::mouseClick(B, Qt::LeftButton);
    return Ui.Win()->CurrentPage() == TMainWin::SelectionPage && Ok;
}

} // namespace Shots
