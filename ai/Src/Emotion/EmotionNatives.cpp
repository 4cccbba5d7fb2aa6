// The emotion object's script natives, reached by index only. Script sets an
// emotion without a name; the rest are the object's own operations.
#include "ai/Emotion/Emotion.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// Falls back to the frame's object when no Self is given. A null result makes the natives
	// below do nothing or answer with their default.
	UEEmotion* EmotionOf(UObject* Self, FScriptFrame& Stack) { return Cast<UEEmotion>(Self ? Self : Stack.Object); }
}

static void intUEEmotionexecSetEmotion(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are read in the order script passes them, and before the object is checked, so
	// the frame ends up past the call either way. Left out, they mean full intensity, half a
	// second of delay and of blend, and two seconds of duration.
	P_GET(BYTE, Id)
	P_GET_OPT(BYTE, Intensity, 255)
	P_GET_OPT(FLOAT, Delay, 0.5f)
	P_GET_OPT(FLOAT, BlendTime, 0.5f)
	P_GET_OPT(FLOAT, Duration, 2.f)
	P_GET_OPT(UBOOL, bNewPick, 0)
	P_FINISH
	if (UEEmotion* E = EmotionOf(Self, Stack)) E->SetEmotion(Id, Intensity, Delay, BlendTime, Duration, bNewPick, NAME_None);
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecSetEmotion, 1197)

static void intUEEmotionexecResetSettings(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Even a call without parameters has its end consumed before anything else.
	P_FINISH
	if (UEEmotion* E = EmotionOf(Self, Stack)) E->ResetSettings();
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecResetSettings, 1198)

static void intUEEmotionexecRemoveEmotion(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Id)
	P_FINISH
	UEEmotion* E = EmotionOf(Self, Stack);
	// RemoveSlot takes a slot, not an emotion, so the id is looked up first; an inactive emotion
	// is left alone. The 1 clears its settings too.
	const INT Slot = E ? E->FindSlot(Id) : INDEX_NONE;
	if (Slot != INDEX_NONE) E->RemoveSlot(Slot, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecRemoveEmotion, 1230)

static void intUEEmotionexecIsEmotionActive(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(BYTE, Id)
	P_FINISH
	const UEEmotion* E = EmotionOf(Self, Stack);
	// An emotion still waiting out its delay already counts as active.
	P_RESULT(UBOOL, E ? E->IsActive(Id) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecIsEmotionActive, 1235)

static void intUEEmotionexecGetEmotionTimeLeft(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(BYTE, Id)
	P_FINISH
	const UEEmotion* E = EmotionOf(Self, Stack);
	P_RESULT(FLOAT, E ? E->GetTimeLeft(Id) : -1.f)
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecGetEmotionTimeLeft, 1237)

static void intUEEmotionexecNewEmotionAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Id)
	P_FINISH
	UEEmotion* E = EmotionOf(Self, Stack);
	const INT Slot = E ? E->FindSlot(Id) : INDEX_NONE;
	// Changes the animation alone: the clock and settings stay, unlike SetEmotion with bNewPick.
	// The pick may land on the same animation again.
	if (Slot != INDEX_NONE) E->SlotAnim(Slot) = static_cast<BYTE>(E->PickAnim(Id));
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecNewEmotionAnim, 1238)

static void intUEEmotionexecClearEmotions(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Unlike native 1198, which leaves the slots in place, this also drops slots and queue and
	// stops the pawn's emotion animations.
	P_FINISH
	if (UEEmotion* E = EmotionOf(Self, Stack)) E->ClearAll();
}
IMPLEMENT_NATIVE_FUNCTION(intUEEmotionexecClearEmotions, 1239)
