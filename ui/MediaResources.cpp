#include "ui/MediaResources.h"

#include <QtGlobal>

void InitMediaResources()
{
    Q_INIT_RESOURCE(media);
}
