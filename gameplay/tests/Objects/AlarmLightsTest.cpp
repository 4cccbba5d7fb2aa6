// Lamps that drive the level's lights: the alarm's pulse between the dim and
// the full intensity, the emergency colours and their exact return, and the
// generator that powers the lamps it feeds.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "gameplay/Objects/AlarmLights.h"
#include "gameplay/Objects/Generator.h"

#include <algorithm>

using gameplaytest::GameplayRoomTest;

// A level information whose script holds an alarm-rate object.
class AAlarmTestLevelInfo : public AGameplayTestLevelInfo
{
	DECLARE_CLASS(AAlarmTestLevelInfo, AGameplayTestLevelInfo, 0, GameplayTest)
	void StaticConstructor()
	{
		// Registers the field under the name AlarmRate, typed as plain UObject, so a test can put
		// in it an object that implements FAlarmRateSource as well as one that does not.
		const FNativeMember Members[] = {
			{TEXT("AlarmRate"), CPP_PROPERTY_OFFSET(AlarmRate), NMK_Object, 1, UObject::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	UObject* AlarmRate = nullptr;
};
IMPLEMENT_CLASS(AAlarmTestLevelInfo)

class UAlarmTestRate : public UObject, public FAlarmRateSource
{
	DECLARE_CLASS(UAlarmTestRate, UObject, 0, GameplayTest)
	FLOAT Rate = 0.f;
	FLOAT GetAlarmRate() override { return Rate; }
};
IMPLEMENT_CLASS(UAlarmTestRate)

class AlarmLightsTest : public GameplayRoomTest
{
protected:
	// Each colour field gets a number of its own (value 100, hue 30, saturation 40, second hue
	// 50), so a restore that mixes up two fields fails the comparison.
	AELight* Light(BYTE Intensity)
	{
		AELight* L = static_cast<AELight*>(Place(AELight::StaticClass(), FVector(0, 0, 100)));
		L->ActorFlags1 |= AF1_IsLight;
		L->LightIntensity = Intensity;
		L->LightValue = 100;
		L->LightHue = 30;
		L->LightSaturation = 40;
		L->LightHue2 = 50;
		return L;
	}
	// The lamp comes back placed and linked to its lights but not begun. A test sets the lamp's
	// own fields first and calls Start after, because begin-play reads them.
	template <class T> T* Lamp(std::initializer_list<AELight*> Lights)
	{
		T* O = static_cast<T*>(Place(T::StaticClass(), FVector(0, 0, 90)));
		O->LevelInfo = Patterns;
		for (AELight* L : Lights)
		{
			FControlledLight C;
			C.Light = L;
			O->ControlledLights.AddItem(C);
		}
		return O;
	}
	// Begin-play is more than a notification here: it replaces PulsePeriod with the period times
	// ALARM_PeriodToPhase and keeps the light colours an emergency later returns to. Fields set
	// after this call miss both steps.
	template <class T> static void Start(T* O)
	{
		O->BeginPlayHook();
		O->PostBeginPlay();
	}
	// Executes one script expression on Self: a single Step takes the native call, its parameters
	// and the end marker. The result pointer is null, so this suits calls whose value nobody
	// reads.
	static void Run(UObject* Self, FScriptAssembler& Code)
	{
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, nullptr);
		EXPECT_FALSE(Frame.Halted);
	}
};

TEST_F(AlarmLightsTest, TheAlarmPulsesEachLightBetweenItsDimAndFullIntensity)
{
	const struct
	{
		const char* What;
		FLOAT DimFactor, Period;
		BYTE Intensity;
		// Expected intensities half way through and at the end of a period. Dim is Intensity times
		// DimFactor, held at 255: 200 × 0.25 gives 50, but 200 × 3 = 600 gives 255, which puts Dim
		// above Full.
		BYTE Dim, Full;
	} Cases[] = {
		{"a quarter of 200", 0.25f, 2.f, 200, 50, 200},
		{"no dimming", 1.f, 1.f, 120, 120, 120},
		{"dark at the bottom", 0.f, 4.f, 255, 0, 255},
		{"a dim factor beyond full swings up to the byte's top", 3.f, 2.f, 200, 255, 200},
	};
	for (const auto& C : Cases)
	{
		AELight* L = Light(C.Intensity);
		AEAlarmLight* A = Lamp<AEAlarmLight>({L});
		A->DimFactor = C.DimFactor;
		A->PulsePeriod = C.Period;
		Start(A);
		// Until the alarm starts the lights stay as they are.
		for (INT i = 0; i < 5; ++i) A->Tick(C.Period / 4.f, 2);
		EXPECT_EQ(L->LightIntensity, C.Intensity) << C.What;
		// A value that fits no row, so the check after the call proves that starting the alarm
		// writes the full intensity and does not merely find it there.
		L->LightIntensity = 7;
		FScriptAssembler Code;
		Code.Native(1288).EndParms();
		Run(A, Code);
		EXPECT_TRUE(A->IsAlarmOn()) << C.What;
		EXPECT_EQ(L->LightIntensity, C.Intensity) << C.What << ": the alarm starts at full";
		EXPECT_FLOAT_EQ(A->Visibility, 1.f) << C.What;
		BYTE Low = 255, High = 0;
		// Sixteen steps of a sixteenth of the period: a full wave, its bottom half way.
		std::vector<BYTE> Seen;
		for (INT i = 0; i < 16; ++i)
		{
			// With a period of 2 each step is 0.125 seconds, so Seen[7] is the light after eight
			// steps, or 1 second, and Seen[15] after the whole 2 seconds.
			A->Tick(C.Period / 16.f, 2);
			Seen.push_back(L->LightIntensity);
			Low = std::min(Low, L->LightIntensity);
			High = std::max(High, L->LightIntensity);
		}
		// The smaller and larger of the two are taken because in the last row the wave rises from
		// 200 to 255 instead of falling. The tolerance of 1 leaves room for rounding a float into
		// a byte.
		EXPECT_NEAR(Low, std::min(C.Dim, C.Full), 1) << C.What;
		EXPECT_NEAR(High, std::max(C.Dim, C.Full), 1) << C.What;
		EXPECT_NEAR(Seen[7], C.Dim, 1) << C.What << ": dim half way through the period";
		EXPECT_NEAR(Seen[15], C.Full, 1) << C.What << ": back at full after a period";
	}
}

TEST_F(AlarmLightsTest, AnAlarmWithoutAPeriodHoldsItsLightsAtFull)
{
	// Zero and a negative period must both be taken as no pulse. With a dim factor of 0.25, a wave
	// that still ran would pull the light below 200 during the 1.2 seconds of ticks.
	for (FLOAT Period : {0.f, -1.f})
	{
		AELight* L = Light(200);
		AEAlarmLight* A = Lamp<AEAlarmLight>({L});
		A->DimFactor = 0.25f;
		A->PulsePeriod = Period;
		Start(A);
		A->StartAlarm();
		for (INT i = 0; i < 4; ++i) A->Tick(0.3f, 2);
		EXPECT_EQ(L->LightIntensity, 200) << Period;
	}
}

TEST_F(AlarmLightsTest, TheEmergencyRecoloursAndGivesBackTheBeginPlayColours)
{
	AELight* L = Light(200);
	AEEmergencyLight* E = Lamp<AEEmergencyLight>({L});
	E->EmergencyHue = 3;
	E->EmergencySaturation = 250;
	E->IntensityFactor = 0.5f;
	E->ValueFactor = 1.5f;
	Start(E);
	EXPECT_EQ(L->LightIntensity, 200) << "begins out of emergency";
	// Changed after begin-play: the emergency's end gives back the begin-play colours, not these.
	L->LightIntensity = 9;
	L->LightHue = 9;
	FScriptAssembler On;
	On.Native(1335).Token(EX_True).EndParms();
	Run(E, On);
	const std::vector<INT> Emergency{L->LightValue, L->LightHue2, L->LightIntensity, L->LightHue, L->LightSaturation};
	// In the order value, second hue, intensity, hue, saturation. The factors apply to the
	// begin-play figures: value 100 × 1.5 = 150 and intensity 200 × 0.5 = 100. Starting from the
	// altered intensity of 9 would give about 4.
	EXPECT_EQ(Emergency, (std::vector<INT>{150, 3, 100, 3, 250}));
	FScriptAssembler Off;
	Off.Native(1335).Token(EX_False).EndParms();
	Run(E, Off);
	const std::vector<INT> Back{L->LightValue, L->LightHue2, L->LightIntensity, L->LightHue, L->LightSaturation};
	EXPECT_EQ(Back, (std::vector<INT>{100, 50, 200, 30, 40}));
	EXPECT_EQ(E->EmergencyFlags & ELF_EmergencyOn, 0u);

	// A lamp set to start in emergency starts recoloured; a factor beyond 255 holds at 255.
	AELight* M = Light(200);
	AEEmergencyLight* F = Lamp<AEEmergencyLight>({M});
	F->EmergencyFlags = ELF_EmergencyOn;
	F->IntensityFactor = 4.f;
	Start(F);
	EXPECT_EQ(M->LightIntensity, 255);
}

TEST_F(AlarmLightsTest, AnOldIntensitySettingMovesIntoTheFactorOnLoad)
{
	// A legacy setting counts 128 as a factor of one: 64 / 128 = 0.5 replaces the 0.7. Zero means
	// there is nothing to move, so the factor stays.
	const struct { BYTE Legacy; FLOAT FactorBefore, FactorAfter; } Cases[] = {
		{0, 0.7f, 0.7f},
		{64, 0.7f, 0.5f},
		{255, 1.f, 255.f / 128.f},
	};
	for (const auto& C : Cases)
	{
		AEEmergencyLight* E = Lamp<AEEmergencyLight>({});
		E->LegacyIntensity = C.Legacy;
		E->IntensityFactor = C.FactorBefore;
		E->PostLoad();
		EXPECT_FLOAT_EQ(E->IntensityFactor, C.FactorAfter) << static_cast<INT>(C.Legacy);
		// Since zero leaves the factor alone, clearing the old field keeps another load from
		// overwriting the factor again.
		EXPECT_EQ(E->LegacyIntensity, 0);
	}
}

TEST_F(AlarmLightsTest, TheGeneratorOwnsAndPowersTheLampsItFeeds)
{
	AELight* L1 = Light(200);
	AELight* L2 = Light(200);
	AEGameplayObjectLight* A = Lamp<AEGameplayObjectLight>({L1});
	AEGameplayObjectLight* B = Lamp<AEGameplayObjectLight>({L2});
	Start(A);
	Start(B);
	AEGenerator* G = static_cast<AEGenerator*>(Place(AEGenerator::StaticClass(), FVector(0, 0, 0)));
	G->Lights.AddItem(A);
	// An empty entry between the two lamps: begin-play and the power switch have to pass over it
	// and still reach B.
	G->Lights.AddItem(nullptr);
	G->Lights.AddItem(B);
	G->PostBeginPlay();
	EXPECT_EQ(A->Owner, G);
	EXPECT_EQ(B->Owner, G);
	EXPECT_TRUE(G->HasFlag4(GAF4_PowerFeeder));
	TArray<AActor*> Controlled;
	// The list goes in with an entry already in it. Finding A at 0 and B at 2, their indexes in
	// Lights, shows that the call does not append behind what was there.
	Controlled.AddItem(G);
	G->GetControlledActors(Controlled);
	ASSERT_EQ(Controlled.Num(), 3);
	EXPECT_EQ(Controlled(0), A);
	EXPECT_EQ(Controlled(2), B);
	// Off, on, off: the last round shows that power is taken away again, not just granted. The
	// comparison with bOn also needs HasPowerBit to return exactly 0 or 1.
	for (UBOOL bOn : {0, 1, 0})
	{
		FScriptAssembler Code;
		Code.Native(1950).Token(bOn ? EX_True : EX_False).EndParms();
		Run(G, Code);
		EXPECT_EQ(A->HasPowerBit(), bOn);
		EXPECT_EQ(B->HasPowerBit(), bOn);
	}
}

TEST_F(AlarmLightsTest, TheLevelsAlarmRateSetsEveryPulsePeriodHalfASecondLonger)
{
	AAlarmTestLevelInfo* Info = static_cast<AAlarmTestLevelInfo*>(UObject::ConstructObject(AAlarmTestLevelInfo::StaticClass(), GTransientPackage));
	Info->Level = Level;
	UAlarmTestRate* Rate = static_cast<UAlarmTestRate*>(UObject::ConstructObject(UAlarmTestRate::StaticClass(), GTransientPackage));
	Rate->Rate = 1.5f;
	const struct
	{
		const char* What;
		UObject* RateObject;
		// Period is in seconds, before the conversion to phase. With a rate of 1.5 the lamp's own
		// 3 gives way to 1.5 + 0.5 = 2.
		FLOAT OwnPeriod, Period;
	} Cases[] = {
		{"no rate object: the lamp's own period", nullptr, 3.f, 3.f},
		{"the level's rate and half a second", Rate, 3.f, 2.f},
		{"an object that tells no rate", Info, 3.f, 3.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Info->AlarmRate = C.RateObject;
		AEAlarmLight* A = Lamp<AEAlarmLight>({Light(200)});
		// Replaces the level information that Lamp filled in. It has to happen before Start, since
		// begin-play is where the rate is looked up.
		A->LevelInfo = Info;
		A->PulsePeriod = C.OwnPeriod;
		Start(A);
		EXPECT_FLOAT_EQ(A->PulsePeriod, C.Period * ALARM_PeriodToPhase);
	}
	delete Info;
}
