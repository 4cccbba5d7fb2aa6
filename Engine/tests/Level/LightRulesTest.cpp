// The light actor's own rules: its radii kept in bounds on load and after an
// edit, the zones it is bound to, which zones it stays out of, its editor
// sprite, and its brightness in a co-operative session on one machine.
#include "ActorTestFixtures.h"
#include "engine/Level/Light.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "../World/WorldTestSupport.h"
#include "core/Base/CoreGlobals.h"

#include <gtest/gtest.h>

// Runs a spawned light through its own hooks and compares what they leave behind with small tables
// of cases. A case writes its inputs straight into the actor, calls PostLoad, OnPropertiesChanged
// or PostBeginPlay to derive the rest, then reads the result. Most tests reuse one light across
// their cases, so whatever a case depends on has to be written again before the hook. GIsEditor
// and GTheEngine are process-wide: the tests that change them put the old value back, or later
// tests would run under it.
class ULightRulesEngine : public UEngine
{
	DECLARE_BASE_CLASS(ULightRulesEngine, UEngine, 0, EngineTest)
	explicit ULightRulesEngine(EInternal X) : UEngine(X) {}
	// Called while the object is still a whole ULightRulesEngine; once the base destructors run,
	// virtual calls no longer reach this class.
	~ULightRulesEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(ULightRulesEngine)

TEST(LightRules, RadiiKeepTheirBoundsOnLoadAndAfterAnEdit)
{
	FActorWorld W;
	ALight* Light = W.Spawn<ALight>();
	struct FCase { const char* What; BYTE SubKind; FLOAT Radius, Outer; FLOAT WantRadius, WantOuter, WantMax; };
	// Both radii have a floor of 100 and the maximum is the larger of the two. Sub-kind 4 bounds
	// them separately, so 250 and 30 give 250, 100 and a maximum of 250. The others copy the
	// bounded first radius over the second: 40 and 500 become 100 and 100, and the 500 is lost.
	const FCase Cases[] = {
		{"a small sub-kind 4 light grows to the least radius", 4, 40.f, 30.f, 100.f, 100.f, 100.f},
		{"sub-kind 4 keeps a larger second radius", 4, 250.f, 600.f, 250.f, 600.f, 600.f},
		{"sub-kind 4 with a small second radius", 4, 250.f, 30.f, 250.f, 100.f, 250.f},
		{"other sub-kinds take the first radius as the second", 0, 40.f, 500.f, 100.f, 100.f, 100.f},
		{"a large light of sub-kind 2", 2, 900.f, 10.f, 900.f, 900.f, 900.f},
	};
	for (UBOOL bLoad : {0, 1})
		for (const FCase& C : Cases)
		{
			Light->LightSubKind = C.SubKind;
			Light->LightRadius = C.Radius;
			Light->LightRadius2 = C.Outer;
			// No case expects -1, so a hook that failed to work out the maximum would show.
			Light->LightMaxRadius = -1.f;
			if (bLoad) Light->PostLoad();
			else Light->OnPropertiesChanged();
			const char* How = bLoad ? "loaded" : "edited";
			EXPECT_FLOAT_EQ(Light->LightRadius, C.WantRadius) << C.What << ", " << How;
			EXPECT_FLOAT_EQ(Light->LightRadius2, C.WantOuter) << C.What << ", " << How;
			EXPECT_FLOAT_EQ(Light->LightMaxRadius, C.WantMax) << C.What << ", " << How;
		}
}

TEST(LightRules, ALightStaysOutOfTheZonesItIsNotBoundTo)
{
	FActorWorld W;
	ALight* Light = W.Spawn<ALight>();
	ALight* Other = W.Spawn<ALight>();
	AActor* ZoneThree = W.Spawn<AActor>();
	AActor* ZoneFive = W.Spawn<AActor>();
	ZoneThree->Region.ZoneNumber = 3;
	ZoneFive->Region.ZoneNumber = 5;
	Light->Region.ZoneNumber = 2;
	// The call takes no length, and the light sits behind an empty slot: a search that ended at
	// the first null would miss it.
	ALight* Listed[4] = {Other, nullptr, Light, nullptr};
	ALight* NotListed[4] = {Other, nullptr, nullptr, nullptr};
	struct FCase { const char* What; DWORD Flags; UBOOL bBound; ALight** List; INT Zone; UBOOL bForeign; };
	// The order of precedence shows in the pairs: flag 0x1 wins over a list, and a list wins over
	// the light's own zone, so zone 2 is foreign under NotListed. Binding replaces the own zone
	// rather than adding to it.
	const FCase Cases[] = {
		{"its own zone", 0, 0, nullptr, 2, 0},
		{"another zone", 0, 0, nullptr, 3, 1},
		{"in every zone by its flag", 0x1, 0, nullptr, 3, 0},
		{"in every zone even against a list", 0x1, 0, NotListed, 3, 0},
		{"a list that names it", 0, 0, Listed, 7, 0},
		{"a list that does not", 0, 0, NotListed, 2, 1},
		{"a zone it is bound to", 0, 1, nullptr, 5, 0},
		{"its own zone once it is bound elsewhere", 0, 1, nullptr, 2, 1},
	};
	for (const FCase& C : Cases)
	{
		Light->LightFlags = C.Flags;
		for (AActor*& Zone : Light->LightZoneActors) Zone = nullptr;
		if (C.bBound)
		{
			// Slots 0 and 2 stay null, so both the bound check and the zone search have to step
			// over gaps.
			Light->LightZoneActors[1] = ZoneThree;
			Light->LightZoneActors[3] = ZoneFive;
		}
		// Whether it is bound is worked out on load, as a map gives it.
		Light->PostLoad();
		EXPECT_EQ(Light->bHasLightZones, C.bBound) << C.What;
		EXPECT_EQ(Light->IsForeignToZone(C.Zone, C.List), C.bForeign) << C.What;
	}
}

TEST(LightRules, TheEditorShowsEachKindAndAudienceByItsSprite)
{
	struct FCase { BYTE Kind, SubKind; const char* Sprite; };
	const FCase Cases[] = {
		{0, 3, "Engine.S_Light"}, {1, 0, "Engine.S_LightSpot"}, {4, 2, "Engine.S_LightSpot"},
		{2, 0, "Engine.S_LightOmni_ALL"}, {2, 1, "Engine.S_LightOmni_CHR"}, {2, 2, "Engine.S_LightOmni_NCHR"},
		{2, 3, "Engine.S_LightOmni_PRT"}, {2, 4, "Engine.S_LightOmni_SS"}, {2, 9, "Engine.S_LightOmniP"},
		{3, 0, "Engine.S_LightSpot_ALL"}, {3, 4, "Engine.S_LightSpot_SS"}, {3, 5, "Engine.S_LightSpotP"},
		{5, 0, nullptr},
	};
	for (const FCase& C : Cases)
	{
		const TCHAR* Got = ALight::EditorSpriteName(C.Kind, C.SubKind);
		// A missing name is compared as a pointer, because a string comparison needs text on both
		// sides.
		if (!C.Sprite) EXPECT_EQ(Got, nullptr) << int(C.Kind);
		else EXPECT_EQ(enginetest::Narrow(Got), C.Sprite) << int(C.Kind) << " " << int(C.SubKind);
	}
	// The sprite is found by its name; outside the editor the texture stays.
	FActorWorld W;
	ALight* Light = W.Spawn<ALight>();
	// Made in the transient package under the bare name, yet expected to match
	// "Engine.S_LightOmni_CHR": the package part does not decide the match.
	UTexture* Sprite = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(TEXT("S_LightOmni_CHR"))));
	Light->LightKind = 2;
	Light->LightSubKind = 1;
	Light->OnPropertiesChanged();
	EXPECT_EQ(Light->Texture, nullptr) << "no sprite in play";
	const UBOOL WasEditor = GIsEditor;
	GIsEditor = 1;
	Light->OnPropertiesChanged();
	GIsEditor = WasEditor;
	EXPECT_EQ(Light->Texture, Sprite);
	Light->Texture = nullptr;
	Light->LightKind = 7;
	GIsEditor = 1;
	Light->OnPropertiesChanged();
	GIsEditor = WasEditor;
	EXPECT_EQ(Light->Texture, nullptr) << "another kind leaves the texture as it is";
}

TEST(LightRules, LightsBurnLowerOnlyInACooperativeSessionOnOneMachine)
{
	FActorWorld W;
	ULightRulesEngine* Engine = worldtest::NewObject<ULightRulesEngine>();
	UEngine* Saved = GTheEngine;
	struct FCase { const char* What; UEngine* Engine; UBOOL bCoop, bNetwork; FLOAT Brightness; };
	// The reduction is to nine tenths, 200 to 180, and needs an engine, the co-operative flag set
	// and the network flag clear.
	const FCase Cases[] = {
		{"a co-operative session on one machine", Engine, 1, 0, 180.f},
		{"a lock-step session over the network", Engine, 1, 1, 200.f},
		{"no session", Engine, 0, 0, 200.f},
		{"no engine", nullptr, 0, 0, 200.f},
	};
	for (const FCase& C : Cases)
	{
		Engine->CoopSession = C.bCoop;
		Engine->NetworkSession = C.bNetwork;
		GTheEngine = C.Engine;
		ALight* Light = W.Spawn<ALight>();
		Light->LightBrightness = 200.f;
		Light->PostBeginPlay();
		EXPECT_FLOAT_EQ(Light->LightBrightness, C.Brightness) << C.What;
	}
	// Put back before the delete, so the global never points at a destroyed engine.
	GTheEngine = Saved;
	worldtest::DeleteObject(Engine);
}
