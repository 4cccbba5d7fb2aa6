#include "ui/Page.h"

#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Instance.h"
#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

Page::~Page() { RemoveAllListeners(); }

void Page::Accept(Visitor& visitor) { visitor.VisitPage(this); }

int Page::GetKind() const { return KindPage; }

template <typename Call> void Page::NotifyListeners(Call call)
{
	// A listener may add or remove listeners; walk a held copy.
	std::vector<PageListener*> snapshot = listeners_;
	for (PageListener* listener : snapshot)
		listener->AddRef();
	for (std::size_t i = snapshot.size(); i-- > 0;)
		if (snapshot[i]->IsEnabled() && call(*snapshot[i]))
			break;
	for (PageListener* listener : snapshot)
		listener->Release();
}

void Page::Tick(uint32_t step)
{
	Area::Tick(step);
	if (!overlays_.empty())
		overlays_.back()->Tick(step);
	NotifyListeners([&](PageListener& l) { return l.Tick(this, step); });
}

bool Page::FocusFirstInteractive()
{
	focused_ = nullptr;
	InteractiveElement* chosen = nullptr;
	for (Element* child : GetChildren()) {
		InteractiveElement* e = IsInteractiveElement(*child) ? child->AsInteractive() : nullptr;
		if (e && e->IsDefault() && e->IsEnabled()) {
			chosen = e;
			break;
		}
	}
	if (!chosen) {
		for (Element* child : GetChildren()) {
			InteractiveElement* e = IsInteractiveElement(*child) ? child->AsInteractive() : nullptr;
			if (e && e->IsEnabled()) {
				chosen = e;
				break;
			}
		}
	}
	if (!chosen)
		return false;
	focused_ = chosen;
	for (Element* child : GetChildren()) {
		InteractiveElement* e = IsInteractiveElement(*child) ? child->AsInteractive() : nullptr;
		if (e && e != chosen && e->IsFocused() && e->IsEnabled())
			e->KillFocus();
	}
	return chosen->SetFocus();
}

void Page::SetFocus(InteractiveElement* element)
{
	if (focused_)
		focused_->KillFocus();
	if (element)
		element->SetFocus();
	focused_ = element;
}

void Page::UpdateFocus()
{
	for (Element* child : GetChildren()) {
		InteractiveElement* e = IsInteractiveElement(*child) ? child->AsInteractive() : nullptr;
		if (e && e->IsFocused()) {
			focused_ = e;
			return;
		}
	}
}

InteractiveElement* Page::HitTest(int x, int y) const
{
	const auto& children = GetChildren();
	for (std::size_t i = children.size(); i-- > 0;) {
		Element* child = children[i];
		if (!child->IsVisible() || !IsInteractiveElement(*child))
			continue;
		Rect r;
		child->GetInstance()->GetBounds(r);
		if (r.Contains(x, y))
			return child->AsInteractive();
	}
	return nullptr;
}

bool Page::KeyDown(const KeyEvent& event)
{
	if (!focused_)
		return false;
	if (!focused_->IsEnabled()) {
		UpdateFocus();
		return false;
	}
	bool handled = false;
	if (Instance* instance = focused_->GetInstance())
		handled = instance->KeyDown(focused_, event);
	UpdateFocus();
	return handled;
}

bool Page::KeyUp(const KeyEvent& event)
{
	if (!focused_)
		return false;
	bool handled = false;
	if (Instance* instance = focused_->GetInstance())
		handled = instance->KeyUp(focused_, event);
	UpdateFocus();
	return handled;
}

bool Page::MouseDown(const PointerEvent& event)
{
	InteractiveElement* target = captured_ ? captured_ : HitTest(event.x, event.y);
	pressed_ = target;
	if (!target)
		return false;
	Instance* instance = target->GetInstance();
	if (instance && instance->MouseDown(target, event)) {
		UpdateFocus();
	} else {
		if (focused_ && focused_ != target)
			focused_->KillFocus();
		focused_ = target;
		target->SetFocus();
	}
	captured_ = (instance && instance->WantsCapture()) ? target : nullptr;
	return true;
}

bool Page::MouseUp(const PointerEvent& event)
{
	if (captured_) {
		InteractiveElement* target = captured_;
		Instance* instance = target->GetInstance();
		if (instance)
			instance->MouseUp(target, event);
		UpdateFocus();
		pressed_ = nullptr;
		if (!instance || !instance->WantsCapture())
			captured_ = nullptr;
		return true;
	}
	InteractiveElement* hit = HitTest(event.x, event.y);
	if (!hit || hit != pressed_) {
		pressed_ = nullptr;
		return false;
	}
	Instance* instance = hit->GetInstance();
	if (instance)
		instance->MouseUp(hit, event);
	UpdateFocus();
	pressed_ = nullptr;
	captured_ = (instance && instance->WantsCapture()) ? hit : nullptr;
	return true;
}

bool Page::MouseDblClick(const PointerEvent& event)
{
	InteractiveElement* target = captured_ ? captured_ : HitTest(event.x, event.y);
	if (!target)
		return false;
	Instance* instance = target->GetInstance();
	if (instance)
		instance->MouseDblClick(target, event);
	UpdateFocus();
	captured_ = (instance && instance->WantsCapture()) ? target : nullptr;
	return true;
}

bool Page::MouseMove(const PointerEvent& event)
{
	if (captured_) {
		if (Instance* instance = captured_->GetInstance())
			instance->MouseMove(captured_, event);
		return true;
	}
	InteractiveElement* hit = HitTest(event.x, event.y);
	if (hit != hovered_) {
		if (hovered_)
			if (Instance* instance = hovered_->GetInstance())
				instance->MouseLeave(hovered_);
		hovered_ = hit;
		if (hit)
			if (Instance* instance = hit->GetInstance())
				instance->MouseEnter(hit);
	}
	if (hit)
		if (Instance* instance = hit->GetInstance())
			instance->MouseMove(hit, event);
	return true;
}

void Page::NotifyActivated()
{
	NotifyListeners([&](PageListener& l) { return l.Activated(this); });
}

void Page::Deactivate()
{
	if (hovered_)
		if (Instance* instance = hovered_->GetInstance())
			instance->MouseLeave(hovered_);
	hovered_ = nullptr;
	captured_ = nullptr;
	NotifyListeners([&](PageListener& l) { return l.Deactivated(this); });
}

void Page::NotifyCovered(Page* covering)
{
	NotifyListeners([&](PageListener& l) { return l.Covered(this, covering); });
}

void Page::NotifyUncovered(Page* gone)
{
	NotifyListeners([&](PageListener& l) { return l.Uncovered(this, gone); });
}

void Page::AddListener(PageListener* listener)
{
	if (!listener)
		return;
	listener->AddRef();
	listeners_.push_back(listener);
	listener->Release();
}

PageListener* Page::PopListener()
{
	if (listeners_.empty())
		return nullptr;
	PageListener* listener = listeners_.back();
	listeners_.pop_back();
	return listener;
}

bool Page::RemoveListener(PageListener* listener)
{
	const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
	if (!listener || found == listeners_.end())
		return false;
	listeners_.erase(found);
	listener->Release();
	return true;
}

void Page::RemoveAllListeners()
{
	std::vector<PageListener*> listeners;
	listeners.swap(listeners_);
	for (PageListener* listener : listeners)
		listener->Release();
}

void Page::PushOverlay(Area* area, bool playing)
{
	if (!area)
		return;
	area->SetTime(0, true);
	area->SetPlaying(playing);
	overlays_.push_back(area);
}

Area* Page::PopOverlay()
{
	if (overlays_.empty())
		return nullptr;
	Area* area = overlays_.back();
	overlays_.pop_back();
	return area;
}

void Page::DrawOverlays(Point pointer)
{
	if (overlays_.empty())
		return;
	DrawContext* context = GetDrawContext();
	if (!context) {
		overlays_.back()->Draw();
		return;
	}
	PositionElement at(kWhite, pointer.x, pointer.y);
	PositionElement placed;
	context->Compose(placed, at);
	const bool pushed = context->PushPosition(placed);
	overlays_.back()->Draw();
	if (pushed)
		context->PopPosition();
}

} // namespace tarsk
