#pragma once
// One key of an element's timeline: a key state at a frame index, the easing
// into it, and the actions run when it is reached.
#include "ui/Action.h"
#include "ui/ElementPool.h"
#include "ui/KeyStates.h"

#include <cstdint>

namespace tarsk {

class Visitor;

class KeyFrame {
public:
	TARSK_POOLED(KeyFrame)
	// Takes ownership of the key state.
	explicit KeyFrame(ColourElement* keyState = nullptr) : keyState_(keyState) {}
	virtual ~KeyFrame();
	KeyFrame(const KeyFrame&) = delete;
	KeyFrame& operator=(const KeyFrame&) = delete;

	virtual void Accept(Visitor& visitor);

	ColourElement* GetKeyState() const { return keyState_; }
	void SetKeyState(ColourElement* keyState);

	// A signed 12-bit number: only the low 12 bits of what is set are kept.
	int GetFrameIndex() const;
	void SetFrameIndex(int32_t index);
	// The low 4 bits of what is set are kept.
	int GetInterpolation() const { return static_cast<int>((bits_ >> 12) & 0xFu); }
	void SetInterpolation(int32_t interpolation);
	uint32_t GetBits() const { return bits_; }
	// The stored word as a reader found it: the bits above 15 are kept as they are.
	void SetBits(uint32_t bits) { bits_ = bits; }

	// The key's start on a timeline, as an unsigned time (a negative index lies near the top).
	uint32_t StartTime(int32_t msPerFrame) const;

	void ReserveActions(int count);
	void AddAction(Action* action);
	bool RemoveAction(Action* action);
	const ActionList* GetActions() const { return actions_; }
	void ExecuteActions() const;

private:
	ColourElement* keyState_;
	ActionList* actions_ = nullptr;
	uint32_t bits_ = 0;
};

} // namespace tarsk
