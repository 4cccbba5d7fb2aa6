#pragma once
// The edit box and slider instances as the model holds them: their links and
// the values packages set (the list has a file of its own). Their own
// behaviour (editing, scrolling) is built on top of these records.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"
#include "ui/ListInstance.h"

namespace tarsk {

class EditBoxInstance : public Instance {
public:
	TARSK_POOLED(EditBoxInstance)
	EditBoxInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	void Draw() override {}
	int GetType() const override { return 9; }

	PositionElement ownKeyState;
	AreaLink fieldLink;
	AreaLink caretLink;
	uint16_t limit = 0;
	char16_t passwordChar = 0;
};

class SliderInstance : public Instance {
public:
	TARSK_POOLED(SliderInstance)
	SliderInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	void Draw() override {}
	int GetType() const override { return 12; }

	PositionElement ownKeyState;
	AreaLink headerLink;
	AreaLink footerLink;
	AreaLink knobLink;
	AreaLink trackLink;
};

} // namespace tarsk
