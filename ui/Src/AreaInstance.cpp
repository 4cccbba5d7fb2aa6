/*
 * Places a shared area inside another one, with its own position, colour, label and overrides.
 * Several instances may show the same area, so the autonomous kind keeps its own time and writes
 * it into the area before drawing or measuring. Ticks and jumps go through the link's time mode,
 * which decides whether the area follows. The button kind turns keys and pointer events into
 * element states, and StateChanged turns a state into a frame of the area.
 */
#include "ui/AreaInstance.h"

#include "ui/Area.h"
#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Names.h"
#include "ui/TimeMode.h"
#include "ui/Visitor.h"

#include "NestingGuard.h"

namespace tarsk {

// The base is given the address of this object's own key state, the one the keyState_ uses below
// read unless it is pointed elsewhere.
AreaInstance::AreaInstance() : Instance(&ownKeyState) {}

void AreaInstance::Accept(Visitor& visitor) { visitor.VisitAreaInstance(this); }

// Offers each child its replacement text and material through the draw context. A text set for the
// child's id comes first, then a label that is not empty, then none: with the label "OK" and
// "Cancel" set for id 7, child 7 gets "Cancel" and the others "OK". An empty text set for an id
// still beats the label, but a null material falls back to the instance's. The caller must have
// checked GetArea. Both slots are nulled after each child so that nothing drawn later inherits
// them.
template <typename Each> void AreaInstance::ForEachChildWithOverrides(Each each)
{
	DrawContext* context = GetDrawContext();
	for (Element* child : GetArea()->GetChildren()) {
		if (context) {
			const std::u16string* text = GetTextOverride(child->nameId);
			context->overrideText = text ? text : (label.empty() ? nullptr : &label);
			Material* own = GetMaterialOverride(child->nameId);
			context->overrideMaterial = own ? own : material;
		}
		each(*child);
		if (context) {
			context->overrideText = nullptr;
			context->overrideMaterial = nullptr;
		}
	}
}

void AreaInstance::Draw()
{
	NestingGuard guard;
	if (!GetArea() || !guard.Entered())
		return;
	DrawContext* context = GetDrawContext();
	if (context) {
		PositionElement placed;
		context->Compose(placed, *keyState_);
		// A Push that reports failure still needs its Pop, unlike PushPosition in
		// CursorArea::Draw.
		if (!context->Push(placed)) {
			context->Pop();
			return;
		}
		context->MultiplyColour(keyState_->colour);
	}
	ForEachChildWithOverrides([](Element& child) { child.Draw(); });
	if (context)
		context->Pop();
}

// Measures with the same overrides in place as Draw, then moves the result by the instance's
// position: children from 10 to 60 with x at 5 give 15 to 65. Without an area, out is left
// untouched.
void AreaInstance::GetBounds(Rect& out)
{
	NestingGuard guard;
	if (!GetArea() || !guard.Entered())
		return;
	Rect bounds;
	ForEachChildWithOverrides([&](Element& child) {
		if (Instance* instance = child.GetInstance()) {
			Rect r;
			instance->GetBounds(r);
			bounds.Union(r);
		}
	});
	const Point p = keyState_->GetPosition();
	bounds.left = static_cast<int16_t>(bounds.left + p.x);
	bounds.right = static_cast<int16_t>(bounds.right + p.x);
	bounds.top = static_cast<int16_t>(bounds.top + p.y);
	bounds.bottom = static_cast<int16_t>(bounds.bottom + p.y);
	out = bounds;
}

void AreaInstance::SetPlaying(bool playing)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	if (Area* area = GetArea())
		link_.GetTimeMode().SetPlaying(*area, playing);
}

void AreaInstance::Tick(uint32_t time, uint32_t step)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	if (Area* area = GetArea())
		link_.GetTimeMode().Tick(*area, time, step);
}

void AreaInstance::SetTime(uint32_t time)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	if (Area* area = GetArea())
		link_.GetTimeMode().SetTime(*area, time);
}

// Keeps one entry per id, the later text replacing the earlier. A new entry may move the list, so
// a pointer from GetTextOverride must not be held across this call.
void AreaInstance::SetTextOverride(uint32_t elementId, std::u16string text)
{
	for (auto& entry : textOverrides_) {
		if (entry.first == elementId) {
			entry.second = std::move(text);
			return;
		}
	}
	textOverrides_.emplace_back(elementId, std::move(text));
}

void AreaInstance::SetMaterialOverride(uint32_t elementId, Material* override)
{
	for (auto& entry : materialOverrides_) {
		if (entry.first == elementId) {
			entry.second = override;
			return;
		}
	}
	materialOverrides_.emplace_back(elementId, override);
}

const std::u16string* AreaInstance::GetTextOverride(uint32_t elementId) const
{
	for (const auto& entry : textOverrides_)
		if (entry.first == elementId)
			return &entry.second;
	return nullptr;
}

Material* AreaInstance::GetMaterialOverride(uint32_t elementId) const
{
	for (const auto& entry : materialOverrides_)
		if (entry.first == elementId)
			return entry.second;
	return nullptr;
}

// The name forms hash the name and compare it with the children's nameId, so only the hash has to
// match.
void AreaInstance::SetTextOverride(const char* elementName, std::u16string text)
{
	SetTextOverride(NameCrc(elementName), std::move(text));
}

void AreaInstance::SetMaterialOverride(const char* elementName, Material* override)
{
	SetMaterialOverride(NameCrc(elementName), override);
}

const std::u16string* AreaInstance::GetTextOverride(const char* elementName) const
{
	return GetTextOverride(NameCrc(elementName));
}

Material* AreaInstance::GetMaterialOverride(const char* elementName) const
{
	return GetMaterialOverride(NameCrc(elementName));
}

void AutonomousAreaInstance::Accept(Visitor& visitor) { visitor.VisitAutonomousAreaInstance(this); }

void AutonomousAreaInstance::Draw()
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	// Another instance may have left its own time in the shared area. Actions stay off, because
	// drawing must not fire the keys it passes.
	if (Area* area = GetArea())
		area->SetTime(ownTime, false);
	AreaInstance::Draw();
}

void AutonomousAreaInstance::GetBounds(Rect& out)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	if (Area* area = GetArea())
		area->SetTime(ownTime, false);
	AreaInstance::GetBounds(out);
}

void AutonomousAreaInstance::Tick(uint32_t time, uint32_t step)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	// Advance takes ownTime and ownPlaying by reference, so the instance's clock is carried over
	// from tick to tick.
	if (Area* area = GetArea())
		GetAreaLink().GetTimeMode().Advance(ownTime, ownPlaying, *area, time, step);
}

// Returns whether the key was one of these, so the caller can go on with the others.
bool keys::ActivateOrEscape(InteractiveElement& element, uint32_t keyCode)
{
	switch (keyCode) {
	case Enter:
	case PadAccept: element.Activate(); return true;
	case Escape:
	case PadBack:
	case PadCancel: element.Escape(); return true;
	default: return false;
	}
}

void ButtonInstance::Accept(Visitor& visitor) { visitor.VisitButtonInstance(this); }

bool ButtonInstance::KeyDown(InteractiveElement* element, const KeyEvent& event)
{
	// The base sees the event even when input is disabled, and its answer stands for keys not
	// handled here.
	const bool handled = Instance::KeyDown(element, event);
	if (!inputEnabled || !element)
		return handled;
	switch (event.keyCode) {
	case keys::Tab:
		// Navigate returning the same element means there was nowhere to go to the right, so Tab
		// tries downwards, as at the end of a row. Tab counts as handled even if neither move
		// succeeds.
		if (element->Navigate(DirRight) == element)
			element->Navigate(DirDown);
		return true;
	case keys::Down:
	case keys::PadDown: element->Navigate(DirDown); return true;
	case keys::Left: element->Navigate(DirLeft); return true;
	case keys::Up:
	case keys::PadUp: element->Navigate(DirUp); return true;
	case keys::Right: element->Navigate(DirRight); return true;
	default: return handled;
	}
}

bool ButtonInstance::KeyUp(InteractiveElement* element, const KeyEvent& event)
{
	const bool handled = Instance::KeyUp(element, event);
	if (!inputEnabled || !element)
		return handled;
	// Activation waits for the key's release, and KeyDown only navigates.
	if (keys::ActivateOrEscape(*element, event.keyCode))
		return true;
	element->SetPressed(false);
	return handled;
}

bool ButtonInstance::MouseDown(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseDown(element, event);
	if (!inputEnabled)
		return true;
	if (element)
		element->SetPressed(true);
	return false;
}

bool ButtonInstance::MouseUp(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseUp(element, event);
	if (!inputEnabled)
		return true;
	// Exactly one of MouseUp and MouseDblClick activates, chosen by activateOnDoubleClick, so a
	// double click cannot do it from both.
	if (element && !activateOnDoubleClick) {
		element->SetPressed(false);
		element->Activate();
	}
	return false;
}

bool ButtonInstance::MouseDblClick(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseDblClick(element, event);
	if (!inputEnabled)
		return true;
	if (element && activateOnDoubleClick) {
		element->SetPressed(false);
		element->Activate();
	}
	return false;
}

bool ButtonInstance::MouseEnter(InteractiveElement* element)
{
	Instance::MouseEnter(element);
	if (!inputEnabled)
		return true;
	// A focused button shows the over state only with hoverWhileFocused; otherwise the focus look
	// stays.
	if (element && (hoverWhileFocused || !element->IsFocused()))
		element->SetOver(true);
	return false;
}

bool ButtonInstance::MouseLeave(InteractiveElement* element)
{
	Instance::MouseLeave(element);
	if (!inputEnabled)
		return true;
	if (element) {
		element->SetOver(false);
		element->SetPressed(false);
	}
	return false;
}

// Does nothing when the link's area is not a button area. Only a time mode with its own clock
// starts the area playing, to run on from the state's frame.
void ButtonInstance::StateChanged(InteractiveElement* element)
{
	auto* area = dynamic_cast<ButtonArea*>(GetArea());
	if (!area || !element)
		return;
	area->GotoStateFrame(element->GetVisualState(), true, GetAreaLink().GetTimeMode().KeepsOwnClock());
	// The result is saved at once, because the next Draw sets the area back to ownTime. Without
	// this the state's frame would be lost before it was shown.
	ownTime = area->GetTime();
	ownPlaying = area->IsPlaying() ? 1 : 0;
}

void CheckBoxInstance::Accept(Visitor& visitor) { visitor.VisitCheckBoxInstance(this); }

void RadioButtonInstance::Accept(Visitor& visitor) { visitor.VisitRadioButtonInstance(this); }

} // namespace tarsk
