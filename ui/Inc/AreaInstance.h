#pragma once
// Instances that show a linked area definition: the plain area instance, the
// one with a clock of its own, and the button family built on it.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"

#include <string>
#include <utility>
#include <vector>

namespace tarsk {

class Material;

class AreaInstance : public Instance {
public:
	TARSK_POOLED(AreaInstance)
	AreaInstance();

	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 0; }
	// The linked area's children, moved by this instance's position; unchanged without an area.
	void GetBounds(Rect& out) override;
	void SetPlaying(bool playing) override;
	void Tick(uint32_t time, uint32_t step) override;
	void SetTime(uint32_t time) override;

	AreaLink& GetAreaLink() { return link_; }
	Area* GetArea() const { return link_.GetArea(); }

	std::u16string label;
	Material* material = nullptr;

	// Setting one that exists replaces it. A child named by its name has that name's id.
	void SetTextOverride(uint32_t elementId, std::u16string text);
	void SetTextOverride(const char* elementName, std::u16string text);
	void SetMaterialOverride(uint32_t elementId, Material* material);
	void SetMaterialOverride(const char* elementName, Material* material);
	const std::u16string* GetTextOverride(uint32_t elementId) const;
	const std::u16string* GetTextOverride(const char* elementName) const;
	Material* GetMaterialOverride(uint32_t elementId) const;
	Material* GetMaterialOverride(const char* elementName) const;
	std::u16string GetLabel() const { return label; }

	PositionElement ownKeyState;

private:
	template <typename Each> void ForEachChildWithOverrides(Each each);
	AreaLink link_;
	std::vector<std::pair<uint32_t, std::u16string>> textOverrides_;
	std::vector<std::pair<uint32_t, Material*>> materialOverrides_;
};

// Keeps a clock of its own, so several instances of one definition can each
// be at their own frame.
class AutonomousAreaInstance : public AreaInstance {
public:
	TARSK_POOLED(AutonomousAreaInstance)
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 1; }
	void GetBounds(Rect& out) override;
	void SetPlaying(bool) override {}
	void Tick(uint32_t time, uint32_t step) override;

	uint32_t ownTime = 0;
	uint8_t ownPlaying = 1;
};

// Shows its element's visual state by moving the linked button definition to
// the state's frame, and turns keys and clicks into focus moves, Activate and Escape.
class ButtonInstance : public AutonomousAreaInstance {
public:
	TARSK_POOLED(ButtonInstance)
	void Accept(Visitor& visitor) override;
	int GetType() const override { return 2; }
	void SetTime(uint32_t) override {}
	bool KeyDown(InteractiveElement* element, const KeyEvent& event) override;
	bool KeyUp(InteractiveElement* element, const KeyEvent& event) override;
	bool MouseDown(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseUp(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseDblClick(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseEnter(InteractiveElement* element) override;
	bool MouseLeave(InteractiveElement* element) override;
	void StateChanged(InteractiveElement* element) override;

	uint8_t inputEnabled = 1;
	uint8_t hoverWhileFocused = 0;
	uint8_t activateOnDoubleClick = 0;
};

class CheckBoxInstance : public ButtonInstance {
public:
	TARSK_POOLED(CheckBoxInstance)
	void Accept(Visitor& visitor) override;
	int GetType() const override { return 3; }
};

class RadioButtonInstance : public CheckBoxInstance {
public:
	TARSK_POOLED(RadioButtonInstance)
	void Accept(Visitor& visitor) override;
	int GetType() const override { return 4; }
};

// Host key codes the buttons answer.
namespace keys {
// A key event of code 0 carries a typed character.
constexpr uint32_t Character = 0, Backspace = 8, End = 35, Home = 36, Delete = 46;
constexpr uint32_t Tab = 9, Enter = 13, Escape = 27, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr uint32_t PadAccept = 197, PadBack = 198, PadCancel = 202, PadUp = 236, PadDown = 237;
// A released Enter or pad accept activates the element, a released Escape,
// pad back or pad cancel escapes it; false for any other key.
bool ActivateOrEscape(InteractiveElement& element, uint32_t keyCode);
} // namespace keys

} // namespace tarsk
