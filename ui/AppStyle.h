#pragma once

#include <QFont>
#include <QString>

class TScreenParams;

/// The application style sheet, sized from the screen metrics.
QString AppStyleSheet(const TScreenParams &SP);

/// The given font with the application's pixel size for these metrics.
QFont AppFont(const TScreenParams &SP, QFont Base);
