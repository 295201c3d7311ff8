/*
 * Builds the card that tells the user which version is running and where its data lies, and closes
 * it on a button or a key. The constructor asks AboutText for one rich-text string, puts it in a
 * selectable label above a single button, and sizes the card around it. AboutText reads the
 * settings and register objects at the moment of the call, so an open card does not follow later
 * changes. The key overrides keep focus and the back keys within the card.
 */
#include "connect/AboutDialog.h"

#include "settings/AppParams.h"
#include "ui/DesktopIntegration.h"
#include "ui/ScreenParams.h"
#include "panel/ConfigActions.h"
#include "link/CipherConfig.h"
#include "register/Register.h"
#include "ui/DialogFrame.h"
#include "ui/KeyFocus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where an installed program's documentation is, from its own folder (bin/ beside share/).
const char kInstalledDocs[] = "../share/doc/korvisa-device";

/// A path as the user types it: the home folder as "~".
QString shown(const QString &Path)
{
    // With the home folder /home/user, "/home/user/docs" becomes "~/docs" and the folder itself
    // "~". The separator in the prefix test keeps "/home/user2" whole.
    const QString Home = QDir::homePath();
    QString P = QDir::toNativeSeparators(Path);
    if (P == Home || P.startsWith(Home + QLatin1Char('/')))
        P = QLatin1Char('~') + P.mid(Home.size());
    // Escaped last, because the result is set into rich text, where a "&" or "<" in a folder's
    // name would be read as markup.
    return P.toHtmlEscaped();
}

// Value goes into the markup as it is, so the caller must escape whatever is not its own literal:
// paths through shown(), other text with toHtmlEscaped().
QString row(const QString &Caption, const QString &Value)
{
    return QStringLiteral("<p style=\"margin-top:0.4em\"><FONT COLOR=#600000><I>") + Caption +
           QStringLiteral(":</I></FONT> ") + Value + QStringLiteral("</p>");
}

QString documentation()
{
    // For a program in /usr/bin this gives /usr/share/doc/korvisa-device; cleanPath folds the
    // "..", so the path reads plainly when shown.
    const QString Installed =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kInstalledDocs)));
    // The folder has to exist to be named; a program run from elsewhere gets the general hint
    // below.
    if (QFileInfo(Installed).isDir())
        return QStringLiteral("man korvisa-device, ") + shown(Installed);
    return QStringLiteral("README.md и docs/ рядом с исходными текстами; после установки man korvisa-device");
}

} // namespace

QString TAboutDialog::AboutText()
{
    QString T = QStringLiteral("<p><b>Конфигуратор устройств Korvisa</b>: Рамсел, Пелкан, Тивор-II, Немба-III</p>");
    T += row(QStringLiteral("Версия"), QStringLiteral("%1, Qt %2").arg(ProgramVersion(),
                                                                        QString::fromLatin1(qVersion())));
    T += row(QStringLiteral("Шифрование Рамсел и Пелкан"),
             CipherConfig::kPlaceholders
                 ? QStringLiteral("встроенные значения-заглушки; настоящие приборы не примут запись, "
                                  "пока программа не собрана со значениями их прошивки")
                 : QStringLiteral("значения заданы при сборке"));
    // Without the settings object both of its rows are left out and the rest of the text still
    // stands.
    if (AppParams) {
        T += row(QStringLiteral("Настройки"), shown(AppParams->StorePath()));
        T += row(QStringLiteral("Запомненные пароли"),
                 QStringLiteral("в системном хранилище паролей, служба «%1»").arg(AppParams->KeyringService().toHtmlEscaped()));
    }
    // With no register object the row names the default path instead.
    T += row(QStringLiteral("Реестр устройств и история изменений"),
             shown(Register ? Register->FilePath() : TRegister::DefaultPath()));
    T += row(QStringLiteral("Сохранённые файлы и отчёты"), shown(TConfigActions::Folder()));
    T += row(QStringLiteral("Документация"), documentation());
    return T;
}

TAboutDialog::TAboutDialog(QWidget *Parent)
    : QDialog(Parent)
{
    PrepareDialogFrame(this);
    setAccessibleName(QStringLiteral("О программе"));
    const int U = ScreenParams->ControlPx();

    auto *Layout = new QVBoxLayout(this);
    // The side margins add up to U, the amount taken off the card's width when the text's height
    // is measured below; change the two together.
    Layout->setContentsMargins(U / 2, U / 2, U / 2, U / 2);
    Layout->setSpacing(U / 2);

    auto *Title = new QLabel(QStringLiteral("О программе"), this);
    Title->setAlignment(Qt::AlignHCenter);
    QFont F = Title->font();
    F.setBold(true);
    Title->setFont(F);
    Layout->addWidget(Title);

    auto *Text = new QLabel(AboutText(), this);
    Text->setObjectName(QStringLiteral("AboutText"));
    // The font, format and wrapping must be set before the height is measured, since
    // heightForWidth depends on them.
    QFont Small = Text->font();
    Small.setPixelSize(ScreenParams->SmallFontPx());
    Text->setFont(Small);
    Text->setTextFormat(Qt::RichText);
    Text->setWordWrap(true);
    // The paths are there to be copied.
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text->setAccessibleName(QStringLiteral("Сведения о программе"));
    Layout->addWidget(Text);

    auto *Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Close->setFixedHeight(U);
    Close->setAccessibleName(Close->text());
    Close->setDefault(true);
    Layout->addWidget(Close);
    connect(Close, &QPushButton::clicked, this, &QDialog::close);

    // The card is as tall as its size hint, which knows nothing of wrapped lines: the text
    // asks for the height it takes at the card's width.
    Text->setMinimumHeight(Text->heightForWidth(ScreenParams->DialogWidth() - U));
    // Placed only after the text has its minimum height, which the card's size hint has to
    // include.
    PlaceDialogFrame(this, ScreenParams->DialogWidth());
    Close->setFocus(Qt::OtherFocusReason);
}

// A claimed event ends here; the rest take QDialog's usual path, which brings key presses to
// keyPressEvent.
bool TAboutDialog::event(QEvent *E)
{
    // Escape and Alt+Left are this card's, not the back keys of a screen under it.
    if (ClaimBackKeys(E))
        return true;
    return QDialog::event(E);
}

bool TAboutDialog::focusNextPrevChild(bool Next)
{
    return CycleFocusWithin(this, Next);
}

void TAboutDialog::keyPressEvent(QKeyEvent *E)
{
    // Return, Escape, Alt+Left and the platform's Back all close it.
    if (E->key() == Qt::Key_Back || IsBackKey(E) || E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) {
        // These keys do not reach QDialog's own handling; the others are passed on to it.
        E->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(E);
}
