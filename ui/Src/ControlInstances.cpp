#include "ui/ControlInstances.h"

#include "ui/Visitor.h"

namespace tarsk {

void EditBoxInstance::Accept(Visitor& visitor) { visitor.VisitEditBoxInstance(this); }

ListInstance::ListInstance(bool keepCentred, bool showSelection, bool alwaysShowSelection) : Instance(&ownKeyState)
{
	if (keepCentred)
		options |= OptKeepCentred;
	if (showSelection)
		options |= OptShowSelection;
	if (alwaysShowSelection)
		options |= OptAlwaysShowSelection;
}

void ListInstance::Accept(Visitor& visitor) { visitor.VisitListInstance(this); }

void SliderInstance::Accept(Visitor& visitor) { visitor.VisitSliderInstance(this); }

} // namespace tarsk
