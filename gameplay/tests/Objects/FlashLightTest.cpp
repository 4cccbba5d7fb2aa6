// The carried torch: the light it brings, its switch (also through the
// character holding it), and how far its beam and light reach for an
// obstacle ahead or when it is put down.
#include "GameplayTestSupport.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Light.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/ParticleEmitter.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Objects/FlashLight.h"

using gameplaytest::GameplayRoomTest;

namespace
{
	// A torch placed in the room, begun as play begins it.
	AEFlashLight* Begun(AActor* Placed)
	{
		AEFlashLight* F = static_cast<AEFlashLight*>(Placed);
		F->PostBeginPlay();
		return F;
	}

	// A beam of Count sub-emitters, every one lit.
	AEmitter* Beam(AEFlashLight* F, INT Count)
	{
		AEmitter* E = ::ConstructObject<AEmitter>(AEmitter::StaticClass(), GTransientPackage);
		for (INT i = 0; i < Count; ++i) E->Emitters.AddItem(::ConstructObject<UParticleEmitter>(UParticleEmitter::StaticClass(), GTransientPackage));
		F->BeamEmitter = E;
		return E;
	}

	INT LitSegments(AEmitter* E)
	{
		INT Lit = 0;
		for (INT i = 0; i < E->Emitters.Num(); ++i)
			if (!(E->Emitters(i)->EmitterFlags & EMITTER_Disabled)) ++Lit;
		return Lit;
	}
}

TEST_F(GameplayRoomTest, ATorchBringsItsOwnLightAndSwitchesIt)
{
	AEFlashLight* F = Begun(Place(AEFlashLight::StaticClass(), FVector(0, 0, 40)));
	ASSERT_NE(F->FlashLight, nullptr);
	EXPECT_EQ(F->FlashLight->Base, F) << "the light goes where the torch goes";
	EXPECT_EQ(F->FlashLight->LightKind, 3);
	EXPECT_FLOAT_EQ(F->FlashLight->LightRadius, 500.f);
	EXPECT_TRUE(F->IsLightOn());
	EXPECT_FALSE(F->IsDeviceSwitchedOff());

	AEmitter* E = Beam(F, AEFlashLight::BeamSegments);
	F->SetLightOn(0);
	EXPECT_FALSE(F->IsLightOn());
	EXPECT_TRUE(F->IsDeviceSwitchedOff()) << "the NPC's hand reads a dark torch this way";
	EXPECT_EQ(LitSegments(E), 0) << "a dark torch throws no beam";

	// The character holding it switches it through its own switch.
	AEPawn* Holder = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(200, 0, 40)));
	Holder->FlashLight = F;
	Holder->SwitchFlashLight(1);
	EXPECT_TRUE(F->IsLightOn());
	Holder->SwitchFlashLight(0);
	EXPECT_FALSE(F->IsLightOn());
	Holder->FlashLight = nullptr;

	// Gone, it takes its light with it.
	ALight* Light = F->FlashLight;
	Level->DestroyActor(F);
	EXPECT_TRUE(Light->IsPendingDestroy());
}

TEST_F(GameplayRoomTest, TheBeamAndTheLightReachTheFirstObstacle)
{
	AEFlashLight* F = Begun(Place(AEFlashLight::StaticClass(), FVector(0, 0, 40)));
	ASSERT_NE(F->FlashLight, nullptr);
	AEmitter* E = Beam(F, AEFlashLight::BeamSegments);
	struct FCase
	{
		const char* What;
		UBOOL bHit;
		FLOAT Time;
		INT Lit;
		FLOAT Radius;
	};
	const FCase Cases[] = {
		{"at the lens the first segment stays lit", 1, 0.f, 1, 100.f},
		{"a fifth of the way", 1, 0.2f, 6, 200.f},
		{"half way", 1, 0.5f, 14, 350.f},
		{"at the beam's end", 1, 1.f, 16, 600.f},
		{"nothing ahead: every segment, the last radius kept", 0, 0.f, 16, 600.f},
		{"a time out of range is held to the beam", 1, -3.f, 1, 100.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		F->ReachObstacle(C.bHit, C.Time);
		EXPECT_EQ(LitSegments(E), C.Lit);
		EXPECT_FLOAT_EQ(F->FlashLight->LightRadius, C.Radius);
	}
	// A beam class with fewer parts than the beam's segments lights what it has.
	AEmitter* Short = Beam(F, 3);
	F->ReachObstacle(1, 0.5f);
	EXPECT_EQ(LitSegments(Short), 3);
}

TEST_F(GameplayRoomTest, ATorchPutDownOnAThingShinesNowhereAndADarkOneIsLeftAlone)
{
	AEFlashLight* F = Begun(Place(AEFlashLight::StaticClass(), FVector(0, 0, 40)));
	ASSERT_NE(F->FlashLight, nullptr);
	AEmitter* E = Beam(F, AEFlashLight::BeamSegments);
	AGameplayTestObject* Shelf = Object();
	F->Base = Shelf;
	F->Tick(0.1f, 0);
	EXPECT_EQ(LitSegments(E), 0);
	EXPECT_FLOAT_EQ(F->FlashLight->LightRadius, 0.f);

	// Switched off, the tick does not bring the beam back.
	F->Base = nullptr;
	F->SetLightOn(0);
	F->FlashLight->LightRadius = 42.f;
	F->Tick(0.1f, 0);
	EXPECT_EQ(LitSegments(E), 0);
	EXPECT_FLOAT_EQ(F->FlashLight->LightRadius, 42.f);
}

TEST_F(GameplayRoomTest, TheTorchsTracesSeeThroughCharacters)
{
	AEFlashLight* F = Begun(Place(AEFlashLight::StaticClass(), FVector(0, 0, 40)));
	AEPawn* Holder = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(200, 0, 40)));
	EXPECT_EQ(F->GetTraceCollisionMode(Holder, ~0u), 0);
}

TEST_F(GameplayRoomTest, ScriptSwitchesTheTorchAndAsksWhetherItIsLit)
{
	AEFlashLight* F = Begun(Place(AEFlashLight::StaticClass(), FVector(0, 0, 40)));
	ASSERT_NE(F->FlashLight, nullptr);
	// Each call as compiled script makes it: the native's index, its arguments, the end of them.
	auto Step = [&](UObject* Self, INT Index, INT Arg) {
		FScriptAssembler Code;
		Code.Native(Index);
		if (Arg >= 0) Code.Token(Arg ? EX_True : EX_False);
		Code.EndParms();
		UBOOL Out = 7;
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, &Out);
		EXPECT_FALSE(Frame.Halted) << Index;
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << Index << ": the native reads what was written";
		return Out;
	};
	struct FCase
	{
		INT Index;
		INT Arg;
		UBOOL bLitAfter;
	};
	const FCase Cases[] = {{3465, 0, 0}, {3465, 1, 1}, {3465, 0, 0}};
	for (const FCase& C : Cases)
	{
		Step(F, C.Index, C.Arg);
		EXPECT_EQ(F->IsLightOn(), C.bLitAfter);
		EXPECT_EQ(Step(F, 3464, -1), C.bLitAfter);
	}
	// Called on something that is not a torch, the switch changes nothing and the question answers no.
	AGameplayTestObject* Other = Object();
	Step(Other, 3465, 1);
	EXPECT_EQ(Step(Other, 3464, -1), 0);
}
