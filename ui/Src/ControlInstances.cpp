#include "ui/ControlInstances.h"

#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

void EditBoxInstance::Accept(Visitor& visitor) { visitor.VisitEditBoxInstance(this); }

void SliderInstance::Accept(Visitor& visitor) { visitor.VisitSliderInstance(this); }

void SliderInstance::SetIntValue(int value) { MoveTo(static_cast<float>(value)); }

void SliderInstance::SetRange(float minimum, float maximum)
{
	minimum_ = minimum;
	maximum_ = maximum < minimum ? minimum : maximum;
	MoveTo(value_);
}

void SliderInstance::MoveTo(float value)
{
	const float next = value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
	if (next == value_)
		return;
	value_ = next;
	// A client may leave while it follows: walk a copy.
	const std::vector<SliderClient*> clients = clients_;
	for (SliderClient* client : clients)
		client->OnSliderValue(static_cast<int>(value_));
}

void SliderInstance::StepUp() { SetIntValue(GetIntValue() + (order == 1 ? 1 : -1)); }

void SliderInstance::StepDown() { SetIntValue(GetIntValue() + (order == 1 ? -1 : 1)); }

void SliderInstance::AddClient(SliderClient* client)
{
	if (client && std::find(clients_.begin(), clients_.end(), client) == clients_.end())
		clients_.push_back(client);
}

void SliderInstance::RemoveClient(SliderClient* client)
{
	clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

} // namespace tarsk
