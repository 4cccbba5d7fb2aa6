// A civilian whose view or way is shut by electro-chromatic glass turned
// opaque asks which pane is in the way, and whether walking to the pane's
// switch clears it sooner than going to the pane.
#include "patterns/Civilian/BaseCivilian.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr INT GlassTraceType = 2;
	constexpr FLOAT GlassTraceHalfSize = 5.f;

	// The glass is known by its object name and its state alone: its class
	// belongs to the gameplay objects, which sit above the patterns.
	UBOOL IsOpaqueGlass(const AActor* A)
	{
		static const FName Opaque(TEXT("s_Opaque"));
		return A && appStrstr(A->GetName(), TEXT("ElectroChromaticGlass")) && A->IsInState(Opaque);
	}

	// The switch a pane is driven by, read from the pane's own reflected reference.
	AActor* SwitchOf(AActor* Glass)
	{
		static const FName SwitchField(TEXT("ChromaTrigger"));
		if (!Glass) return nullptr;
		for (TFieldIterator<UObjectProperty> It(Glass->GetClass()); It; ++It)
			if (It->GetFName() == SwitchField)
				return Cast<AActor>(*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Glass) + It->Offset));
		return nullptr;
	}
}

UBOOL ABaseCivilian::FindOpaqueGlass(const FVector& P, AActor*& Glass) const
{
	APawn* Pawn = GetPawn();
	if (!Pawn) return 0;
	FVector HitLocation, HitNormal;
	const FVector Extent(GlassTraceHalfSize, GlassTraceHalfSize, GlassTraceHalfSize);
	AActor* Hit = Pawn->Trace(HitLocation, HitNormal, P, ViewPointOf(Pawn), Extent, nullptr, GlassTraceType, 0);
	if (!IsOpaqueGlass(Hit)) return 0;
	Glass = Hit;
	return 1;
}

UBOOL ABaseCivilian::PreferGlassSwitch(AActor* Glass) const
{
	static const FName SwitchedOn(TEXT("s_On"));
	const APawn* Pawn = GetPawn();
	const AActor* Switch = SwitchOf(Glass);
	if (!Pawn || !Switch) return 0;
	const FLOAT ToGlass = (Glass->Location - Pawn->Location).Size();
	const FLOAT ToSwitch = (Switch->Location - Pawn->Location).Size();
	if (ToGlass == 0.f) return 1;
	if (ToSwitch == 0.f || Switch->IsInState(SwitchedOn)) return 0;
	return ToSwitch < ToGlass;
}

UBOOL ABaseCivilian::FindBlockingGlass(const FVector& P, AActor*& Found) const
{
	AActor* Glass = nullptr;
	if (!FindOpaqueGlass(P, Glass)) return 0;
	Found = PreferGlassSwitch(Glass) ? SwitchOf(Glass) : Glass;
	return 1;
}

static void intABaseCivilianexecFindBlockingGlass(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_GET_REF(AActor*, Glass)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindBlockingGlass(Target, Glass) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindBlockingGlass, 2325)
