/*
 * Places one element on a timeline: its key frames, sorted by frame, decide which key is current,
 * what state its instance shows and which actions run. SetTime and Tick evaluate the keys first
 * and then pass the time on to the instance, and Draw relies on the key index that evaluation
 * stored. The element owns its key frames and its instance, and holds one reference for each draw
 * hook on its stack.
 */
#include "ui/Element.h"

#include "ui/DrawContext.h"
#include "ui/Enumerations.h"
#include "ui/Instance.h"
#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

KeyFrameList::~KeyFrameList()
{
	for (KeyFrame* key : keys)
		delete key;
}

Element::~Element()
{
	ClearDrawHooks();
	delete keys_;
	delete instance_;
}

void Element::Accept(Visitor& visitor) { visitor.VisitElement(this); }

void Element::SetInstance(Instance* instance)
{
	// Setting the same instance again must do nothing, or the delete below would leave instance_
	// dangling.
	if (instance == instance_)
		return;
	delete instance_;
	instance_ = instance;
}

int Element::GetType() const { return instance_ ? instance_->GetType() : -1; }

int Element::GetKeyIndex() const
{
	const uint32_t raw = bits_ & 0xFFFu;
	// Bit 11 is the sign: 0xFFF reads as 4095 - 4096 = -1, while 0x7FF stays 2047. SetKeyIndex
	// leaves the bits above these twelve untouched.
	return (raw & 0x800u) ? static_cast<int>(raw) - 0x1000 : static_cast<int>(raw);
}

void Element::SetKeyIndex(int index) { bits_ = (bits_ & ~0xFFFu) | (static_cast<uint32_t>(index) & 0xFFFu); }

// Takes ownership of the key. Keys with equal frame indices keep the order they were added in,
// because upper_bound inserts after them.
void Element::AddKeyFrame(KeyFrame* key)
{
	if (!key)
		return;
	if (!keys_)
		keys_ = new KeyFrameList;
	if (!keys_) {
		delete key;
		return;
	}
	auto& list = keys_->keys;
	const int index = key->GetFrameIndex();
	auto at = std::upper_bound(list.begin(), list.end(), index,
	                           [](int value, const KeyFrame* k) { return value < k->GetFrameIndex(); });
	list.insert(at, key);
}

void Element::ReserveKeyFrames(int count)
{
	if (count <= 0)
		return;
	if (!keys_)
		keys_ = new KeyFrameList;
	if (keys_)
		keys_->keys.reserve(static_cast<std::size_t>(count));
}

KeyFrame* Element::FindKeyByFrame(int frameIndex) const
{
	if (!keys_)
		return nullptr;
	for (KeyFrame* key : keys_->keys)
		if (key->GetFrameIndex() == frameIndex)
			return key;
	return nullptr;
}

int Element::FindKeyIndex(uint32_t time, int32_t msPerFrame) const
{
	int found = kNoKey;
	if (!keys_)
		return found;
	const auto& list = keys_->keys;
	// The index lives in 12 signed bits, so longer timelines stop at the last storable key.
	const std::size_t count = std::min<std::size_t>(list.size(), 0x7FF);
	// Stops at the first key that starts later, so the list has to be sorted. With keys starting
	// at 0, 100 and 250, time 120 gives index 1; a time before the first key gives kNoKey.
	for (std::size_t i = 0; i < count && time >= list[i]->StartTime(msPerFrame); ++i)
		found = static_cast<int>(i);
	return found;
}

void Element::Evaluate(uint32_t time, int32_t msPerFrame, bool runActions)
{
	if (!keys_)
		return;
	const int oldIndex = GetKeyIndex();
	const int index = FindKeyIndex(time, msPerFrame);
	SetKeyIndex(index);
	if (index < 0)
		return;
	const auto& list = keys_->keys;
	const KeyFrame* current = list[static_cast<std::size_t>(index)];
	ColourElement* state = instance_ ? instance_->GetKeyState() : nullptr;
	if (state && current->GetKeyState()) {
		const std::size_t next = static_cast<std::size_t>(index) + 1;
		// The interpolation mode is read from the key being approached, not the one being left.
		// With starts at 100 and 300, time 150 gives a duration of 200 and 50 elapsed.
		if (next < list.size() && list[next]->GetInterpolation() != InterpNone && list[next]->GetKeyState()) {
			const uint32_t start = current->StartTime(msPerFrame);
			InterpolationRecord record;
			record.duration = list[next]->StartTime(msPerFrame) - start;
			record.elapsed = time - start;
			record.interpolation = list[next]->GetInterpolation();
			record.from = current->GetKeyState();
			record.to = list[next]->GetKeyState();
			state->Interpolate(record);
		} else {
			state->CopyFrom(*current->GetKeyState());
		}
	}
	// Actions run on entering a key, not on every evaluation within it. If a step jumps over
	// several keys, only the one landed on runs its actions.
	if (index != oldIndex && runActions)
		current->ExecuteActions();
}

void Element::SetTime(uint32_t time, int32_t msPerFrame, bool runActions)
{
	Evaluate(time, msPerFrame, runActions);
	if (instance_)
		instance_->SetTime(time);
}

void Element::Tick(uint32_t time, uint32_t step, int32_t msPerFrame)
{
	Evaluate(time, msPerFrame, true);
	if (instance_)
		instance_->Tick(time, step);
}

void Element::Draw()
{
	if (!IsVisible() || GetKeyIndex() == kNoKey)
		return;
	if (DrawContext* context = GetDrawContext())
		context->SetMaskMode(GetMaskMode());
	if (hooks_) {
		// The newest hook is asked first. A hook returning true keeps older hooks from being
		// asked, but the instance is still drawn.
		for (std::size_t i = hooks_->size(); i-- > 0;) {
			DrawHook* hook = (*hooks_)[i];
			if (hook->IsEnabled() && hook->BeforeDraw(this))
				break;
		}
	}
	if (instance_)
		instance_->Draw();
}

void Element::PushDrawHook(DrawHook* hook)
{
	if (!hook)
		return;
	if (!hooks_)
		hooks_ = new std::vector<DrawHook*>;
	hook->AddRef();
	hooks_->push_back(hook);
}

// The stack's reference passes to the caller, who has to release it; RemoveDrawHook releases it
// itself.
DrawHook* Element::PopDrawHook()
{
	if (!hooks_ || hooks_->empty())
		return nullptr;
	DrawHook* hook = hooks_->back();
	hooks_->pop_back();
	if (hooks_->empty()) {
		delete hooks_;
		hooks_ = nullptr;
	}
	return hook;
}

bool Element::RemoveDrawHook(DrawHook* hook)
{
	if (!hooks_ || !hook)
		return false;
	for (std::size_t i = hooks_->size(); i-- > 0;) {
		if ((*hooks_)[i] != hook)
			continue;
		hooks_->erase(hooks_->begin() + static_cast<std::ptrdiff_t>(i));
		if (hooks_->empty()) {
			delete hooks_;
			hooks_ = nullptr;
		}
		hook->Release();
		return true;
	}
	return false;
}

void Element::ClearDrawHooks()
{
	if (!hooks_)
		return;
	std::vector<DrawHook*>* hooks = hooks_;
	// Detached before the hooks are released, so a Release that leads back to this element finds
	// no list instead of one being walked.
	hooks_ = nullptr;
	for (DrawHook* hook : *hooks)
		hook->Release();
	delete hooks;
}

namespace {
InteractiveElement* Interactive(const Element& element)
{
	if (!IsInteractiveInstanceType(element.GetType()))
		return nullptr;
	return const_cast<Element&>(element).AsInteractive();
}
} // namespace

bool IsStaticElement(const Element& element) { return IsStaticInstanceType(element.GetType()); }
bool IsInteractiveElement(const Element& element) { return Interactive(element) != nullptr; }
bool IsToggleElement(const Element& element)
{
	// The type describes the instance and the cast checks the element's own class; both have to
	// agree.
	return IsToggleInstanceType(element.GetType()) && dynamic_cast<const CheckBoxControl*>(&element);
}
bool IsRadioButtonElement(const Element& element)
{
	return element.GetType() == TypeRadioButton && dynamic_cast<const RadioButtonControl*>(&element);
}
bool IsShapeElement(const Element& element) { return IsShapeInstanceType(element.GetType()); }

} // namespace tarsk
