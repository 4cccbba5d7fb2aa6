// The game's lights driven by their lamps: the shares each lamp gives, the
// hold a player's switch puts on a light, the lamp's fade, what the AI's sight
// test of the lit volume answers, and the darkness a lamp shot out leaves.
#include "GameplayTestSupport.h"
#include "WatchingGuard.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/World/Model.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Objects/GameLights.h"

using gameplaytest::GameplayRoomTest;

// A viewer whose view and line of sight the test decides.
class AGameplayTestLightViewer : public AActor
{
	DECLARE_CLASS(AGameplayTestLightViewer, AActor, 0, GameplayTest)
	UBOOL bClearSight = 0;
	INT CanSeePoint(const FVector&) override { return 1; }
	INT HasLineOfSight(const FVector&, AActor*) override { return bClearSight; }
};
IMPLEMENT_CLASS(AGameplayTestLightViewer)

class GameLightTest : public GameplayRoomTest
{
protected:
	AELight* Light(const FVector& At = FVector(0, 0, 100), BYTE Intensity = 200, BYTE Value = 100, FLOAT Brightness = 10.f)
	{
		AELight* L = static_cast<AELight*>(Place(AELight::StaticClass(), At));
		L->ActorFlags1 |= AF1_IsLight;
		L->LightKind = 2;
		L->LightRadius = 500.f;
		L->LightIntensity = Intensity;
		L->LightValue = Value;
		L->LightBrightness = Brightness;
		L->bLightOn = GLS_On;
		L->BeginPlayHook();
		return L;
	}
	AEGameplayObjectLight* Lamp(std::initializer_list<AELight*> Lights, UBOOL bInverted = 0)
	{
		AEGameplayObjectLight* O = static_cast<AEGameplayObjectLight*>(Place(AEGameplayObjectLight::StaticClass(), FVector(0, 0, 90)));
		O->LevelInfo = Patterns;
		for (AELight* L : Lights)
		{
			FControlledLight C;
			C.Light = L;
			C.bInverted = bInverted;
			O->ControlledLights.AddItem(C);
		}
		O->BeginPlayHook();
		O->PostBeginPlay();
		return O;
	}
};

TEST_F(GameLightTest, EachLampGivesItsShareWhenItStandsAsExpected)
{
	AELight* L = Light();
	AEGameplayObjectLight* On = Lamp({L});
	AEGameplayObjectLight* Off = Lamp({L});
	EXPECT_FLOAT_EQ(L->IntensityShare, 100.f);
	EXPECT_FLOAT_EQ(L->ValueShare, 50.f);
	Off->SetLightOn(0, 0);
	EXPECT_EQ(L->LightIntensity, 100);
	EXPECT_EQ(L->LightValue, 50);
	EXPECT_FLOAT_EQ(L->LightBrightness, 10.f) << "both lamps at full brightness share it out";
	EXPECT_EQ(L->GetLightState(), GLS_Controlled) << "the lamp that is on and powered drives it";
	On->SetPowered(0);
	EXPECT_EQ(L->GetLightState(), GLS_On) << "on without power the light is only on";
	On->SetLightOn(0, 0);
	EXPECT_EQ(L->GetLightState(), GLS_Off) << "neither lamp gives a share";
	// A lamp that expects to be off lights its light while it is off.
	AELight* Night = Light();
	AEGameplayObjectLight* Inverted = Lamp({Night}, 1);
	Inverted->SetLightOn(0, 0);
	EXPECT_EQ(Night->LightIntensity, 200);
	EXPECT_NE(Night->GetLightState(), GLS_Off);
}

TEST_F(GameLightTest, APlayersSwitchHoldsTheLightUntilItsNextRecompute)
{
	AELight* L = Light();
	AEGameplayObjectLight* O = Lamp({L});
	O->SetLightOn(1, AEGameplayObjectLight::PlayerSwitchReason);
	EXPECT_TRUE(L->GameLightFlags & GLF_Held);
	const BYTE State = L->GetLightState();
	L->SetSwitchedOn(1);
	EXPECT_FALSE(L->GameLightFlags & GLF_SwitchedOn) << "held: the switch is ignored";
	O->SetLightOn(0, 0);
	EXPECT_EQ(L->GetLightState(), State) << "held: updates are ignored";
	O->LightSwitchFlags &= ~LSF_SwitchedByPlayer;
	L->RecomputeFromControllers();
	EXPECT_FALSE(L->GameLightFlags & GLF_Held);
	L->UpdateFromControllers();
	EXPECT_EQ(L->GetLightState(), GLS_Off);
}

TEST_F(GameLightTest, TheLampFadesToItsTargetAndStopsExactlyThere)
{
	AELight* L = Light();
	AEGameplayObjectLight* O = Lamp({L});
	L->LightBrightness = 3.f;
	O->Tick(0.1f, 2);
	EXPECT_FLOAT_EQ(L->LightBrightness, 3.f) << "a lamp at its target leaves its lights alone";
	O->TargetBrightness = 0.25f;
	struct FStep { FLOAT Delta; FLOAT Lamp; FLOAT LightBrightness; };
	const FStep Steps[] = {{0.5f, 0.5f, 5.f}, {0.5f, 0.25f, 2.5f}, {0.5f, 0.25f, 2.5f}};
	for (const FStep& S : Steps)
	{
		O->Tick(S.Delta, 2);
		EXPECT_FLOAT_EQ(O->Brightness, S.Lamp);
		EXPECT_FLOAT_EQ(L->LightBrightness, S.LightBrightness);
	}
	// Without a reference brightness the lamp gives nothing, and no number that is not one.
	O->InitialBrightness = O->TargetBrightness = 0.f;
	O->Brightness = 0.f;
	EXPECT_EQ(O->BrightnessFraction(), 0.f);
}

TEST_F(GameLightTest, TheLitVolumeIsSampledOneSampleAtATime)
{
	AELight* L = Light(FVector(0, 0, 0));
	AGameplayTestLightViewer* V = static_cast<AGameplayTestLightViewer*>(Place(AGameplayTestLightViewer::StaticClass(), FVector(100, 0, 0)));
	struct FCase { const char* What; BYTE Kind; INT Sample; UBOOL bClear; INT Answer; };
	const FCase Cases[] = {
		{"a clear sight of the light itself", 2, 0, 1, 0},
		{"point light, hidden, a sample before the last", 2, 7, 0, 2},
		{"point light, hidden, the last sample", 2, 8, 0, 1},
		{"point light, past its samples", 2, 9, 0, 1},
		{"point light, a negative sample", 2, -1, 0, 1},
		{"spot light, hidden, its last sample", 3, 4, 0, 1},
		{"spot light, hidden, before its last", 3, 3, 0, 2},
		{"a kind with no samples", 5, 1, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		L->LightKind = C.Kind;
		V->bClearSight = C.bClear;
		EXPECT_EQ(L->IsUnseenBy(V, C.Sample, 1), C.Answer);
	}
	// Seen from a zone the light's zone does not see, the light is unseen at once.
	ASSERT_GE(Level->Model->Zones.Num(), 2);
	L->LightKind = 2;
	V->bClearSight = 1;
	L->Region.ZoneNumber = 1;
	V->Region.ZoneNumber = 0;
	Level->Model->Zones(1).Visibility.Clear();
	EXPECT_EQ(L->IsUnseenBy(V, 0, 1), 1);
	Level->Model->Zones(1).Visibility.Add(0);
	EXPECT_EQ(L->IsUnseenBy(V, 0, 1), 0);
}

TEST_F(GameLightTest, ALampShotOutDarkensWhatItsLightLit)
{
	AELight* L = Light(FVector(0, 0, 100));
	FLevelLightRecord R;
	R.Light = L;
	Level->LightList.AddItem(R);
	AEGameplayObjectLight* O = Lamp({L});
	O->DamageFlags |= GDF_Destructible;
	O->HitPoints = O->InitialHitPoints = 10;
	L->UpdateFromControllers();
	AActor* Seen = Place(AActor::StaticClass(), FVector(0, 0, 40));
	const FVector Point = Seen->Location;
	const FLOAT Lit = Level->GetLightingAtPoint(Point, Seen, Seen);

	// Shots reach the lamp as the damage event, which a lamp with no script of its own takes natively.
	FTakeDamageParms Hit;
	Hit.HitLocation = Point;
	Hit.Damage = 4;
	appRaiseTakeDamage(O, Hit);
	EXPECT_EQ(O->HitPoints, 6) << "the event's damage is taken";
	EXPECT_FLOAT_EQ(Level->GetLightingAtPoint(Point, Seen, Seen), Lit) << "a hit that leaves it whole leaves the light";
	Hit.Damage = 10;
	appRaiseTakeDamage(O, Hit);
	EXPECT_EQ(L->GetLightState(), GLS_Off);
	const FLOAT Dark = Level->GetLightingAtPoint(Point, Seen, Seen);
	EXPECT_LT(Dark, Lit) << "the figure the actor kept is made again";
	EXPECT_FLOAT_EQ(Dark, Level->GetLightingAtPoint(Point, nullptr, nullptr));
	// Script switching the lamp back on does not relight a lamp that is shot out.
	O->SetLightOn(1, 0);
	EXPECT_FALSE(L->HasActiveController());
}

TEST_F(GameLightTest, ScriptSwitchesLightsAndLampsByTheirNatives)
{
	AELight* L = Light();
	AEGameplayObjectLight* O = Lamp({L});
	auto Call = [&](UObject* Self, INT Index, UBOOL bOn, INT Byte) {
		FScriptAssembler Code;
		Code.Native(Index);
		if (Index == 2050) Code.IntConst(bOn);
		else Code.Token(bOn ? EX_True : EX_False);
		if (Byte >= 0) Code.ByteConst(Byte);
		Code.EndParms();
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, nullptr);
		EXPECT_FALSE(Frame.Halted) << Index;
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << Index;
	};
	struct FCase { INT Index; UBOOL bOn; INT Byte; BYTE State; };
	const FCase Cases[] = {{2050, 0, 0, GLS_Off}, {2050, 1, 0, GLS_On}, {2051, 1, -1, GLS_Controlled}, {2051, 0, -1, GLS_Controlled}};
	for (const FCase& C : Cases)
	{
		Call(L, C.Index, C.bOn, C.Byte);
		EXPECT_EQ(L->GetLightState(), C.State) << C.Index;
	}
	Call(O, 1280, 0, AEGameplayObjectLight::PlayerSwitchReason);
	EXPECT_FALSE(O->IsLightOn());
	EXPECT_TRUE(O->LightSwitchFlags & LSF_SwitchedByPlayer);
}

TEST_F(GameLightTest, ALampThatNeedsItsOwnerOnIsPoweredOnlyWhileTheOwnerIs)
{
	AEGameplayObjectLight* O = Lamp({});
	AGameplayTestObject* Owner = Object();
	Owner->CreateStateFrame();
	struct FCase { const char* What; DWORD Options; AActor* Owner; const TCHAR* State; UBOOL bPowered; };
	const FCase Cases[] = {
		{"an owner switched on", AEGameplayObjectLight::NeedOwnerOn, Owner, TEXT("s_On"), 1},
		{"an owner switched off", AEGameplayObjectLight::NeedOwnerOn, Owner, TEXT("s_Off"), 0},
		{"an owner in no state", AEGameplayObjectLight::NeedOwnerOn, Owner, nullptr, 0},
		{"no owner: as any object", AEGameplayObjectLight::NeedOwnerOn, nullptr, nullptr, 1},
		{"not needing its owner", 0, Owner, TEXT("s_Off"), 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		O->LightObjectOptions = C.Options;
		O->Owner = C.Owner;
		Owner->GetStateFrame()->StateNode =
			C.State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(C.State))) : nullptr;
		EXPECT_EQ(O->IsPowered(), C.bPowered);
	}
}

// A light switched off is a change of the level: the guard facing it is told
// once, with the light's code, and one turned away is not; switched on again
// it is as it was, and nobody is told of it again.
TEST_F(GameLightTest, ALightSwitchedOffIsNoticedByTheGuardWhoSeesIt)
{
	AEAIManager* Manager = static_cast<AEAIManager*>(Place(AEAIManager::StaticClass(), FVector(0, 0, 0)));
	const struct
	{
		const char* What;
		INT Yaw;
		size_t Told;
	} Cases[] = {{"turned away", 32768, 0}, {"facing the light", 0, 1}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Manager->PendingStimuli.Empty();
		// Lighting no more than its own corner of the room, so the guard must look its way.
		AELight* L = Light(FVector(60, 0, 50));
		L->LightRadius = 40.f;
		L->Region = Level->Model->PointRegion(Info, L->Location);
		gameplaytest::FWatchingGuard Guard(Level, Info, Manager, FVector(-80, 0, 0), C.Yaw);
		Guard.Watch(3);
		EXPECT_TRUE(Guard.ToldAbout(L).empty()) << "a light as the level began is no change";
		L->SetLightState(GLS_Off);
		ASSERT_NE(Manager->ChangedActorManager->Changes.FindChanged(L), nullptr);
		EXPECT_EQ(Manager->ChangedActorManager->Changes.FindChanged(L)->EventCode, AIEVENT_LightSwitched);
		Guard.Watch(12);
		EXPECT_EQ(Guard.ToldAbout(L), std::vector<BYTE>(C.Told, AIEVENT_LightSwitched));
		L->SetLightState(GLS_On);
		EXPECT_EQ(Manager->ChangedActorManager->Changes.FindChanged(L), nullptr) << "back as it was";
		Manager->ChangedActorManager->Changes.ActorDestroyed(L);
	}
}
