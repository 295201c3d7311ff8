#include "ui/MediaResources.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QtGlobal>

void InitMediaResources()
{
    Q_INIT_RESOURCE(media);
}

QIcon ImageIcon(const QString &FileName)
{
    // Qt decodes an icon's file when it is added: a header on every screen would otherwise
    // hold its own copy of the same back arrow.
    static QHash<QString, QIcon> Icons;
    auto It = Icons.find(FileName);
    if (It == Icons.end()) {
        InitMediaResources();
        QIcon Icon;
        Icon.addFile(QStringLiteral(":/Resource/Images/") + FileName);
        It = Icons.insert(FileName, Icon);
    }
    return *It;
}
