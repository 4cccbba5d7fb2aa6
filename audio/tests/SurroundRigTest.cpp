// The surround rig's frame: it waits out the level's first frames, takes the
// player's pawn, keeps its speakers at the corners round him, plays the
// listener zone's ambience and crossfades towards the next zone's near a portal.
#include "AudioTestFixture.h"
#include "audio/SurroundAmbience.h"
#include "core/Object/UnProperty.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"
#include "game/Zones/EZoneInfo.h"

namespace
{
// A viewport's menus that have, or have not, their package to show.
class URigTestMenus : public UObject, public FEngineMenuInteraction
{
	DECLARE_CLASS(URigTestMenus, UObject, 0, AudioTest)
public:
	UBOOL bHasMenus = 0;
	void ForwardToAllMenus(INT, INT, INT) override {}
	UBOOL HasMenus() override { return bHasMenus; }
	DWORD GetInteractionFlags() override { return 0; }
	void SetInteractionFlags(DWORD) override {}
	void SetMenuPage(INT) override {}
	UBOOL CreateMenusManagers(UEngine*) override { return 1; }
	void DestroyMenusManagers() override {}
};
IMPLEMENT_CLASS(URigTestMenus)

class SurroundRigTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
		Rumble = NewSound(TEXT("Rumble"), audiotest::AmbienceId);
		Wind = NewSound(TEXT("Wind"), audiotest::AmbienceId);
		Hall = AddZone(FVector(-2000, 0, 0), {Ambience, Footstep, Ambience, Footstep}, -3.f);
		Yard = AddZone(FVector(3000, 0, 0), {Rumble, Wind, Rumble, Wind}, -9.f);
		Rig = AddActor<AESurroundAmbience>(FVector(0, 0, 0));
		Rig->SetOwner(Info);
	}
	AEZoneInfo* AddZone(const FVector& At, std::initializer_list<USound*> Slots, FLOAT Volume)
	{
		AEZoneInfo* Z = AddActor<AEZoneInfo>(At);
		INT i = 0;
		for (USound* S : Slots) Z->AmbientSounds[i++] = S;
		Z->AmbienceVolume = Volume;
		return Z;
	}
	// A splitter between the hall (side one) and the yard, 800 units deep on each side.
	AEAmbianceSplitter* AddSplitter(const FVector& At)
	{
		AEAmbianceSplitter* S = AddActor<AEAmbianceSplitter>(At);
		S->Portal.Sides[0].Zones.AddItem(Hall);
		S->Portal.Sides[1].Zones.AddItem(Yard);
		for (FAmbiencePortalSide& Side : S->Portal.Sides)
		{
			Side.FadeDistance = 800.f;
			Side.VolumeOffsets[0] = 4.f;
			Side.VolumeOffsets[1] = -6.f;
		}
		S->Portal.OpennessFactor = 2.f;
		AActor* Door = AddActor<AActor>(At);
		Door->ActorFlags4 |= AF4_IsOpen;
		S->Doors.AddItem(Door);
		return S;
	}
	void Tick() { Rig->Tick(0.02f, 0); }
	// Bound to the pawn and standing in Zone at Where.
	void Bind(AActor* Zone, const FVector& Where)
	{
		Rig->PostBeginPlay();
		Tick();
		ASSERT_TRUE(Rig->AmbienceFlags & SAF_Started);
		Stand(Zone, Where);
	}
	void Stand(AActor* Zone, const FVector& Where)
	{
		Rig->Location = Where;
		Rig->Region.Zone = Zone;
	}
	USound* Rumble = nullptr;
	USound* Wind = nullptr;
	AEZoneInfo* Hall = nullptr;
	AEZoneInfo* Yard = nullptr;
	AESurroundAmbience* Rig = nullptr;
};
} // namespace

TEST_F(SurroundRigTest, TheRigWaitsOutTheFirstFramesThenFollowsThePlayersPawn)
{
	Pawn->Location = FVector(100, 50, 20);
	Rig->PostBeginPlay();
	GFrameCounter = 4;
	Tick();
	EXPECT_EQ(Rig->AmbienceFlags, 0);
	EXPECT_EQ(Rig->Owner, Info);
	for (AESpeaker* S : Rig->BankA) EXPECT_EQ(S->CurrentSound, nullptr);

	GFrameCounter = 5;
	Tick();
	EXPECT_EQ(Rig->AmbienceFlags, SAF_Started | SAF_BankAActive | SAF_Ticked);
	EXPECT_EQ(Rig->Owner, Pawn);
	EXPECT_EQ(Rig->Base, Pawn);
	EXPECT_EQ(Rig->Location, Pawn->Location);
	const FVector Corners[] = {{300, 250, 20}, {300, -150, 20}, {-100, -150, 20}, {-100, 250, 20}};
	for (INT i = 0; i < 4; ++i)
	{
		EXPECT_EQ(Rig->BankA[i]->Location, Corners[i]) << i;
		EXPECT_EQ(Rig->BankB[i]->Location, Corners[i]) << i;
	}

	// Standing in the hall, bank A plays its four sounds at its level, slowly; bank B is silent.
	Stand(Hall, Pawn->Location);
	Tick();
	for (INT i = 0; i < 4; ++i)
	{
		EXPECT_EQ(Rig->BankA[i]->CurrentSound, Hall->AmbientSounds[i]) << i;
		EXPECT_FLOAT_EQ(Rig->BankA[i]->CurrentVolume, -3.f);
		EXPECT_EQ(Rig->BankB[i]->CurrentSound, nullptr);
	}
}

TEST_F(SurroundRigTest, SplitScreenRigsPlayTheFirstTwoSlotsAlternating)
{
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	Game->CoopSession = 1;
	Hall->AmbientSounds[2] = Rumble;
	Hall->AmbientSounds[3] = Wind;
	Bind(Hall, FVector(0, 0, 0));
	Tick();
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(Rig->BankA[i]->CurrentSound, Hall->AmbientSounds[i % 2]) << i;
	GTheEngine = Saved;
	delete Game;
}

TEST_F(SurroundRigTest, NearAPortalThePairsFacingItCrossfadeTowardsTheNextZone)
{
	// The splitter stands 600 units ahead of the rig on X, with an open door
	// and an openness factor of 2: t = 0.75, the openness term 2.
	AEAmbianceSplitter* Splitter = AddSplitter(FVector(1000, 0, 0));
	struct FCase
	{
		const char* Name;
		UBOOL Blend;
		BYTE Axis;
		FLOAT RigX;
		// The pairs that cross; the active bank's level on them, the other bank's sound and level.
		UBOOL Crossing[4];
		FLOAT ThisSide, OtherSide;
		UBOOL OtherPlays;
	};
	const FCase Cases[] = {
		// The two speakers nearest a point 1500 units past the portal face it.
		{"along X, no blend", 0, APA_X, 400.f, {1, 1, 0, 0}, -3.f + 0.25f * -6.f, 0.75f * 4.f - 9.f + 2.f, 1},
		{"along X, blended", 1, APA_X, 400.f, {1, 1, 0, 0}, -3.f + 2.f * 0.25f + 0.25f * -6.f, 0.f, 0},
		{"vertical, no blend", 0, APA_Vertical, 400.f, {1, 1, 1, 1}, -3.f + 0.25f * -6.f, 0.75f * 4.f - 9.f + 2.f, 1},
		{"vertical, blended", 1, APA_Vertical, 400.f, {1, 1, 1, 1}, -3.f + 0.25f * -6.f * 0.5f + 2.f * 0.25f, 0.f, 0},
		{"out of reach", 0, APA_X, -500.f, {0, 0, 0, 0}, -3.f, 0.f, 0},
	};
	Bind(Hall, FVector(400, 0, 0));
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Splitter->Portal.bBlend = C.Blend;
		Splitter->Portal.Axis = C.Axis;
		Stand(Hall, FVector(C.RigX, 0, 0));
		Tick();
		EXPECT_EQ(Rig->NearestSplitter, Splitter);
		for (INT i = 0; i < 4; ++i)
		{
			SCOPED_TRACE(i);
			EXPECT_EQ(Rig->BankA[i]->CurrentSound, Hall->AmbientSounds[i]);
			EXPECT_FLOAT_EQ(Rig->BankA[i]->CurrentVolume, C.Crossing[i] ? C.ThisSide : -3.f);
			const UBOOL OtherPlays = C.Crossing[i] && C.OtherPlays;
			EXPECT_EQ(Rig->BankB[i]->CurrentSound, OtherPlays ? Yard->AmbientSounds[i] : nullptr);
			if (OtherPlays) EXPECT_FLOAT_EQ(Rig->BankB[i]->CurrentVolume, C.OtherSide);
		}
		EXPECT_EQ(Rig->AmbienceFlags & SAF_BankAActive, SAF_BankAActive);
	}
}

TEST_F(SurroundRigTest, CrossingIntoAZoneWithAnotherFirstSoundSwapsTheBanks)
{
	AEAmbianceSplitter* Splitter = AddSplitter(FVector(1000, 0, 0));
	Splitter->Portal.bBlend = 1;
	const struct
	{
		const char* Name;
		USound* YardFirst;
		UBOOL Swapped;
	} Cases[] = {{"another sound", Rumble, 1}, {"the same sound", Ambience, 0}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Yard->AmbientSounds[0] = C.YardFirst;
		Rig->AmbienceFlags = 0;
		Rig->StartedZone = nullptr;
		Bind(Hall, FVector(400, 0, 0));
		Tick();
		EXPECT_EQ(Rig->StartedZone, Hall);
		// Over the threshold the yard's side of the portal takes over.
		Stand(Yard, FVector(1400, 0, 0));
		Tick();
		EXPECT_EQ(Rig->CurrentZone, Yard);
		EXPECT_EQ(Rig->StartedZone, Yard);
		EXPECT_EQ((Rig->AmbienceFlags & SAF_BankAActive) == 0, C.Swapped);
		AESpeaker* const* Active = C.Swapped ? Rig->BankB : Rig->BankA;
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Active[i]->CurrentSound, Yard->AmbientSounds[i]) << i;
	}
}

namespace
{
	// A door above the audio, as the game's doors answer the rig.
	struct FTestDoor
	{
		AActor* Actor = nullptr;
		FAmbiencePortal Portal;
		FLOAT Openness = 0.f;
	};
	FTestDoor GTestDoor;

	UBOOL ReadTestDoor(AActor* Actor, FAmbienceDoor& Door)
	{
		if (Actor != GTestDoor.Actor) return 0;
		Door.Portal = &GTestDoor.Portal;
		Door.Point = Actor->Location + FVector(0, 0, 50);
		Door.Openness = GTestDoor.Openness;
		return 1;
	}
}

TEST_F(SurroundRigTest, ADoorMarkedForAmbienceIsAPortalAndItsOpennessLinksTheMusic)
{
	const FAmbienceDoorReader Previous = appInstallAmbienceDoorReader(&ReadTestDoor);
	// The splitter is as near as the door's point: the door, tried first, keeps its place.
	AEAmbianceSplitter* Splitter = AddSplitter(FVector(1000, 0, 50));
	GTestDoor.Actor = AddActor<AActor>(FVector(1000, 0, 0));
	GTestDoor.Portal = Splitter->Portal;
	GTestDoor.Portal.MusicLinked = 1;
	GTestDoor.Portal.Sides[0].FadeInTime = 2.f;
	GTestDoor.Portal.Sides[0].FadeOutTime = 0.f;
	GTestDoor.Openness = 0.f;
	Bind(Hall, FVector(400, 0, 50));
	ASSERT_EQ(Rig->Doors.Num(), 1);
	EXPECT_EQ(Rig->Splitters.Num(), 1);

	// The link rises from 0 over the fade-in time towards min(openness + t, 1) = 0.75.
	const FLOAT Expected[] = {0.f, 0.5f, 0.75f};
	for (FLOAT Value : Expected)
	{
		Tick();
		EXPECT_EQ(Rig->NearestDoor, GTestDoor.Actor);
		EXPECT_EQ(Rig->NearestSplitter, nullptr);
		EXPECT_FLOAT_EQ(Rig->MusicLinkValue, Value);
		EXPECT_TRUE(Rig->BankA[0]->SpeakerFlags & SPF_MusicLinked);
		EXPECT_FALSE(Rig->BankA[2]->SpeakerFlags & SPF_MusicLinked) << "it does not face the door";
		appAdvanceFrameSeconds(1.0);
	}
	EXPECT_FLOAT_EQ(Rig->BankA[0]->MusicValue, 0.75f) << "the facing speakers take the rig's value";
	// Walking away, the link falls at once (no fade-out time) and lets go.
	Stand(Hall, FVector(-900, 0, 50));
	Tick();
	Tick();
	EXPECT_FLOAT_EQ(Rig->MusicLinkValue, 0.f);
	Tick();
	for (AESpeaker* S : Rig->BankA) EXPECT_FALSE(S->SpeakerFlags & SPF_MusicLinked);
	appInstallAmbienceDoorReader(Previous);
	GTestDoor = FTestDoor();
}

// Maps set a splitter's portal and the zone's ambience through the members
// the classes register: each name lands on the field the rig reads.
TEST_F(SurroundRigTest, MapsReachThePortalAndTheZoneAmbienceThroughTheirMembers)
{
	AEAmbianceSplitter* S = AddActor<AEAmbianceSplitter>(FVector(0, 0, 0));
	const struct
	{
		UObject* Object;
		const TCHAR* Name;
		const void* Field;
	} Cases[] = {
		{S, TEXT("FrontAmbienceZones"), &S->Portal.Sides[0].Zones},
		{S, TEXT("FrontFadeOutCurve"), &S->Portal.Sides[0].FadeOutCurve},
		{S, TEXT("BackFadeDistance"), &S->Portal.Sides[1].FadeDistance},
		{S, TEXT("BackVolumeOffsets"), &S->Portal.Sides[1].VolumeOffsets},
		{S, TEXT("AmbienceOpenness"), &S->Portal.OpennessFactor},
		{S, TEXT("AmbienceAxis"), &S->Portal.Axis},
		{S, TEXT("bAmbienceBlend"), &S->Portal.bBlend},
		{S, TEXT("AmbienceMusicLinked"), &S->Portal.MusicLinked},
		{S, TEXT("AmbienceDoors"), &S->Doors},
		{Hall, TEXT("AmbientSounds"), &Hall->AmbientSounds},
		{Hall, TEXT("AmbienceVolume"), &Hall->AmbienceVolume},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Name));
		UProperty* P = C.Object->GetClass()->FindProperty(C.Name);
		ASSERT_NE(P, nullptr);
		EXPECT_EQ(P->Offset, static_cast<INT>(static_cast<const BYTE*>(C.Field) - reinterpret_cast<const BYTE*>(C.Object)));
	}
}

// The rig hears from where the player does: his controller in view mode 2,
// the device he looks through while it is in use, else his pawn.
TEST_F(SurroundRigTest, TheRigFollowsTheControllerTheViewDeviceOrThePawn)
{
	Pawn->Controller = Controller;
	Pawn->Location = FVector(100, 0, 0);
	Controller->Location = FVector(0, 300, 0);
	AActor* Device = AddActor<AActor>(FVector(-400, 0, 0));
	Bind(nullptr, Pawn->Location);
	const struct
	{
		const char* Name;
		INT ViewMode;
		AActor* ViewObject;
		DWORD ViewFlags;
		AActor* Base;
		FVector Where;
	} Cases[] = {
		{"view mode 2", 2, nullptr, 0, Controller, FVector(0, 300, 0)},
		{"the device in use", 0, Device, 1, nullptr, FVector(-400, 0, 0)},
		{"the device put away", 0, Device, 0, Pawn, FVector(100, 0, 0)},
		{"view mode 2 beats the device", 2, Device, 1, Controller, FVector(0, 300, 0)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Controller->ViewMode = C.ViewMode;
		Controller->ViewObject = C.ViewObject;
		Controller->ViewObjectFlags = C.ViewFlags;
		Tick();
		EXPECT_EQ(Rig->Base, C.Base);
		EXPECT_EQ(Rig->Location, C.Where);
		EXPECT_EQ(Rig->BankA[2]->Location, C.Where + FVector(-200, -200, 0));
	}
	Controller->ViewObject = nullptr;
}

// The rig hides while no viewport shows its menus (the HUD among them), and
// shows again once one does; before its first frames it leaves the bit alone.
TEST_F(SurroundRigTest, TheRigHidesWhileNoViewportShowsItsMenus)
{
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UClient* Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
	UViewport* Screen = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
	URigTestMenus* Menus = static_cast<URigTestMenus*>(UObject::ConstructObject(URigTestMenus::StaticClass(), GTransientPackage));
	if (Client->Viewports.FindItemIndex(Screen) == INDEX_NONE) Client->Viewports.AddItem(Screen);
	UEngine* Saved = GTheEngine;
	Rig->PostBeginPlay();
	const struct
	{
		const char* Name;
		UBOOL bEngine;
		UBOOL bClient;
		UObject* Interaction;
		UBOOL bHasMenus;
		UBOOL bHidden;
	} Cases[] = {
		{"no engine", 0, 0, nullptr, 0, 1},
		{"an engine without a client", 1, 0, nullptr, 0, 1},
		{"a viewport without menus", 1, 1, nullptr, 0, 1},
		{"menus without their package", 1, 1, Menus, 0, 1},
		{"menus to show", 1, 1, Menus, 1, 0},
		{"an interaction that is no menus", 1, 1, Client, 1, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GTheEngine = C.bEngine ? Game : nullptr;
		Game->Client = C.bClient ? Client : nullptr;
		Screen->MenuInteraction = C.Interaction;
		Menus->bHasMenus = C.bHasMenus;
		// The opposite of what the frame should leave.
		Rig->ActorFlags3 = C.bHidden ? (Rig->ActorFlags3 & ~AF3_Hidden) : (Rig->ActorFlags3 | AF3_Hidden);
		GFrameCounter = 4;
		Tick();
		EXPECT_EQ((Rig->ActorFlags3 & AF3_Hidden) != 0, !C.bHidden) << "untouched before the fifth frame";
		GFrameCounter = 5;
		Tick();
		EXPECT_EQ((Rig->ActorFlags3 & AF3_Hidden) != 0, C.bHidden != 0);
	}
	GTheEngine = Saved;
	Game->Client = nullptr;
	Screen->MenuInteraction = nullptr;
	Client->Viewports.Empty();
	delete Menus;
	delete Screen;
	delete Client;
	delete Game;
}
