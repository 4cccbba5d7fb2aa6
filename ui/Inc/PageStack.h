/*
 * Keeps a list of open pages, each with a top-level mark and a priority, beside a base index and
 * one pointer position, and takes the ticks, drawing and input meant for them.
 */
#pragma once
// The open pages in drawing order: priorities keep pages above lower ones, a
// top-level page hides everything below it.
#include "ui/Geometry.h"

#include <cstdint>
#include <vector>

namespace tarsk {

class Page;

class PageStack {
public:
	struct Entry {
		Page* page = nullptr;
		uint8_t topLevel = 0;
		int8_t priority = 0;
	};

	PageStack(bool restart, bool notify) : restart_(restart), notify_(notify) {}

	bool Push(Page* page, bool topLevel, int8_t priority);
	void Pop(bool all, int8_t maxPriority);
	Page* GetPage(bool base) const;
	Page* FindPage(bool base, int8_t maxPriority) const;

	void Tick(uint32_t ms);
	void Draw();

	bool KeyDown(const KeyEvent& event);
	bool KeyUp(const KeyEvent& event);
	bool MouseDown(const PointerEvent& event);
	bool MouseUp(const PointerEvent& event);
	bool MouseDblClick(const PointerEvent& event);
	bool MouseMove(const PointerEvent& event);
	void SetPointerPosition(int16_t x, int16_t y);

	// A live reference: iterators and entry references taken from it can dangle once a page is
	// pushed or popped.
	const std::vector<Entry>& GetEntries() const { return entries_; }
	// Also 0 on a new, empty stack, so check the entries before indexing with it.
	uint32_t GetBaseIndex() const { return baseIndex_; }
	Point GetPointerPosition() const { return pointer_; }

private:
	bool SendPointerMove(Page* page);
	void RecomputeBase();

	std::vector<Entry> entries_;
	uint32_t baseIndex_ = 0;
	// Both switches have no setter; PackageManager builds its stack with both true.
	bool restart_;
	bool notify_;
	Point pointer_;
};

} // namespace tarsk
