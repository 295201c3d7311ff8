#pragma once

#include "model/ParamNode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Who the hand-over report is about.
struct TReportInfo {
    int DvcType = 0;
    QString Serial;
    QString Firmware;
    QDateTime When;
};

/// The hand-over report as rich text: the device, then every section of the tree with its
/// values as shown; secrets as "****".
QString ConfigReportHtml(const TParamNode &Root, const TReportInfo &Info);

/// The command names of the values the report shows that the model holds no value of yet.
QStringList ReportNamesToRead(const TParamNode &Root);

/// The report as a PDF file of A4 pages, written whole or not at all.
bool SaveConfigReport(const QString &Path, const TParamNode &Root, const TReportInfo &Info, QString *Error);
