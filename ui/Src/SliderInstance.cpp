#include "ui/SliderInstance.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/TimeMode.h"
#include "ui/Visitor.h"

#include "core/Base/SafeArith.h"

#include "NestingGuard.h"

#include <algorithm>
#include <cmath>

namespace tarsk {

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

void MoveRectTo(Rect& r, int64_t x, int64_t y)
{
	const int64_t width = r.right - r.left, height = r.bottom - r.top;
	r.left = Clamp16(x);
	r.top = Clamp16(y);
	r.right = Clamp16(r.left + width);
	r.bottom = Clamp16(r.top + height);
}

int Rounded(float value) { return appTruncToInt(static_cast<double>(value) + 0.5); }

} // namespace

void SliderInstance::Accept(Visitor& visitor) { visitor.VisitSliderInstance(this); }

AreaLink SliderInstance::*SliderInstance::LinkOf(int part)
{
	switch (part) {
	case PartHeader: return &SliderInstance::headerLink;
	case PartFooter: return &SliderInstance::footerLink;
	case PartKnob: return &SliderInstance::knobLink;
	default: return &SliderInstance::trackLink;
	}
}

int SliderInstance::GetIntValue() const { return Rounded(value_); }

bool SliderInstance::CanIncrease() const
{
	return IsSnapping() ? Rounded(value_) < maximum_ : static_cast<float>(maximum_) > value_;
}

bool SliderInstance::CanDecrease() const
{
	return IsSnapping() ? minimum_ < Rounded(value_) : static_cast<float>(minimum_) < value_;
}

void SliderInstance::Increment() { SetValue(std::min(value_ + 1.0f, static_cast<float>(maximum_))); }

void SliderInstance::Decrement() { SetValue(std::max(value_ - 1.0f, static_cast<float>(minimum_))); }

void SliderInstance::StepUp()
{
	if (order == 1)
		Increment();
	else
		Decrement();
}

void SliderInstance::StepDown()
{
	if (order == 1)
		Decrement();
	else
		Increment();
}

void SliderInstance::SetSnapping(bool snapping) { SetFlag(FlagSnapping, snapping); }

void SliderInstance::SetValue(float value)
{
	// A value that is no number would never compare equal and could not be shown.
	if (value == value_ || std::isnan(value))
		return;
	const bool couldIncrease = CanIncrease(), couldDecrease = CanDecrease();
	const int before = Rounded(value_);
	value_ = value;
	if (!CanIncrease() || !couldIncrease)
		RefreshPart(IncreasingEnd());
	if (!CanDecrease() || !couldDecrease)
		RefreshPart(DecreasingEnd());
	const int after = Rounded(value_);
	if (before == after)
		return;
	// A client may leave while it follows: walk a copy.
	const std::vector<SliderClient*> clients = clients_;
	for (SliderClient* client : clients)
		client->OnSliderValue(after);
}

void SliderInstance::SetRange(int32_t minimum, int32_t maximum)
{
	const bool couldIncrease = CanIncrease(), couldDecrease = CanDecrease();
	maximum_ = maximum;
	minimum_ = minimum;
	SetFlag(FlagActive, static_cast<int64_t>(maximum) - minimum > 0);
	if (value_ > static_cast<float>(maximum))
		SetValue(static_cast<float>(maximum));
	else if (value_ < static_cast<float>(minimum))
		SetValue(static_cast<float>(minimum));
	if (!CanIncrease() || !couldIncrease)
		RefreshPart(IncreasingEnd());
	if (!(CanDecrease() && couldDecrease))
		RefreshPart(DecreasingEnd());
}

bool SliderInstance::EndCanMove(int part) const
{
	return part == IncreasingEnd() ? CanIncrease() : CanDecrease();
}

int SliderInstance::StateOf(int part) const
{
	if (!IsActive())
		return StateDisabled;
	if ((part == PartHeader || part == PartFooter) && !EndCanMove(part))
		return StateDisabled;
	if (pressedPart_ == part)
		return StatePressed;
	if (hoveredPart_ == part)
		return StateOver;
	if (part == PartKnob && (flags_ & FlagFocused))
		return StateSelected;
	return StateEnabled;
}

void SliderInstance::RefreshPart(int part)
{
	if (part < PartHeader || part > PartTrack)
		return;
	AreaLink& link = Link(part);
	auto* area = dynamic_cast<ButtonArea*>(link.GetArea());
	if (!area)
		return;
	area->GotoStateFrame(StateOf(part), true, link.GetTimeMode().KeepsOwnClock());
	PartRecord& record = parts_[Index(part)];
	record.time = area->GetTime();
	record.playing = area->IsPlaying() ? 1 : 0;
}

void SliderInstance::SetPressedPart(int part)
{
	const int previous = pressedPart_;
	pressedPart_ = part;
	if (previous != part) {
		RefreshPart(previous);
		RefreshPart(part);
	}
}

void SliderInstance::SetHoveredPart(int part)
{
	const int previous = hoveredPart_;
	hoveredPart_ = part;
	if (previous != part) {
		RefreshPart(previous);
		RefreshPart(part);
	}
}

int64_t SliderInstance::KnobOffset(int64_t travel) const
{
	const int64_t range = static_cast<int64_t>(maximum_) - minimum_;
	if (range <= 0)
		return 0;
	// Only an absurd margin makes the travel this long; the product then stays inside 64 bits.
	travel = std::clamp<int64_t>(travel, -(int64_t{1} << 30), int64_t{1} << 30);
	if (IsSnapping())
		return (static_cast<int64_t>(Rounded(value_)) - minimum_) * travel / range;
	return appTruncToInt64((static_cast<double>(value_) - minimum_) * static_cast<double>(travel) / static_cast<double>(range));
}

void SliderInstance::Layout()
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	for (int part = PartHeader; part <= PartTrack; ++part) {
		Rect& r = parts_[Index(part)].rect;
		r = Rect{};
		if (Area* area = Link(part).GetArea()) {
			area->SetTime(parts_[Index(part)].time, false);
			r = area->GetBounds();
		}
	}
	Rect& header = parts_[Index(PartHeader)].rect;
	Rect& footer = parts_[Index(PartFooter)].rect;
	Rect& knob = parts_[Index(PartKnob)].rect;
	Rect& track = parts_[Index(PartTrack)].rect;
	const int64_t x = ownKeyState.x, y = ownKeyState.y;
	const bool descending = order == 1;
	if (orientation == 1) {
		const int64_t w = std::max({header.right, footer.right, knob.right, track.right});
		const auto centred = [&](const Rect& r) { return x + (r.left + w - r.right) / 2; };
		MoveRectTo(header, centred(header), y);
		MoveRectTo(track, centred(track), header.bottom);
		MoveRectTo(footer, centred(footer), track.bottom);
		// A package's margin may be anything: the sums are kept wide and the rectangles clamped.
		const int64_t travel = (track.bottom - track.top) - (knob.bottom - knob.top) - 2 * static_cast<int64_t>(margin);
		const int64_t offset = KnobOffset(travel);
		MoveRectTo(knob, centred(knob), static_cast<int64_t>(track.top) + margin + (descending ? offset : travel - offset));
	} else {
		const int64_t h = std::max({header.bottom, footer.bottom, knob.bottom, track.bottom});
		const auto centred = [&](const Rect& r) { return y + (r.top + h - r.bottom) / 2; };
		MoveRectTo(header, x, centred(header));
		MoveRectTo(track, header.right, centred(track));
		MoveRectTo(footer, track.right, centred(footer));
		const int64_t travel = (track.right - track.left) - (knob.right - knob.left) - 2 * static_cast<int64_t>(margin);
		const int64_t offset = KnobOffset(travel);
		MoveRectTo(knob, static_cast<int64_t>(track.left) + margin + (descending ? travel - offset : offset), centred(knob));
	}
}

void SliderInstance::SetFromPoint(Point p)
{
	const Rect& track = parts_[Index(PartTrack)].rect;
	const Rect& knob = parts_[Index(PartKnob)].rect;
	const bool vertical = orientation == 1;
	const int64_t start = vertical ? track.top : track.left;
	const int64_t end = vertical ? track.bottom : track.right;
	const int64_t at = vertical ? p.y : p.x;
	const int64_t half = margin + static_cast<int64_t>(vertical ? knob.bottom - knob.top : knob.right - knob.left) / 2;
	// The top of a descending vertical track and the left of an ascending horizontal one hold the minimum.
	const bool startIsMinimum = vertical == (order == 1);
	if (at < start + half) {
		SetValue(static_cast<float>(startIsMinimum ? minimum_ : maximum_));
		return;
	}
	if (at > end - half) {
		SetValue(static_cast<float>(startIsMinimum ? maximum_ : minimum_));
		return;
	}
	// A track no longer than the knob leaves no travel: the point is at its start.
	const int64_t span = (end - start) - 2 * half;
	const double range = static_cast<double>(maximum_) - minimum_;
	const double m = span > 0 ? range * static_cast<double>(at - start - half) / static_cast<double>(span) : 0.0;
	SetValue(static_cast<float>(startIsMinimum ? minimum_ + m : maximum_ - m));
}

SliderInstance::Part SliderInstance::HitTest(Point p) const
{
	if (!IsActive())
		return PartNone;
	const auto inside = [&](int part) {
		return Link(part).GetArea() && parts_[Index(part)].rect.Contains(p.x, p.y);
	};
	if (inside(PartHeader) && EndCanMove(PartHeader))
		return PartHeader;
	if (inside(PartFooter) && EndCanMove(PartFooter))
		return PartFooter;
	if (inside(PartKnob))
		return PartKnob;
	if (inside(PartTrack))
		return PartTrack;
	return PartNone;
}

void SliderInstance::GetBounds(Rect& out)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	Layout();
	bool any = false;
	Rect bounds;
	for (int part = PartHeader; part <= PartTrack; ++part) {
		if (!Link(part).GetArea())
			continue;
		const Rect& r = parts_[Index(part)].rect;
		if (!any) {
			bounds = r;
			any = true;
			continue;
		}
		bounds.left = std::min(bounds.left, r.left);
		bounds.right = std::max(bounds.right, r.right);
		bounds.top = std::min(bounds.top, r.top);
		bounds.bottom = std::max(bounds.bottom, r.bottom);
	}
	if (any)
		out = bounds;
}

Point SliderInstance::GetFocusPoint()
{
	Layout();
	const Rect& knob = parts_[Index(PartKnob)].rect;
	return {static_cast<int16_t>(knob.left + (knob.right - knob.left) / 2),
	        static_cast<int16_t>(knob.bottom - (knob.bottom - knob.top) / 4)};
}

void SliderInstance::Tick(uint32_t time, uint32_t step)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	for (int part : {PartHeader, PartTrack, PartKnob, PartFooter}) {
		AreaLink& link = Link(part);
		if (Area* area = link.GetArea()) {
			PartRecord& record = parts_[Index(part)];
			link.GetTimeMode().Advance(record.time, record.playing, *area, time, step);
		}
	}
}

void SliderInstance::Draw()
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	Layout();
	if (flags_ & FlagRefreshEnds) {
		RefreshPart(PartHeader);
		RefreshPart(PartFooter);
		SetFlag(FlagRefreshEnds, false);
	}
	DrawContext* context = GetDrawContext();
	// The colour level keeps the parent's position: the part rectangles are in its coordinates.
	if (context) {
		PositionElement tint;
		tint.colour = ownKeyState.colour;
		if (context->TopPosition()) {
			tint.x = context->TopPosition()->x;
			tint.y = context->TopPosition()->y;
		}
		if (!context->Push(tint)) {
			context->Pop();
			return;
		}
		context->MultiplyColour(ownKeyState.colour);
	}
	for (int part : {PartHeader, PartFooter, PartTrack, PartKnob}) {
		Area* area = Link(part).GetArea();
		if (!area || (part == PartKnob && !IsActive()))
			continue;
		const PartRecord& record = parts_[Index(part)];
		area->SetTime(record.time, false);
		if (context) {
			PositionElement placed;
			context->Compose(placed, PositionElement(kWhite, record.rect.left, record.rect.top));
			if (context->PushPosition(placed))
				area->Draw();
			context->PopPosition();
		} else {
			area->Draw();
		}
	}
	if (context)
		context->Pop();
}

bool SliderInstance::KeyDown(InteractiveElement* element, const KeyEvent& event)
{
	const bool handled = Instance::KeyDown(element, event);
	if (!element)
		return handled;
	const int before = GetIntValue();
	const bool vertical = orientation == 1, ascending = order == 0;
	// Moves the value when the key runs along the slider and it can go that way, else the focus.
	const auto along = [&](bool axis, bool increases, int direction) {
		if (axis && (ascending == increases) && CanIncrease())
			Increment();
		else if (axis && (ascending != increases) && CanDecrease())
			Decrement();
		else if (direction >= 0)
			element->Navigate(direction);
	};
	switch (event.keyCode) {
	case keys::Tab:
		if (element->Navigate(DirRight) == element)
			element->Navigate(DirDown);
		return true;
	case keys::End: SetIntValue(IsReversed() ? minimum_ : maximum_); break;
	case keys::Home: SetIntValue(IsReversed() ? maximum_ : minimum_); break;
	case keys::Left: along(!vertical, false, DirLeft); break;
	case keys::Right: along(!vertical, true, DirRight); break;
	case keys::Up: along(vertical, true, DirUp); break;
	case keys::Down: along(vertical, false, DirDown); break;
	case keys::PadUp: along(true, true, -1); break;
	case keys::PadDown: along(true, false, -1); break;
	default: break;
	}
	SetPressedPart(PartNone);
	SetHoveredPart(PartNone);
	SetFlag(FlagDragging, false);
	if (GetIntValue() != before)
		return element->Activate();
	return handled;
}

bool SliderInstance::KeyUp(InteractiveElement* element, const KeyEvent& event)
{
	const bool handled = Instance::KeyUp(element, event);
	if (!element)
		return handled;
	return keys::ActivateOrEscape(*element, event.keyCode) || handled;
}

bool SliderInstance::MouseDown(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseDown(element, event);
	Layout();
	const Point p{event.x, event.y};
	const int before = GetIntValue();
	const Part part = HitTest(p);
	SetPressedPart(part);
	SetHoveredPart(part);
	switch (part) {
	case PartHeader:
		if (IsReversed())
			Increment();
		else
			Decrement();
		break;
	case PartFooter:
		if (IsReversed())
			Decrement();
		else
			Increment();
		break;
	case PartKnob:
		SetFlag(FlagDragging, true);
		SetFromPoint(p);
		break;
	case PartTrack:
		SetFlag(FlagDragging, true);
		SetFromPoint(p);
		SetPressedPart(PartKnob);
		SetHoveredPart(PartKnob);
		break;
	default: break;
	}
	if (element && GetIntValue() != before)
		element->Activate();
	return false;
}

bool SliderInstance::MouseMove(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseMove(element, event);
	Layout();
	const Point p{event.x, event.y};
	if (flags_ & FlagDragging) {
		const int before = GetIntValue();
		SetFromPoint(p);
		if (element && GetIntValue() != before)
			element->Activate();
		return false;
	}
	SetHoveredPart(HitTest(p));
	if (pressedPart_ != hoveredPart_)
		SetPressedPart(PartNone);
	return false;
}

bool SliderInstance::MouseUp(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseUp(element, event);
	Layout();
	SetPressedPart(PartNone);
	SetHoveredPart(HitTest(Point{event.x, event.y}));
	SetFlag(FlagDragging, false);
	return false;
}

bool SliderInstance::MouseLeave(InteractiveElement* element)
{
	Instance::MouseLeave(element);
	SetPressedPart(PartNone);
	SetHoveredPart(PartNone);
	return false;
}

void SliderInstance::StateChanged(InteractiveElement* element)
{
	if (!element)
		return;
	const bool focused = element->IsFocused();
	const bool active = element->IsEnabled() && static_cast<int64_t>(maximum_) - minimum_ > 0;
	const bool focusChanged = focused != ((flags_ & FlagFocused) != 0);
	const bool activeChanged = active != IsActive();
	SetFlag(FlagFocused, focused);
	SetFlag(FlagActive, active);
	if (activeChanged)
		RefreshPart(PartTrack);
	if (activeChanged || focusChanged)
		RefreshPart(PartKnob);
}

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
