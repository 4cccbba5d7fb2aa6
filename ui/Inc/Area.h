#pragma once
// Area definitions: a clock, a frame length and the elements on the timeline.
// A definition is itself the run-time object.
#include "ui/ElementPool.h"
#include "ui/Geometry.h"
#include "ui/Memory.h"

#include <cstdint>
#include <vector>

namespace tarsk {

class DrawHook;
class Element;
class EventHandler;
class Visitor;

class Area {
public:
	TARSK_POOLED(Area)
	enum : uint8_t { FlagPlaying = 1, FlagVisible = 2 };

	Area() = default;
	virtual ~Area();
	Area(const Area&) = delete;
	Area& operator=(const Area&) = delete;

	virtual void Accept(Visitor& visitor);
	virtual void Tick(uint32_t step);
	virtual void Draw();
	virtual int GetKind() const;

	uint32_t nameId = 0;

	uint32_t GetTime() const { return time_; }
	int32_t GetMsPerFrame() const { return msPerFrame_; }
	void SetMsPerFrame(int32_t ms) { msPerFrame_ = ms; }
	// 1000 / rate with integer division; a rate below 1 is refused.
	bool SetFrameRate(int32_t rate);
	bool IsPlaying() const { return (flags_ & FlagPlaying) != 0; }
	bool IsVisible() const { return (flags_ & FlagVisible) != 0; }

	void SetVisible(bool visible, bool recursive);
	void SetPlaying(bool playing);
	void SetTime(uint32_t ms, bool runActions);

	const std::vector<Element*>& GetChildren() const { return children_; }
	// Takes ownership.
	void AddChild(Element* element);
	void ReserveChildren(int count);
	Element* FindChildById(uint32_t id) const;
	// Spans the origin and every child's bounds.
	Rect GetBounds() const;

	void ResolveNeighbours();
	void ResolveSliderLinks();

	// Each interactive child takes a reference; the caller's is released.
	void AddEventHandlerToInteractiveChildren(EventHandler* handler);
	void RemoveEventHandlersFromInteractiveChildren();
	void AddDrawHookToChildren(DrawHook* hook);
	void ClearDrawHooksOfChildren();

protected:
	void DrawChildren();

private:
	std::vector<Element*> children_;
	uint32_t time_ = 0;
	int32_t msPerFrame_ = 100;
	uint8_t flags_ = FlagPlaying | FlagVisible;
};

// An area whose states each start at a frame of its own.
class ButtonArea : public Area {
public:
	TARSK_POOLED(ButtonArea)
	ButtonArea();
	void Accept(Visitor& visitor) override;
	int GetKind() const override;

	// Moves the clock to the state's start frame; a state without a start frame is refused.
	bool GotoStateFrame(int state, bool runActions, bool startPlaying);
	std::vector<int32_t> stateFrames;
};

class CheckBoxArea : public ButtonArea {
public:
	TARSK_POOLED(CheckBoxArea)
	CheckBoxArea();
	void Accept(Visitor& visitor) override;
	int GetKind() const override;
};

// A pointer cursor; it draws offset so that its hot spot lies at the pointer.
class CursorArea : public Area {
public:
	TARSK_POOLED(CursorArea)
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetKind() const override;

	// Stores the negated values.
	void SetHotSpot(int16_t x, int16_t y);
	int16_t offsetX = 0;
	int16_t offsetY = 0;
};

} // namespace tarsk
