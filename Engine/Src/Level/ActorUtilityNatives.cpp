// The actor's small script natives that are neither movement, animation nor
// sound: colour arithmetic, errors, rotator interpolation, small math and the
// hooks game classes fill in.
#include "ActorMeshAccess.h"
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/LodMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"

#include "core/Base/SafeArith.h"
#include "core/Math/Color.h"
#include "core/Math/Geometry.h"
#include "core/Math/MathFunctions.h"

namespace
{
	// Script colours wrap: a channel times a float keeps the low 8 bits of the
	// truncated product (200 x 2.0 gives 144), taken through a saturated
	// 64-bit value so that no product is out of range for the conversion.
	BYTE ScaledChannel(BYTE Channel, FLOAT F)
	{
		// The product is rounded to FLOAT before it is widened. Negative factors wrap as well: 10
		// x -1.0 gives -10, whose low 8 bits are 246.
		return static_cast<BYTE>(appTruncToInt64(static_cast<DOUBLE>(static_cast<FLOAT>(Channel) * F)) & 0xFF);
	}

	// Starting from a copy carries the alpha over unscaled.
	FColor ScaledColor(const FColor& C, FLOAT F)
	{
		FColor Out = C;
		Out.B = ScaledChannel(C.B, F);
		Out.G = ScaledChannel(C.G, F);
		Out.R = ScaledChannel(C.R, F);
		return Out;
	}

	// The first three bytes are the channels, the fourth the alpha, which
	// the first operand keeps.
	template <class FOp> FColor ChannelWise(const FColor& A, const FColor& B, FOp Op)
	{
		FColor Out = A;
		// The operations work in DWORD and the cast keeps the low 8 bits, so channels wrap instead
		// of clamping: 200 + 100 is 300 and stores 44, and 10 - 20 stores 246.
		Out.B = static_cast<BYTE>(Op(A.B, B.B));
		Out.G = static_cast<BYTE>(Op(A.G, B.G));
		Out.R = static_cast<BYTE>(Op(A.R, B.R));
		return Out;
	}

	// The work is done on unsigned values, so the subtraction wraps instead of overflowing a
	// signed INT. Operations 2 and 4 are the same OR, and an unknown operation returns A and
	// ignores B.
	INT ScriptBitOperation(INT A, INT B, INT Op)
	{
		const DWORD UA = static_cast<DWORD>(A), UB = static_cast<DWORD>(B);
		switch (Op)
		{
		case 1: return static_cast<INT>(UA ^ UB);
		case 2:
		case 4: return static_cast<INT>(UA | UB);
		case 3: return static_cast<INT>(UA & UB);
		// A subtraction, not a bit clear, and only when the two share a bit.
		case 5: return (UA & UB) ? static_cast<INT>(UA - UB) : A;
		default: return A;
		}
	}
}

// The tint goes into the material objects and not into the actor, so other actors drawn with the
// same material object share it. A draw type other than static mesh or mesh, or a missing mesh or
// instance, changes nothing.
void AActor::SetRenderTint(BYTE A, BYTE B, BYTE C, BYTE D)
{
	// The bytes are stored in reverse of the argument order: SetRenderTint(1, 2, 3, 4) writes 4,
	// 3, 2, 1.
	const BYTE Bytes[4] = {D, C, B, A};
	auto Tint = [&](UMaterial* Material) {
		// An empty slot, or a material that answers null for its tint, is passed over.
		if (BYTE* Colour = Material ? Material->GetRenderTint() : nullptr)
			for (INT i = 0; i < 4; ++i) Colour[i] = Bytes[i];
	};
	if (DrawType == ACTOR_DrawTypeStaticMesh && StaticMesh)
	{
		// These are the static mesh's own slots; skins of the actor are not consulted here, unlike
		// in the branch below.
		for (INT i = 0; i < StaticMesh->Materials.Num(); ++i) Tint(StaticMesh->Materials(i).Material);
	}
	else if (DrawType == ACTOR_DrawTypeMesh && MeshInstance)
	{
		// The instance answers each slot of the mesh, with the actor's own skins first.
		ULodMesh* Lod = Cast<ULodMesh>(Mesh);
		// A mesh that is not a ULodMesh counts as having no slots, so nothing is tinted.
		const INT Slots = Lod ? Lod->Materials.Num() : 0;
		for (INT i = 0; i < Slots; ++i) Tint(MeshInstance->GetMaterial(i, this));
	}
}

static void intAActorexecMultiply_ColorFloat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Parameters come in the order the operands are written, so colour times float and float times
	// colour need a native each. Both end in ScaledColor and give the same result.
	P_GET(FColor, C)
	P_GET(FLOAT, F)
	P_FINISH
	P_RESULT(FColor, ScaledColor(C, F))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMultiply_ColorFloat, 552)

static void intAActorexecMultiply_FloatColor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The float is read first here; reading the colour first would take the wrong operand off the
	// script's stack.
	P_GET(FLOAT, F)
	P_GET(FColor, C)
	P_FINISH
	P_RESULT(FColor, ScaledColor(C, F))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMultiply_FloatColor, 550)

static void intAActorexecAdd_ColorColor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The result keeps A's alpha, so swapping the operands can change the alpha though the
	// channels stay the same.
	P_GET(FColor, A)
	P_GET(FColor, B)
	P_FINISH
	P_RESULT(FColor, ChannelWise(A, B, [](BYTE X, BYTE Y) { return static_cast<DWORD>(X) + Y; }))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAdd_ColorColor, 551)

static void intAActorexecSubtract_ColorColor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// B is taken from A, and a channel that would go below zero wraps round to the top of the byte
	// range.
	P_GET(FColor, A)
	P_GET(FColor, B)
	P_FINISH
	P_RESULT(FColor, ChannelWise(A, B, [](BYTE X, BYTE Y) { return static_cast<DWORD>(X) - Y; }))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSubtract_ColorColor, 549)

// Script that reports an error gives up on the actor, even with nothing to say.
static void intAActorexecError(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, S)
	P_FINISH
	Stack.Log(*S);
	// Destroying comes last, after the text has been logged through the script's frame. An actor
	// that is in no level is only logged.
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	if (Actor && Actor->Level) Actor->Level->DestroyActor(Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecError, 233)

static void intAActorexecScreenLog(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(FString, S)
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecScreenLog, 1180)

static void intAActorexecInterpolateRotatorValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Works on a single rotator component with a limit on the step, while InterpolateRotator below
	// takes whole rotators and an alpha.
	P_GET(FLOAT, MaxStep)
	P_GET(INT, Current)
	P_GET(INT, Desired)
	P_FINISH
	P_RESULT(INT, appTurnToward(MaxStep, Current, Desired))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecInterpolateRotatorValue, 1501)

static void intAActorexecInterpolateRotator(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The helper receives B before A, the reverse of the script's order. Putting the call in
	// script order would swap the ends that Alpha runs between.
	P_GET(FLOAT, Alpha)
	P_GET(FRotator, A)
	P_GET(FRotator, B)
	P_FINISH
	P_RESULT(FRotator, appSlerpRotator(Alpha, B, A))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecInterpolateRotator, 1125)

static void intAActorexecDistancePointToLine(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// A and B are handed over as the two end points of a segment, not as a point and a direction.
	P_GET(FVector, Point)
	P_GET(FVector, A)
	P_GET(FVector, B)
	P_FINISH
	P_RESULT(FLOAT, appPointDistToSegment(Point, A, B))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecDistancePointToLine, 1616)

static void intAActorexecBitOperation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Op is passed on unchecked, since ScriptBitOperation answers A for a number it doesn't know.
	P_GET(INT, A)
	P_GET(INT, B)
	P_GET(INT, Op)
	P_FINISH
	P_RESULT(INT, ScriptBitOperation(A, B, Op))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecBitOperation, 2514)

static void intAActorexecSetRenderTint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// All four bytes are read before the actor is looked up, so the script's position is right
	// even when there is no actor to tint.
	P_GET(BYTE, A)
	P_GET(BYTE, B)
	P_GET(BYTE, C)
	P_GET(BYTE, D)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetRenderTint(A, B, C, D);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetRenderTint, 2120)

static void intAActorexecResetHook(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Needed even without parameters: it steps the script past the mark that ends the parameter
	// list.
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->ResetHook();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecResetHook, 1199)

static void intAActorexecApplyHitReaction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script supplies five values; the sixth argument of ApplyHitReaction is fixed at 0 for calls
	// from here.
	P_GET(BYTE, Kind)
	P_GET(INT, Type)
	P_GET(FVector, Dir)
	P_GET(FVector, Other)
	P_GET(INT, Flag)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->ApplyHitReaction(Kind, Type, Dir, Other, Flag, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecApplyHitReaction, 1190)

static void intAControllerexecControllerHook(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Value)
	P_FINISH
	AController* Controller = NativeSelf<AController>(Self, Stack);
	// A Self that gives no controller answers 0, with the value already read.
	P_RESULT(INT, Controller ? Controller->ControllerHook(Value) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecControllerHook, 1102)

FNativeSymbol GActorUtilityNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, Multiply_ColorFloat)
	ACTOR_NATIVE_SYMBOL(AActor, Multiply_FloatColor)
	ACTOR_NATIVE_SYMBOL(AActor, Add_ColorColor)
	ACTOR_NATIVE_SYMBOL(AActor, Subtract_ColorColor)
	ACTOR_NATIVE_SYMBOL(AActor, Error)
	ACTOR_NATIVE_SYMBOL(AActor, ScreenLog)
	ACTOR_NATIVE_SYMBOL(AActor, InterpolateRotatorValue)
	ACTOR_NATIVE_SYMBOL(AActor, InterpolateRotator)
	ACTOR_NATIVE_SYMBOL(AActor, DistancePointToLine)
	ACTOR_NATIVE_SYMBOL(AActor, BitOperation)
	ACTOR_NATIVE_SYMBOL(AActor, SetRenderTint)
	ACTOR_NATIVE_SYMBOL(AActor, ResetHook)
	ACTOR_NATIVE_SYMBOL(AActor, ApplyHitReaction)
	{nullptr, nullptr}};
