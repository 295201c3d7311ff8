/*
 * Supplies the shared input of the parameter editor tests: the path of the settings fixture and a
 * table from parameter name to the raw text a device would hold. A new table is built by value on
 * each call, so one test can change its copy without affecting the next.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QtTest>

// The rows of fixtures/editor-rows.ini and the values a device holds for them.

inline QString EditorRowsFile()
{
    // The macro expands here, so its source-relative search starts from this header's directory.
    // It yields an empty string when the file is not found.
    return QFINDTESTDATA(QStringLiteral("fixtures/editor-rows.ini"));
}

/// Device-form values of the fixture rows.
inline QHash<QString, QString> EditorRowsStore()
{
    // Raw text differs from what an editor shows. TMP "150" appears as 23 and DLY "25" as 250,
    // while strings keep their quotes and addresses use commas.
    return {
        {QStringLiteral("NUM"), QStringLiteral("1")},    {QStringLiteral("TMP"), QStringLiteral("150")},
        {QStringLiteral("DLY"), QStringLiteral("25")},   {QStringLiteral("VOL"), QStringLiteral("5")},
        {QStringLiteral("BRD"), QStringLiteral("1")},    {QStringLiteral("ZIO"), QStringLiteral("0")},
        {QStringLiteral("BTF"), QStringLiteral("5")},    {QStringLiteral("TXT"), QStringLiteral("\"Склад\"")},
        {QStringLiteral("PHN"), QStringLiteral("\"80001234567\"")},
        {QStringLiteral("IPA"), QStringLiteral("192,168,1,5")}, {QStringLiteral("MCA"), QStringLiteral("1,2,3")},
        {QStringLiteral("LST"), QStringLiteral("1,0,0,0")}, {QStringLiteral("LBB"), QStringLiteral("2")},
        {QStringLiteral("UPW"), QStringLiteral("\"1234\"")}, {QStringLiteral("UPR"), QStringLiteral("2")},
        {QStringLiteral("UKY"), QStringLiteral("0")},   {QStringLiteral("ZBR-1"), QStringLiteral("1")},
        {QStringLiteral("ZSN-1"), QStringLiteral("1234567")}, {QStringLiteral("ZBR-2"), QStringLiteral("0")},
        {QStringLiteral("ZSN-2"), QStringLiteral("0")}, {QStringLiteral("TMC"), QStringLiteral("0")},
        {QStringLiteral("TMD"), QStringLiteral("\"21.5\"")}, {QStringLiteral("NAU"), QStringLiteral("1")},
        {QStringLiteral("VLT"), QStringLiteral("12")},
    };
}
