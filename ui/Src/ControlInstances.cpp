#include "ui/ControlInstances.h"

#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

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

SliderClient::~SliderClient()
{
	if (followedKnob)
		followedKnob->RemoveClient(this);
}

SliderInstance::~SliderInstance()
{
	for (SliderClient* client : clients_)
		client->followedKnob = nullptr;
}

void SliderInstance::AddClient(SliderClient* client)
{
	if (!client)
		return;
	if (client->followedKnob && client->followedKnob != this)
		client->followedKnob->RemoveClient(client);
	if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
		clients_.push_back(client);
	client->followedKnob = this;
}

void SliderInstance::RemoveClient(SliderClient* client)
{
	clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
	if (client && client->followedKnob == this)
		client->followedKnob = nullptr;
}

} // namespace tarsk
