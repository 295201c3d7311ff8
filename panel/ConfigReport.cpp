#include "panel/ConfigReport.h"

#include "link/FileAccess.h"
#include "model/Catalogues.h"
#include "model/ConfigValues.h"
#include "model/ParamNames.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <functional>

namespace {

constexpr int kResolutionDpi = 300;
constexpr int kMarginMm = 15;
constexpr int kFontPt = 9;
const QString kPathSeparator = QStringLiteral(" › ");

bool isValueNode(const TParamNode &N)
{
    return !N.USBName.isEmpty() && N.Type != Group && N.Type != GroupVal && N.Type != ButtonWiFi;
}

void forEachValue(const TParamNode &Node, const std::function<void(const TParamNode &)> &Fn)
{
    for (const TParamNode *Child : Node.Children) {
        if (isValueNode(*Child))
            Fn(*Child);
        forEachValue(*Child, Fn);
    }
}

QString cell(const QString &Text)
{
    return QStringLiteral("<td>") + Text.toHtmlEscaped() + QStringLiteral("</td>");
}

QString headerRow(const QString &Name, const QString &Value)
{
    return QStringLiteral("<tr><td><b>") + Name.toHtmlEscaped() + QStringLiteral("</b></td>") + cell(Value) +
           QStringLiteral("</tr>");
}

QString sectionHtml(const TParamNode &Section)
{
    QString Rows;
    forEachValue(Section, [&](const TParamNode &N) {
        // The section's own caption is the heading above.
        QString Path = ParamPath(N);
        const int Cut = Path.indexOf(kPathSeparator);
        Path = Cut < 0 ? Path : Path.mid(Cut + kPathSeparator.size());
        Rows += QStringLiteral("<tr>") + cell(Path) + cell(ShownValue(N)) + QStringLiteral("</tr>");
    });
    if (Rows.isEmpty())
        return QString();
    return QStringLiteral("<h3>") + ParamPath(Section).toHtmlEscaped() +
           QStringLiteral("</h3><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows +
           QStringLiteral("</table>");
}

} // namespace

QString ConfigReportHtml(const TParamNode &Root, const TReportInfo &Info)
{
    QString Html = QStringLiteral("<h2>Отчёт о настройке устройства</h2><table cellpadding=\"2\">");
    Html += headerRow(QStringLiteral("Устройство"), DeviceFullName(unsigned(Info.DvcType)));
    Html += headerRow(QStringLiteral("Серийный номер"), Info.Serial);
    Html += headerRow(QStringLiteral("Версия прошивки"), Info.Firmware);
    Html += headerRow(QStringLiteral("Дата"), Info.When.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    Html += QStringLiteral("</table>");
    for (const TParamNode *Section : Root.Children)
        Html += sectionHtml(*Section);
    return Html;
}

QStringList ReportNamesToRead(const TParamNode &Root)
{
    QStringList Names;
    forEachValue(Root, [&](const TParamNode &N) {
        if (N.State != Valid && N.State != Refreshing)
            Names << CommandName(N);
    });
    return Names;
}

bool SaveConfigReport(const QString &Path, const TParamNode &Root, const TReportInfo &Info, QString *Error)
{
    QBuffer Pdf;
    Pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Pdf);
        Writer.setResolution(kResolutionDpi);
        Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        Writer.setTitle(QStringLiteral("Отчёт: %1 № %2").arg(DeviceFullName(unsigned(Info.DvcType)), Info.Serial));
        Writer.setCreator(QStringLiteral("korvisa-device"));
        QTextDocument Doc;
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPointSize(kFontPt);
        Doc.setDefaultFont(F);
        Doc.setHtml(ConfigReportHtml(Root, Info));
        Doc.print(&Writer);
    }
    return SaveFileWhole(Path, Pdf.data(), TFileSecrecy::Ordinary, Error);
}
