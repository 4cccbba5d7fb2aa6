#pragma once
// A value between a minimum and a maximum shown by four areas of the package:
// a header and a footer button at the two ends, a track and a knob moving
// along it. Texts and lists that scroll with it are its clients.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"

#include <vector>

namespace tarsk {

class SliderInstance : public Instance {
public:
	TARSK_POOLED(SliderInstance)
	enum Part : int { PartNone = 0, PartHeader = 1, PartFooter = 2, PartKnob = 3, PartTrack = 4 };
	enum : uint8_t { FlagFocused = 1, FlagActive = 2, FlagDragging = 4, FlagSnapping = 8, FlagRefreshEnds = 16 };

	SliderInstance() : Instance(&ownKeyState) {}
	// Its clients forget it.
	~SliderInstance() override;
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 12; }
	// The parts laid out; the smallest rectangle holding those that have an area.
	void GetBounds(Rect& out) override;
	void Tick(uint32_t time, uint32_t step) override;
	bool KeyDown(InteractiveElement* element, const KeyEvent& event) override;
	bool KeyUp(InteractiveElement* element, const KeyEvent& event) override;
	bool MouseDown(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseUp(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseMove(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseLeave(InteractiveElement* element) override;
	void StateChanged(InteractiveElement* element) override;
	// It keeps the pointer while the knob is dragged.
	bool WantsCapture() const override { return (flags_ & FlagDragging) != 0; }
	// Centred on the knob, a quarter of its height above its bottom.
	Point GetFocusPoint() override;

	// Not clamped: callers keep the value in range. The clients hear the rounded value when it changes.
	void SetValue(float value);
	void SetIntValue(int value) { SetValue(static_cast<float>(value)); }
	float GetValue() const { return value_; }
	// The value rounded half up, as the clients hear it.
	int GetIntValue() const;
	// The value is brought back within the new range; an empty range makes the slider inactive.
	void SetRange(int32_t minimum, int32_t maximum);
	int32_t GetMinimum() const { return minimum_; }
	int32_t GetMaximum() const { return maximum_; }
	bool CanIncrease() const;
	bool CanDecrease() const;
	void Increment();
	void Decrement();
	// One step toward the range's start in ascending order, toward its end in
	// descending order, within the range; StepDown goes the other way.
	void StepUp();
	void StepDown();
	// The value under a point of the track.
	void SetFromPoint(Point p);
	Part HitTest(Point p) const;
	void SetPressedPart(int part);
	void SetHoveredPart(int part);
	int GetPressedPart() const { return pressedPart_; }
	int GetHoveredPart() const { return hoveredPart_; }
	void Layout();
	const Rect& GetPartRect(Part part) const { return parts_[Index(part)].rect; }
	uint32_t GetPartTime(Part part) const { return parts_[Index(part)].time; }

	bool IsActive() const { return (flags_ & FlagActive) != 0; }
	bool IsSnapping() const { return (flags_ & FlagSnapping) != 0; }
	void SetSnapping(bool snapping);
	// The header is the increasing end of a vertical ascending or a horizontal descending slider.
	bool IsReversed() const { return (orientation == 1) == (order == 0); }

	// Appended once; the client must leave before it is destroyed.
	void AddClient(SliderClient* client);
	void RemoveClient(SliderClient* client);

	PositionElement ownKeyState;
	AreaLink headerLink;
	AreaLink footerLink;
	AreaLink knobLink;
	AreaLink trackLink;
	// Pixels kept free at both ends of the track.
	int32_t margin = 0;
	// 0 horizontal, 1 vertical.
	int32_t orientation = 0;
	// 0 ascending, 1 descending.
	int32_t order = 0;

private:
	struct PartRecord {
		uint32_t time = 0;
		uint8_t playing = 1;
		Rect rect;
	};
	static int Index(int part) { return part >= PartHeader && part <= PartTrack ? part - 1 : 0; }
	static AreaLink SliderInstance::*LinkOf(int part);
	AreaLink& Link(int part) { return this->*LinkOf(part); }
	const AreaLink& Link(int part) const { return this->*LinkOf(part); }
	void RefreshPart(int part);
	int StateOf(int part) const;
	int IncreasingEnd() const { return IsReversed() ? PartHeader : PartFooter; }
	int DecreasingEnd() const { return IsReversed() ? PartFooter : PartHeader; }
	// Whether the end's direction can still move the value.
	bool EndCanMove(int part) const;
	int64_t KnobOffset(int64_t travel) const;
	void SetFlag(uint8_t flag, bool on) { flags_ = static_cast<uint8_t>(on ? (flags_ | flag) : (flags_ & ~flag)); }

	PartRecord parts_[4];
	std::vector<SliderClient*> clients_;
	int32_t minimum_ = 0;
	int32_t maximum_ = 10;
	float value_ = 0.0f;
	int pressedPart_ = PartNone;
	int hoveredPart_ = PartNone;
	uint8_t flags_ = FlagActive | FlagRefreshEnds;
};

} // namespace tarsk
