#pragma once

// The classes of the sub-screens on the pages of the parameters screen, made in
// TParamsWidget::createSubScreens.

#include "forms/SensParamWidget.h"
#include "forms/TermoWidget.h"
#include "forms/WaitLinkWiget.h"
#include "params/PollsWidget.h"
#include "params/WiFiWidget.h"

using TWaitLinkPage = TWaitLinkWiget;
using TWiFiPage = TWiFiWidget;
using TPollsPage = TPollsWidget;
using TSensParamPage = TSensParamWidget;
using TTermoPage = TTermoWidget;
