#pragma once

// The classes of the sub-screens on the pages of the parameters screen. A screen that is not
// built yet has a stand-in with the same operations (Start, Stop, SignBack and the rest);
// when the screen lands, name its class here and make it in TParamsWidget::createSubScreens.

#include "params/PendingSubScreen.h"

using TWaitLinkPage = TPendingSubScreen;  // TWaitLinkWiget, forms/
using TWiFiPage = TPendingSubScreen;      // TWiFiWidget, params/
using TPollsPage = TPendingSubScreen;     // TPollsWidget, params/
using TSensParamPage = TPendingSubScreen; // TSensParamWidget, forms/
using TTermoPage = TPendingSubScreen;     // TTermoWidget, forms/
