#pragma once

#include "model/MonitoringReplies.h"

#include <QString>
#include <QStringList>

// What a bound radio sensor offers and how its status reads, by sensor model.

/// The options of a sensor model, each as its caption followed by its items; empty for a
/// model without options.
QList<QStringList> SensorOptions(uint SensorType);

/// Whether the sensor's binding jumper is set.
bool InBindingMode(const TSensorStatus &S);

/// The report of a status message: model, version and serial, battery, alarms, signal
/// and operating mode, in rich text; empty while no sensor type is known.
QString SensorReportText(const TSensorStatus &S);

/// Model code of the sensor that gets the antenna note after its power option.
constexpr uint kSensorWithAntennaNote = 17;
