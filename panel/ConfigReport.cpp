/*
 * Turns the parameter tree into an HTML report and prints it as a PDF. ConfigReportHtml() puts a
 * summary first (device, zones, users, changes from the factory values) and then a table for each
 * section of the tree. The tables are filled by walking the nodes, wording each value through
 * ReportValue() and escaping it in cell(). Nothing here reads the device: ReportNamesToRead()
 * names what is still missing, and reading that before SaveConfigReport() is up to the caller.
 */
#include "panel/ConfigReport.h"

#include "link/FileAccess.h"
#include "model/Catalogues.h"
#include "model/ConfigValues.h"
#include "model/ParamNames.h"
#include "model/SchemaLoader.h"
#include "model/ValueCodecs.h"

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
// sectionHtml() looks for this in what ParamPath() returns, so the two have to agree; otherwise
// the section's caption would be repeated in every row.
const QString kPathSeparator = QStringLiteral(" › ");
const QString kTable = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
// The rows the summary is made of, by their codes in the schemas of the models that have them.
const QString kZoneTypeCode = QStringLiteral("ZBR");
const QString kZoneNameCode = QStringLiteral("ZNM");
const QString kUserNameCode = QStringLiteral("UNA");
const QString kSiteCaption = QStringLiteral("Номер объекта");

// Decides both what gets a row in the report and what ReportNamesToRead() asks for: nodes with a
// command code that are neither folders nor the Wi-Fi button.
bool isValueNode(const TParamNode &N)
{
    return !N.USBName.isEmpty() && N.Type != Group && N.Type != GroupVal && N.Type != ButtonWiFi;
}

// Depth first, a node before its children. Node itself is not passed to Fn, and the children of a
// value node are walked too.
void forEachValue(const TParamNode &Node, const std::function<void(const TParamNode &)> &Fn)
{
    for (const TParamNode *Child : Node.Children) {
        if (isValueNode(*Child))
            Fn(*Child);
        forEachValue(*Child, Fn);
    }
}

// Escaped because the text may hold names typed by users, where a character such as < or & would
// otherwise be taken as markup.
QString cell(const QString &Text)
{
    return QStringLiteral("<td>") + Text.toHtmlEscaped() + QStringLiteral("</td>");
}

QString headerRow(const QString &Name, const QString &Value)
{
    return QStringLiteral("<tr><td><b>") + Name.toHtmlEscaped() + QStringLiteral("</b></td>") + cell(Value) +
           QStringLiteral("</tr>");
}

QString row(const QStringList &Cells)
{
    QString T = QStringLiteral("<tr>");
    for (const QString &C : Cells)
        T += cell(C);
    return T + QStringLiteral("</tr>");
}

// A value being read again still counts, so a refresh in progress does not blank its row.
bool holdsValue(const TParamNode &N)
{
    return N.State == Valid || N.State == Refreshing;
}

/// A model-form value as the report shows it: a bound key, fob or sensor as bound or not,
/// never by its code.
QString reportValueOf(const TParamNode &N, const QString &ModelValue)
{
    if (N.HasFlag(BtLink) || N.HasFlag(BtRSens) || N.HasFlag(BtTermo)) {
        const QString V = ModelValue.trimmed();
        // Blank and "0" both mean unbound; anything else is only reported as bound, so the code
        // itself stays out of the report.
        return V.isEmpty() || V == QLatin1String("0") ? QStringLiteral("не привязан") : QStringLiteral("привязан");
    }
    return ShownValue(N, ModelValue);
}

/// The value of the child with that code, as the report shows it; empty without one.
QString childValue(const TParamNode &Parent, const QString &Code)
{
    // Direct children only, and the first with the code decides: if its value is not read, the
    // result is empty.
    for (const TParamNode *C : Parent.Children)
        if (C->USBName == Code)
            return holdsValue(*C) ? ReportValue(*C) : QString();
    return QString();
}

/// The first value node, depth first, that matches.
const TParamNode *findValue(const TParamNode &Root, const std::function<bool(const TParamNode &)> &Match)
{
    const TParamNode *Found = nullptr;
    forEachValue(Root, [&](const TParamNode &N) {
        // The walk cannot be stopped early, so later matches are passed over here to keep the
        // first.
        if (!Found && Match(N))
            Found = &N;
    });
    return Found;
}

/// The zones in use: switched on or named, with their names and types.
QString zonesHtml(const TParamNode &Root)
{
    QString Rows;
    forEachValue(Root, [&](const TParamNode &N) {
        if (N.USBName != kZoneTypeCode || !N.Parent || !holdsValue(N))
            return;
        // The name is a sibling of the type, under the same zone folder.
        const QString Name = childValue(*N.Parent, kZoneNameCode);
        // A zone of type 0 without a name is left out; with type 0 and a name, or with another
        // type, it is listed.
        if (N.Value.trimmed() == QLatin1String("0") && Name.isEmpty())
            return;
        Rows += row({DisplayCaption(*N.Parent), Name, ReportValue(N)});
    });
    // Without rows the heading is dropped too, so no empty table is printed.
    if (Rows.isEmpty())
        return QString();
    return QStringLiteral("<h4>Зоны</h4>") + kTable + QStringLiteral("<tr><th>Зона</th><th>Название</th><th>Тип</th></tr>")
        + Rows + QStringLiteral("</table>");
}

/// The users that have a name.
QString usersHtml(const TParamNode &Root)
{
    QString Rows;
    forEachValue(Root, [&](const TParamNode &N) {
        // Users whose name is unread or blank are skipped.
        if (N.USBName != kUserNameCode || !N.Parent || !holdsValue(N) || N.Value.trimmed().isEmpty())
            return;
        Rows += row({DisplayCaption(*N.Parent), ReportValue(N)});
    });
    if (Rows.isEmpty())
        return QString();
    return QStringLiteral("<h4>Пользователи</h4>") + kTable + QStringLiteral("<tr><th>Пользователь</th><th>Имя</th></tr>")
        + Rows + QStringLiteral("</table>");
}

/// What was set apart from the factory values, as far as the values are known.
QString changedHtml(const TParamNode &Root, int DvcType)
{
    const QHash<QString, QString> Defaults = SchemaDefaults(DvcType);
    QString Rows;
    ForEachSavedParam(Root, [&](const TParamNode &N) {
        const QString Name = CommandName(N);
        // Only a value that is known and has a factory value can be compared; the others are
        // passed over.
        if (!holdsValue(N) || !Defaults.contains(Name))
            return;
        // The factory value goes through the same decoding as a value read from the device, so
        // both are in the model's form; compared raw, two spellings of one value could count as a
        // change.
        const QString Factory = DecodeReadValue(N, Defaults.value(Name));
        if (Factory == N.Value)
            return;
        // A secret is only said to be set, as a bound key is only said to be bound.
        const QString Was = IsSecretParam(N) && !N.HasFlag(BtLink) ? QString() : reportValueOf(N, Factory);
        Rows += row({ParamPath(N), ReportValue(N), Was});
    });
    if (Rows.isEmpty())
        return QStringLiteral("<h4>Отличия от заводских значений</h4><p>Все значения заводские.</p>");
    return QStringLiteral("<h4>Отличия от заводских значений</h4>") + kTable
        + QStringLiteral("<tr><th>Параметр</th><th>Значение</th><th>Заводское</th></tr>") + Rows
        + QStringLiteral("</table>");
}

QString summaryHtml(const TParamNode &Root, const TReportInfo &Info)
{
    QString Device = DeviceFullName(unsigned(Info.DvcType));
    if (!Info.Serial.isEmpty())
        Device += QStringLiteral(" № ") + Info.Serial;
    QString Html = QStringLiteral("<h3>Кратко</h3><table cellpadding=\"2\">");
    Html += headerRow(QStringLiteral("Устройство"), Device);
    // Found by the start of its caption, not by a code, and only where the node has no instance
    // number, so a numbered parameter with a similar caption is not taken for the site.
    const TParamNode *Site = findValue(Root, [](const TParamNode &N) {
        return N.Text.startsWith(kSiteCaption) && InstanceNumber(N).isEmpty();
    });
    // Left out when not found or not read, unlike the rows around it, which are printed even when
    // empty.
    if (Site && holdsValue(*Site))
        Html += headerRow(QStringLiteral("Объект"), ReportValue(*Site));
    Html += headerRow(QStringLiteral("Версия прошивки"), Info.Firmware);
    // Shown in the local time of the computer that makes the report.
    Html += headerRow(QStringLiteral("Дата"), Info.When.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    Html += QStringLiteral("</table>");
    return Html + zonesHtml(Root) + usersHtml(Root) + changedHtml(Root, Info.DvcType);
}

QString sectionHtml(const TParamNode &Section)
{
    QString Rows;
    forEachValue(Section, [&](const TParamNode &N) {
        // The section's own caption is the heading above.
        QString Path = ParamPath(N);
        // Cuts up to the first separator only: "Связь › Сеть › Адрес" becomes "Сеть › Адрес". A
        // path without a separator is kept whole.
        const int Cut = Path.indexOf(kPathSeparator);
        Path = Cut < 0 ? Path : Path.mid(Cut + kPathSeparator.size());
        Rows += QStringLiteral("<tr>") + cell(Path) + cell(ReportValue(N)) + QStringLiteral("</tr>");
    });
    // A section without value nodes gets neither heading nor table.
    if (Rows.isEmpty())
        return QString();
    return QStringLiteral("<h3>") + ParamPath(Section).toHtmlEscaped() +
           QStringLiteral("</h3><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">") + Rows +
           QStringLiteral("</table>");
}

} // namespace

QString ConfigReportHtml(const TParamNode &Root, const TReportInfo &Info)
{
    QString Html = QStringLiteral("<h2>Отчёт о настройке устройства</h2>");
    Html += summaryHtml(Root, Info);
    Html += QStringLiteral("<h3>Все параметры</h3>");
    for (const TParamNode *Section : Root.Children)
        Html += sectionHtml(*Section);
    return Html;
}

QString ReportValue(const TParamNode &Node)
{
    // What was never read shows as the tree shows it.
    return holdsValue(Node) ? reportValueOf(Node, Node.Value) : ShownValue(Node);
}

// Uses the same walk as the report's tables, so the names cover the rows that would otherwise show
// as unread. The states tested are those of holdsValue(); the two should change together.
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
    // The PDF is built in memory and reaches the disk in one call at the end, so nothing is
    // written at Path while it is being laid out.
    QBuffer Pdf;
    Pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the document and the writer before Pdf.data() is taken, so nothing
        // can still be added to the buffer.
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
    // A failure to save is the function's only false result, with Error passed on for the reason.
    return SaveFileWhole(Path, Pdf.data(), TFileSecrecy::Ordinary, Error);
}
