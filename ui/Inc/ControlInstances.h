#pragma once
// The edit box, list and slider instances as the model holds them: their
// links and the values packages set. Their own behaviour (editing, rows,
// scrolling) is built on top of these records.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"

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

class ListInstance : public Instance, public SliderClient {
public:
	TARSK_POOLED(ListInstance)
	enum : uint8_t {
		OptWrapAround = 1, OptInputEnabled = 2, OptShowSelection = 4, OptAlwaysShowSelection = 8, OptKeepCentred = 16,
	};
	ListInstance(bool keepCentred, bool showSelection, bool alwaysShowSelection);
	void Accept(Visitor& visitor) override;
	void Draw() override {}
	int GetType() const override { return 10; }

	PositionElement ownKeyState;
	AreaLink itemLink;
	AreaLink headerLink;
	AreaLink footerLink;
	int8_t verticalSpacing = 0;
	uint8_t buttonCount = 0;
	int32_t placement = 0;
	uint8_t options = OptInputEnabled;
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
