/*
 * Sets command and parameter; other fields keep their header defaults.
 */
#include "link/CmdData.h"

TCmdData::TCmdData(const QString &Cmd, const QString &Prm)
    : Cmd(Cmd), Prm(Prm)
{
}
