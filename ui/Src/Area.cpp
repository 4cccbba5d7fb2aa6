/*
 * Runs an area: a timeline with a list of child elements that it owns. Time enters through
 * SetTime, which jumps, or Tick, which advances, and is passed on to every child with the length
 * of a frame. Once a reader has added all children, the Resolve methods turn the ids stored in
 * them into pointers. The button, check box and cursor areas build on this with state frames and a
 * hot spot.
 */
#include "ui/Area.h"

#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Instance.h"
#include "ui/Visitor.h"

namespace tarsk {

Area::~Area()
{
	for (Element* child : children_)
		delete child;
}

void Area::Accept(Visitor& visitor) { visitor.VisitArea(this); }

int Area::GetKind() const { return KindArea; }

bool Area::SetFrameRate(int32_t rate)
{
	// A rate below 1 is refused before the division and leaves the old frame length. The division
	// truncates: 30 frames a second gives 33 ms, so frame 30 lies at 990 ms.
	if (rate < 1)
		return false;
	msPerFrame_ = 1000 / rate;
	return true;
}

void Area::SetVisible(bool visible, bool recursive)
{
	flags_ = static_cast<uint8_t>(visible ? (flags_ | FlagVisible) : (flags_ & ~FlagVisible));
	if (recursive)
		for (Element* child : children_)
			child->SetVisible(visible);
}

void Area::SetPlaying(bool playing)
{
	// Children hear of a change only. Setting the state the area already has stops here and leaves
	// nested instances as they are.
	if (IsPlaying() == playing)
		return;
	flags_ = static_cast<uint8_t>(playing ? (flags_ | FlagPlaying) : (flags_ & ~FlagPlaying));
	for (Element* child : children_)
		if (Instance* instance = child->GetInstance())
			instance->SetPlaying(playing);
}

// Jumps whether or not the area is playing.
void Area::SetTime(uint32_t ms, bool runActions)
{
	time_ = ms;
	for (Element* child : children_)
		child->SetTime(ms, msPerFrame_, runActions);
}

void Area::Tick(uint32_t step)
{
	// A stopped area keeps its time but still ticks its children, so a nested instance with a
	// clock of its own can go on running.
	if (IsPlaying())
		time_ += step;
	for (Element* child : children_)
		child->Tick(time_, step, msPerFrame_);
}

void Area::DrawChildren()
{
	for (Element* child : children_)
		child->Draw();
}

void Area::Draw()
{
	if (IsVisible())
		DrawChildren();
}

void Area::AddChild(Element* element)
{
	if (element)
		children_.push_back(element);
}

void Area::ReserveChildren(int count)
{
	if (count > 0)
		children_.reserve(static_cast<std::size_t>(count));
}

Element* Area::FindChildById(uint32_t id) const
{
	for (Element* child : children_)
		if (child->nameId == id)
			return child;
	return nullptr;
}

Rect Area::GetBounds() const
{
	Rect bounds;
	for (Element* child : children_) {
		Instance* instance = child->GetInstance();
		if (!instance)
			continue;
		Rect r;
		instance->GetBounds(r);
		bounds.Union(r);
	}
	return bounds;
}

void Area::ResolveNeighbours()
{
	for (Element* child : children_) {
		InteractiveElement* element = IsInteractiveElement(*child) ? child->AsInteractive() : nullptr;
		if (!element)
			continue;
		// One slot per direction. An id of 0 means no neighbour was named and leaves the pointer
		// alone, while an id that no child has sets it to null.
		for (int d = 0; d < 4; ++d) {
			if (element->neighbourIds[d] == 0)
				continue;
			Element* found = FindChildById(element->neighbourIds[d]);
			element->neighbours[d] = found ? found->AsInteractive() : nullptr;
		}
	}
}

void Area::ResolveSliderLinks()
{
	for (Element* child : children_) {
		const int type = child->GetType();
		if (type != TypeText && type != TypeList)
			continue;
		auto* client = dynamic_cast<SliderClient*>(child->GetInstance());
		if (client && client->sliderLinkId != 0)
			client->SetSlider(FindChildById(client->sliderLinkId));
	}
}

// Takes over one reference from the caller. With three interactive children, three references are
// added and handed out and the caller's is then released; with none, only the release happens.
void Area::AddEventHandlerToInteractiveChildren(EventHandler* handler)
{
	if (!handler)
		return;
	for (Element* child : children_) {
		if (!IsInteractiveElement(*child))
			continue;
		// AddEventHandler hands over one reference; each child gets its own.
		handler->AddRef();
		child->AsInteractive()->AddEventHandler(handler);
	}
	handler->Release();
}

void Area::RemoveEventHandlersFromInteractiveChildren()
{
	for (Element* child : children_)
		if (IsInteractiveElement(*child))
			child->AsInteractive()->ClearEventHandlers();
}

void Area::AddDrawHookToChildren(DrawHook* hook)
{
	if (!hook)
		return;
	for (Element* child : children_)
		child->PushDrawHook(hook);
	hook->Release();
}

void Area::ClearDrawHooksOfChildren()
{
	for (Element* child : children_)
		child->ClearDrawHooks();
}

ButtonArea::ButtonArea() : stateFrames{0, 10, 20, 30, 40} {}

void ButtonArea::Accept(Visitor& visitor) { visitor.VisitButtonArea(this); }

int ButtonArea::GetKind() const { return KindButton; }

// State 2 of the default frames is frame 20, which at 40 ms a frame is 800 ms. A state outside the
// list returns false and changes nothing.
bool ButtonArea::GotoStateFrame(int state, bool runActions, bool startPlaying)
{
	if (state < 0 || static_cast<std::size_t>(state) >= stateFrames.size())
		return false;
	const uint32_t target = static_cast<uint32_t>(GetMsPerFrame()) * static_cast<uint32_t>(stateFrames[static_cast<std::size_t>(state)]);
	// Playing is switched on before the jump, because a stop action on the target key must have
	// the last word. The other order would start the area again.
	if (target != GetTime() && startPlaying)
		SetPlaying(true);
	SetTime(target, runActions);
	return true;
}

// Appends to the five frames already there, so state 7 leads to frame 70.
CheckBoxArea::CheckBoxArea() { stateFrames.insert(stateFrames.end(), {50, 60, 70, 80, 90}); }

void CheckBoxArea::Accept(Visitor& visitor) { visitor.VisitCheckBoxArea(this); }

int CheckBoxArea::GetKind() const { return KindCheckBox; }

void CursorArea::Accept(Visitor& visitor) { visitor.VisitCursorArea(this); }

int CursorArea::GetKind() const { return KindCursor; }

// Stored negated, as the shift to draw with: a hot spot at (3, 5) becomes (-3, -5), which puts
// that point of the cursor at the position drawn at.
void CursorArea::SetHotSpot(int16_t x, int16_t y)
{
	offsetX = static_cast<int16_t>(-x);
	offsetY = static_cast<int16_t>(-y);
}

void CursorArea::Draw()
{
	if (!IsVisible())
		return;
	DrawContext* context = GetDrawContext();
	if (!context) {
		DrawChildren();
		return;
	}
	PositionElement offset(kWhite, offsetX, offsetY);
	PositionElement placed;
	context->Compose(placed, offset);
	// A refused push still draws the children, but then there is nothing to pop.
	const bool pushed = context->PushPosition(placed);
	DrawChildren();
	if (pushed)
		context->PopPosition();
}

} // namespace tarsk
