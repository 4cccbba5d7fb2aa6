#include "ui/PageStack.h"

#include "ui/DrawContext.h"
#include "ui/Page.h"

namespace tarsk {

bool PageStack::SendPointerMove(Page* page)
{
	PointerEvent move;
	move.x = pointer_.x;
	move.y = pointer_.y;
	return page->MouseMove(move);
}

void PageStack::RecomputeBase()
{
	baseIndex_ = 0;
	for (std::size_t i = entries_.size(); i-- > 0;) {
		if (entries_[i].topLevel) {
			baseIndex_ = static_cast<uint32_t>(i);
			return;
		}
	}
}

bool PageStack::Push(Page* page, bool topLevel, int8_t priority)
{
	if (!page)
		return false;
	std::size_t n = entries_.size();
	while (n > 0 && entries_[n - 1].priority > priority)
		--n;
	const bool isTop = topLevel || entries_.empty();
	if (notify_) {
		for (std::size_t i = n; i-- > baseIndex_;) {
			if (isTop)
				entries_[i].page->Deactivate();
			else
				entries_[i].page->NotifyCovered(page);
		}
	}
	entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(n), Entry{page, static_cast<uint8_t>(isTop ? 1 : 0), priority});
	// The base is the topmost top-level entry; recomputing keeps that true also
	// when a page slides in below the base.
	RecomputeBase();
	if (notify_)
		page->NotifyActivated();
	if (restart_) {
		page->SetTime(0, true);
		page->SetPlaying(true);
	}
	return SendPointerMove(page);
}

void PageStack::Pop(bool all, int8_t maxPriority)
{
	bool uncovered = false;
	std::size_t j = 0;
	bool removedAny = false;
	for (;;) {
		std::size_t found = entries_.size();
		for (std::size_t i = entries_.size(); i-- > 0;) {
			if (entries_[i].priority <= maxPriority) {
				found = i;
				break;
			}
		}
		if (found == entries_.size())
			break;
		j = found;
		removedAny = true;
		const Entry removed = entries_[j];
		entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(j));
		if (notify_)
			removed.page->Deactivate();
		if (removed.topLevel) {
			uncovered = true;
			break;
		}
		if (notify_) {
			for (std::size_t i = j; i-- > 0;) {
				entries_[i].page->NotifyUncovered(removed.page);
				if (entries_[i].topLevel)
					break;
			}
		}
		if (!all)
			break;
	}
	if (!removedAny)
		return;
	RecomputeBase();
	if (uncovered) {
		for (std::size_t i = baseIndex_; i < j && i < entries_.size(); ++i) {
			if (restart_)
				entries_[i].page->SetTime(0, true);
			if (notify_)
				entries_[i].page->NotifyActivated();
		}
	}
	if (!entries_.empty())
		SendPointerMove(entries_.back().page);
}

Page* PageStack::GetPage(bool base) const
{
	if (entries_.empty())
		return nullptr;
	return base ? entries_[baseIndex_].page : entries_.back().page;
}

Page* PageStack::FindPage(bool base, int8_t maxPriority) const
{
	if (entries_.empty())
		return nullptr;
	if (base)
		return entries_[baseIndex_].page;
	for (std::size_t i = entries_.size(); i-- > 0;)
		if (entries_[i].priority <= maxPriority)
			return entries_[i].page;
	return nullptr;
}

void PageStack::Tick(uint32_t ms)
{
	// A page's tick may push or pop pages; index against the live stack.
	for (std::size_t i = baseIndex_; i < entries_.size(); ++i)
		entries_[i].page->Tick(ms);
}

void PageStack::Draw()
{
	if (DrawContext* context = GetDrawContext())
		context->ResetFrame();
	for (std::size_t i = baseIndex_; i < entries_.size(); ++i)
		entries_[i].page->Draw();
	if (!entries_.empty())
		entries_.back().page->DrawOverlays(pointer_);
}

bool PageStack::KeyDown(const KeyEvent& event) { return !entries_.empty() && entries_.back().page->KeyDown(event); }

bool PageStack::KeyUp(const KeyEvent& event) { return !entries_.empty() && entries_.back().page->KeyUp(event); }

bool PageStack::MouseDown(const PointerEvent& event)
{
	pointer_ = {event.x, event.y};
	return !entries_.empty() && entries_.back().page->MouseDown(event);
}

bool PageStack::MouseUp(const PointerEvent& event)
{
	pointer_ = {event.x, event.y};
	return !entries_.empty() && entries_.back().page->MouseUp(event);
}

bool PageStack::MouseDblClick(const PointerEvent& event)
{
	pointer_ = {event.x, event.y};
	return !entries_.empty() && entries_.back().page->MouseDblClick(event);
}

bool PageStack::MouseMove(const PointerEvent& event)
{
	pointer_ = {event.x, event.y};
	return !entries_.empty() && entries_.back().page->MouseMove(event);
}

void PageStack::SetPointerPosition(int16_t x, int16_t y)
{
	pointer_ = {x, y};
	if (!entries_.empty())
		SendPointerMove(entries_.back().page);
}

} // namespace tarsk
