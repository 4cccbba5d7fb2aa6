#pragma once
// The slider instance as the model holds it: its links and the values
// packages set (the edit box and the list have files of their own).
#include "ui/AreaLink.h"
#include "ui/EditBoxInstance.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"
#include "ui/ListInstance.h"

#include <vector>

namespace tarsk {

class SliderInstance : public Instance {
public:
	TARSK_POOLED(SliderInstance)
	SliderInstance() : Instance(&ownKeyState) {}
	// Its clients forget it.
	~SliderInstance() override;
	void Accept(Visitor& visitor) override;
	void Draw() override {}
	int GetType() const override { return 12; }

	// Moves to value within the range; every client follows when it changed.
	void SetIntValue(int value);
	int GetIntValue() const { return static_cast<int>(value_); }
	// The value is kept within the new range.
	void SetRange(float minimum, float maximum);
	float GetMinimum() const { return minimum_; }
	float GetMaximum() const { return maximum_; }
	// One step toward the range's start in ascending order, toward its end in
	// descending order; StepDown goes the other way.
	void StepUp();
	void StepDown();
	// Appended once; the client must leave before it is destroyed.
	void AddClient(SliderClient* client);
	void RemoveClient(SliderClient* client);

	PositionElement ownKeyState;
	AreaLink headerLink;
	AreaLink footerLink;
	AreaLink knobLink;
	AreaLink trackLink;
	int32_t orientation = 0;
	int32_t order = 0;

private:
	void MoveTo(float value);

	float value_ = 0.0f;
	float minimum_ = 0.0f;
	float maximum_ = 0.0f;
	std::vector<SliderClient*> clients_;
};

} // namespace tarsk
