/*
 * Holds a rope's settings and creates the UERope that keeps its points and mesh. The rope is built
 * once, when play begins or when points first arrive, with the segment count of that moment. World
 * positions enter through SetRopePoints, are stored in the actor's space and leave through
 * GetWorldRopePoint. A change of NumSegments after building does not resize the rope, so the
 * methods here check or limit their counts.
 */
#include "engine/Level/RopeActor.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/RopePrimitive.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AERopeActor)

namespace
{
	const UBOOL GAERopeActorInstalled = appInstallStaticClassAccessor(TEXT("AERopeActor"), &AERopeActor::StaticClass);
	// GetRopePoints returns a reference, so the empty answer needs an array that outlives the
	// call.
	const TArray<FVector> GNoRopePoints;
	constexpr FLOAT CollapsedSpread = 2.f;
}

void AERopeActor::StaticConstructor()
{
	// Registered last field first: they are stored in field order.
	UClass* Class = GetClass();
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("NumSegments"), CPP_PROPERTY_OFFSET(NumSegments), TEXT("Rope"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureLengthV"), CPP_PROPERTY_OFFSET(TextureLengthV), TEXT("Rope"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureScaleU"), CPP_PROPERTY_OFFSET(TextureScaleU), TEXT("Rope"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("Radius"), CPP_PROPERTY_OFFSET(Radius), TEXT("Rope"), CPF_Edit);
	// Registered with no flags, so it is not marked for editing as the four settings are.
	appRegisterNativeProperty<UObjectProperty>(Class, TEXT("Rope"), CPP_PROPERTY_OFFSET(Rope), TEXT("Rope"), 0)->ObjectClass = UERope::StaticClass();
}

// Returns the existing rope unchanged. A segment count out of range gives null and stores nothing,
// so a later call can still succeed.
UERope* AERopeActor::BuildRope()
{
	if (Rope) return Rope;
	if (NumSegments < 1 || NumSegments > MAX_ROPE_SEGMENTS) return nullptr;
	// The level becomes the rope's outer object, or the actor's own outer when it has no level.
	UObject* Outer = Level ? static_cast<UObject*>(Level) : GetOuter();
	Rope = ::ConstructObject<UERope>(UERope::StaticClass(), Outer);
	if (Rope) Rope->InitSegments(NumSegments);
	return Rope;
}

void AERopeActor::BeginPlayHook()
{
	Super::BeginPlayHook();
	BuildRope();
}

UPrimitive* AERopeActor::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	// Until the rope is built, the level's default primitive stands in, or null without level
	// services.
	if (Rope) return Rope;
	return Level && Level->Services ? Level->Services->GetDefaultPrimitive() : nullptr;
}

// Takes one point more than there are segments: 8 segments need exactly 9 points. The result is 0
// if the points were not taken.
UBOOL AERopeActor::SetRopePoints(const FVector* WorldPoints, INT Count)
{
	if (!WorldPoints || NumSegments < 1 || NumSegments > MAX_ROPE_SEGMENTS || Count != NumSegments + 1) return 0;
	UERope* R = BuildRope();
	// A rope built with another count keeps its points: the hand-over names points it does not hold.
	if (!R || R->NumPoints != NumSegments || R->Points.Num() != Count) return 0;
	R->SetPoints(this, WorldPoints);
	return 1;
}

const TArray<FVector>& AERopeActor::GetRopePoints() const
{
	return Rope ? Rope->Points : GNoRopePoints;
}

// Out is left untouched when the index is out of range.
UBOOL AERopeActor::GetWorldRopePoint(INT Index, FVector& Out) const
{
	const TArray<FVector>& Points = GetRopePoints();
	if (Index < 0 || Index >= Points.Num()) return 0;
	Out = LocalToWorld(Points(Index));
	return 1;
}

// Compares neighbouring points only, not the rope's whole span: ten segments of 1.5 units in a
// line still count as collapsed. A rope with points but no segment to test counts as collapsed
// too, one without points does not.
UBOOL AERopeActor::IsRopeCollapsed() const
{
	if (!Rope || Rope->Points.Num() == 0) return 0;
	// The smaller of the two counts: the actor's may have changed since its rope was built.
	const INT Segments = std::min({NumSegments, Rope->NumPoints, Rope->Points.Num() - 1});
	for (INT i = 0; i < Segments; ++i)
	{
		const FVector D = Rope->Points(i + 1) - Rope->Points(i);
		// Written as a negated test, so a coordinate that is not a number counts as not collapsed.
		if (!(std::fabs(D.X) < CollapsedSpread && std::fabs(D.Y) < CollapsedSpread && std::fabs(D.Z) < CollapsedSpread)) return 0;
	}
	return 1;
}

static void intAERopeActorexecIsRopeCollapsed(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The script's parameter list must be finished before the result is written. An object that is
	// not a rope actor gets 0.
	P_FINISH
	const AERopeActor* Rope = Self && Self->IsA(AERopeActor::StaticClass()) ? static_cast<const AERopeActor*>(Self) : nullptr;
	P_RESULT(UBOOL, Rope ? Rope->IsRopeCollapsed() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAERopeActorexecIsRopeCollapsed, 2903)
