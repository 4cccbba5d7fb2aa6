/*
 * Stores one key of an animation: its state, its actions, and a frame index and interpolation kind
 * packed into bits_. The key frame owns the key state and the action list, which is created only
 * when needed.
 */
#include "ui/KeyFrame.h"

#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

KeyFrame::~KeyFrame()
{
	delete actions_;
	delete keyState_;
}

void KeyFrame::Accept(Visitor& visitor) { visitor.VisitKeyFrame(this); }

void KeyFrame::SetKeyState(ColourElement* keyState)
{
	// Without this test, setting the same state again would delete it and keep a dangling pointer.
	if (keyState == keyState_)
		return;
	delete keyState_;
	keyState_ = keyState;
}

// The low 12 bits are a signed number from -2048 to 2047: 0xFFF is 4095 - 4096 = -1.
int KeyFrame::GetFrameIndex() const
{
	const uint32_t raw = bits_ & 0xFFFu;
	return (raw & 0x800u) ? static_cast<int>(raw) - 0x1000 : static_cast<int>(raw);
}

void KeyFrame::SetFrameIndex(int32_t index)
{
	bits_ = (bits_ & ~0xFFFu) | (static_cast<uint32_t>(index) & 0xFFFu);
}

void KeyFrame::SetInterpolation(int32_t interpolation)
{
	// The kind sits in bits 12 to 15, so only its low four bits are kept and the frame index is
	// untouched.
	bits_ = (bits_ & ~0xF000u) | ((static_cast<uint32_t>(interpolation) & 0xFu) << 12);
}

uint32_t KeyFrame::StartTime(int32_t msPerFrame) const
{
	// Unsigned on purpose: a negative index lands near the top of the range and is never reached.
	return static_cast<uint32_t>(msPerFrame) * static_cast<uint32_t>(GetFrameIndex());
}

void KeyFrame::ReserveActions(int count)
{
	if (count <= 0)
		return;
	if (!actions_)
		actions_ = new ActionList;
	if (actions_)
		actions_->actions.reserve(static_cast<std::size_t>(count));
}

void KeyFrame::AddAction(Action* action)
{
	if (!action)
		return;
	if (!actions_)
		actions_ = new ActionList;
	if (!actions_) {
		delete action;
		return;
	}
	actions_->actions.push_back(action);
}

// Takes out the first match without deleting the action, which is left to the caller.
bool KeyFrame::RemoveAction(Action* action)
{
	if (!actions_)
		return false;
	auto& list = actions_->actions;
	auto it = std::find(list.begin(), list.end(), action);
	if (it == list.end())
		return false;
	list.erase(it);
	if (list.empty()) {
		delete actions_;
		actions_ = nullptr;
	}
	return true;
}

void KeyFrame::ExecuteActions() const
{
	if (actions_)
		actions_->ExecuteAll();
}

} // namespace tarsk
