#pragma once
// The enumerations every package form reads and writes by name.
#include <cstdint>

namespace tarsk {

enum class Enumeration : int {
	DefinitionKind = 0,
	Interpolation = 1,
	InstanceType = 2,
	TextAlignment = 3,
	Direction = 4,
	ButtonState = 5,
	CheckBoxState = 6,
	ActionType = 7,
	FontKind = 8,
	ListPlacement = 9,
	SliderOrientation = 10,
	SliderOrder = 11,
	TimeMode = 12,
	BlendMode = 13,
	TextureAddressing = 14,
	MaskMode = 15,
	TextureFormat = 16,
	EventHandlerKind = 17,
	Event = 18,
};

constexpr int kEnumerationCount = 19;

int EnumValueCount(Enumeration e);
// The name of a value; null when the value is outside the enumeration.
const char* EnumValueName(Enumeration e, int value);
// The value whose name matches without regard to (ASCII) case; -1 when none does.
int EnumValueFromName(Enumeration e, const char* name);

enum DefinitionKind : int { KindPage = 0, KindArea = 1, KindButton = 2, KindCheckBox = 3, KindCursor = 4 };

enum InstanceType : int {
	TypeAreaInstance = 0,
	TypeAutonomousArea = 1,
	TypeButton = 2,
	TypeCheckBox = 3,
	TypeRadioButton = 4,
	TypeImage = 5,
	TypeRectShape = 6,
	TypeMovie = 7,
	TypeText = 8,
	TypeEditBox = 9,
	TypeList = 10,
	TypePlaceholder = 11,
	TypeSlider = 12,
};

enum InterpolationKind : int {
	InterpNone = 0, InterpLinear = 1, InterpSquare = 2, InterpRoot = 3, InterpSin = 4, InterpCircle = 5, InterpCircleDecel = 6,
};

enum Direction : int { DirUp = 0, DirDown = 1, DirLeft = 2, DirRight = 3 };

enum VisualState : int {
	StateEnabled = 0, StatePressed = 1, StateDisabled = 2, StateSelected = 3, StateOver = 4,
	StateCheckedEnabled = 5, StateCheckedPressed = 6, StateCheckedDisabled = 7, StateCheckedSelected = 8, StateCheckedOver = 9,
};

enum ActionType : int { ActionGotoFrame = 0, ActionStop = 1, ActionContinue = 2, ActionPushPage = 3, ActionPopPage = 4 };

enum MaskMode : uint32_t { MaskNone = 0, MaskSet = 1, MaskUse = 2 };

enum EventHandlerKind : int { HandlerClientDefined = 0, HandlerAction = 1 };

enum EventId : int {
	EventSetFocus = 0, EventKillFocus, EventActivate, EventEscape, EventKeyDown, EventKeyUp,
	EventMouseDown, EventMouseUp, EventMouseDblClick, EventMouseMove, EventMouseEnter, EventMouseLeave,
};
constexpr int kEventCount = 12;

// Instance type tests; numbers outside 0..12 satisfy none.
bool IsStaticInstanceType(int type);      // 5, 6, 8, 11
bool IsDynamicInstanceType(int type);     // 0-4, 9, 10, 12
bool IsInteractiveInstanceType(int type); // 2, 3, 4, 9, 10, 12
bool IsToggleInstanceType(int type);      // 3, 4
bool IsShapeInstanceType(int type);       // 5, 6, 8

} // namespace tarsk
