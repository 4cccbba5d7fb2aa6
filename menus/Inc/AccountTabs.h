#pragma once
// The three account pages are tabs of one screen: their tab buttons caption
// themselves alike and lead to each other.
#include "core/Base/CoreTypes.h"

#include <cstdint>

namespace tarsk {
class Area;
class InteractiveElement;
}
class CMenuPage;

// The captions of the three tab buttons of an account page.
void appCaptionAccountTabs(tarsk::Area* Page);
// The captions of the two check boxes of the log-in and creation tabs.
void appCaptionAccountBoxes(tarsk::Area* Page);
// The page of the tab button Control names, null for any other control.
CMenuPage* appAccountTabPage(tarsk::InteractiveElement* Control, CMenuPage* Login, CMenuPage* Create, CMenuPage* Manage);
