/*
 * Passes a generator's power state on to the lights in its Lights array. PostBeginPlay makes the
 * generator their owner and marks itself as a power feeder; the script native then reaches
 * SetPower, which switches each light.
 */
#include "gameplay/Objects/Generator.h"

#include "../GameplayNatives.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEGenerator)

namespace
{
	const UBOOL GGeneratorInstalled = appInstallStaticClassAccessor(TEXT("AEGenerator"), &AEGenerator::StaticClass);
}

void AEGenerator::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Lights"), CPP_PROPERTY_OFFSET(Lights), NMK_ObjectArray, 1, AEGameplayObjectLight::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGenerator::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	for (INT i = 0; i < Lights.Num(); ++i)
		if (AEGameplayObjectLight* L = Lights(i)) L->SetOwner(this);
	ActorFlags4 |= GAF4_PowerFeeder;
}

void AEGenerator::SetPower(UBOOL bPowered)
{
	for (INT i = 0; i < Lights.Num(); ++i)
		if (AEGameplayObjectLight* L = Lights(i)) L->SetPowered(bPowered);
}

// Out is replaced, not extended. Unlike the loops above, this one keeps null slots, so indices
// match Lights and callers must expect null entries.
void AEGenerator::GetControlledActors(TArray<AActor*>& Out) const
{
	Out.Empty();
	for (INT i = 0; i < Lights.Num(); ++i) Out.AddItem(Lights(i));
}

static void intAEGeneratorexecSetPower(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bPowered)
	P_FINISH
	if (AEGenerator* G = GameplayNativeSelf<AEGenerator>(Self, Stack)) G->SetPower(bPowered);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGeneratorexecSetPower, 1950)
