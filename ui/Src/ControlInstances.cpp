#include "ui/ControlInstances.h"

#include "ui/Visitor.h"

namespace tarsk {

void EditBoxInstance::Accept(Visitor& visitor) { visitor.VisitEditBoxInstance(this); }

void SliderInstance::Accept(Visitor& visitor) { visitor.VisitSliderInstance(this); }

} // namespace tarsk
