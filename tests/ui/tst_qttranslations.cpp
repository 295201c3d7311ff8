// Qt's own Russian texts and QtKeychain's come from the folders of the Qt the program is
// built with: Debian keeps Qt 5's and Qt 6's apart, and one Qt cannot read the other's.
#include "ui/DesktopIntegration.h"

#include <QFileInfo>
#include <QtTest>

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void everyCatalogueFromTheBuiltQt()
    {
        const QStringList Loaded = InstallQtTranslations(qApp);
        // "/usr/share/qt6/translations", "/usr/share/qt6keychain/translations" and the like.
        const QString Folder = QStringLiteral("/qt%1").arg(QT_VERSION_MAJOR);
        QStringList Names;
        for (const QString &Path : Loaded) {
            QVERIFY2(Path.contains(Folder), qPrintable(Path));
            Names << QFileInfo(Path).fileName();
        }
        QCOMPARE(Names, (QStringList{QStringLiteral("qtbase_ru.qm"), QStringLiteral("qtmultimedia_ru.qm"),
                                     QStringLiteral("qtserialport_ru.qm"), QStringLiteral("qtconnectivity_ru.qm"),
                                     QStringLiteral("qtkeychain_ru.qm")}));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Имя файла:"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
