// The crane desk, the cruise missile, the car, the helicopter and the
// animated object stored in a map and in a saved game: their settings, part
// records and references come back, and what they built at their start is
// neither lost nor built twice; a speech dispatcher keeps its lines and speakers.
#include "GameplayTestSupport.h"
#include "Session/TestMapFixture.h"

#include "ai/Manager/Speech.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/GameEngine.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Objects/AnimatedObject.h"
#include "gameplay/Objects/Car.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CruiseMissileHead.h"
#include "gameplay/Objects/CryoTank.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "gameplay/Objects/EKeyPad.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/Helicopter.h"
#include "gameplay/Objects/Turret.h"
#include "engine/Render/Texture.h"

namespace
{
	// Goes through the actors in level order and passes over those waiting for deletion. It gives
	// null when there is none, so callers assert the result before using it.
	template <class T> T* FirstOf(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (T* A = Cast<T>(Level->Actors(i)); A && !A->IsPendingDelete()) return A;
		return nullptr;
	}
	// Uses the same filter as FirstOf. It serves to show that parts built at the start are there
	// once and not doubled by a load.
	template <class T> INT CountOf(ULevel* Level)
	{
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (T* A = Cast<T>(Level->Actors(i)); A && !A->IsPendingDelete()) ++N;
		return N;
	}
}

class DeviceMapTest : public maptest::LoadMapRoundTrip
{
};

TEST_F(DeviceMapTest, AMapAndASavedGameBringTheDevicesBackWithTheirRecordsAndParts)
{
	FURL URL;
	// The builder writes settings and records but no built parts. The cable, hatch, keypad and
	// part actors checked later must therefore come from the devices' own start after loading.
	URL.Map = maptest::Wide(WriteMap(TEXT("DeviceMap"), 0, [](maptest::FTestMap& Map) {
		// Created inside the map's package, so the meshes are stored with the map and the
		// references to them can be resolved on loading.
		auto Mesh = [&Map]() { return static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), Map.Package)); };
		AECraneController* Desk = Map.Add<AECraneController>();
		Desk->Rail = Map.Add<AEGameplayObject>();
		Desk->LilRail = Map.Add<AEGameplayObject>();
		Desk->Claw = Map.Add<AEGameplayObject>();
		Desk->RailRange = 300.f;
		Desk->ClawBottom = 400.f;
		Desk->CraneFlags = CRANEF_Automatic;
		Desk->InputFlags = CRANEIF_AlternateClaw;
		Desk->CableMesh = Mesh();

		AECruiseMissile* Missile = Map.Add<AECruiseMissile>();
		// The records differ in what they hold: the hatch has a mesh and a place, the payload only
		// a mesh.
		Missile->HatchDesc.Mesh = Mesh();
		Missile->HatchDesc.RelativeLocation = FVector(1, 2, 3);
		Missile->PayloadDesc.Mesh = Mesh();
		Missile->HatchTravel = 20.f;
		Missile->Countdown = 7.f;

		AECar* Car = Map.Add<AECar>();
		// Only records 4 and 9 get a mesh. After loading, those two must have an actor, with 9
		// based on 4, while record 0 without a mesh must have none.
		Car->CarParts[4].Mesh = Mesh();
		Car->CarParts[9].Mesh = Mesh();
		Car->CarParts[9].RelativeRotation = FRotator(0, 500, 0);
		FDevicePart Extra;
		Extra.Mesh = Mesh();
		Extra.RelativeLocation = FVector(0, 0, 9);
		Car->ExtraPartRecords.AddItem(Extra);

		AEHelicopter* Heli = Map.Add<AEHelicopter>();
		// One filled record among empty ones: Parts[2] has to be built and Parts[0] has to stay
		// null.
		Heli->PartRecords[2].Mesh = Mesh();
		Heli->PartRecords[2].RotationRate = FRotator(0, 0, 30000);
		Heli->HoverFlags = HELIF_Hovering;

		AEAnimatedObject* Animated = Map.Add<AEAnimatedObject>();
		FAnimatedAttachment Carried;
		// The carried actor is another actor of the same map, so the reference inside the record
		// has to be led to the loaded actor.
		Carried.AttachedActor = Map.Add<AEGameplayObject>();
		Carried.AttachBone = FName(TEXT("Hand"));
		Carried.RelativeLocation = FVector(4, 5, 6);
		Animated->Attachments.AddItem(Carried);
		Animated->AnimFlags = ANIMF_StartHidden;

		// Each look a different triple, so a store that kept only the count or the first triple shows.
		AETurret* Turret = Map.Add<AETurret>();
		for (INT s = 0; s < 2; ++s)
		{
			// The names run from Look0_0 to Look1_2, first the look and then the skin, so the
			// check can tell from a name whether a skin came back in its own place.
			FTurretStateSkins Look;
			for (INT k = 0; k < 3; ++k)
				Look.Skins[k] = static_cast<UMaterial*>(UObject::ConstructObject(UTexture::StaticClass(), Map.Package,
					FName(*FString::Printf(TEXT("Look%i_%i"), s, k))));
			Turret->StateSkins.AddItem(Look);
		}

	})).c_str();

	// Run once on the loaded map and once on the loaded save with the same expectations. The trace
	// adds which of the two failed to every message.
	const auto Check = [](ULevel* Level, const char* When) {
		SCOPED_TRACE(When);
		AECraneController* Desk = FirstOf<AECraneController>(Level);
		ASSERT_NE(Desk, nullptr);
		EXPECT_NE(Desk->Rail, nullptr);
		EXPECT_NE(Desk->Claw, nullptr);
		EXPECT_NE(Desk->Cable, nullptr) << "the cable it spawned";
		EXPECT_FLOAT_EQ(Desk->RailRange, 300.f);
		EXPECT_FLOAT_EQ(Desk->ClawBottom, 400.f);
		EXPECT_EQ(Desk->CraneFlags, static_cast<DWORD>(CRANEF_Automatic));
		EXPECT_EQ(Desk->InputFlags, static_cast<DWORD>(CRANEIF_AlternateClaw));
		EXPECT_NE(Desk->CableMesh, nullptr);

		AECruiseMissile* Missile = FirstOf<AECruiseMissile>(Level);
		ASSERT_NE(Missile, nullptr);
		EXPECT_NE(Missile->HatchDesc.Mesh, nullptr);
		EXPECT_EQ(Missile->HatchDesc.RelativeLocation, FVector(1, 2, 3));
		EXPECT_FLOAT_EQ(Missile->HatchTravel, 20.f);
		EXPECT_FLOAT_EQ(Missile->Countdown, 7.f);
		ASSERT_NE(Missile->Hatch, nullptr);
		// The built hatch must use the very mesh its record refers to, not just some mesh.
		EXPECT_EQ(Missile->Hatch->StaticMesh, Missile->HatchDesc.Mesh);
		EXPECT_NE(Missile->Keypad, nullptr);
		EXPECT_NE(Missile->Interaction2, nullptr);
		// The missile builds its two sides when it starts. If it built them again after the saved
		// game was loaded, with the stored ones there too, this would count 4.
		EXPECT_EQ(CountOf<AEMissileInteraction>(Level), 2) << "its two sides, once";

		AECar* Car = FirstOf<AECar>(Level);
		ASSERT_NE(Car, nullptr);
		EXPECT_NE(Car->CarParts[9].Mesh, nullptr);
		EXPECT_EQ(Car->CarParts[9].RelativeRotation, FRotator(0, 500, 0));
		ASSERT_EQ(Car->ExtraPartRecords.Num(), 1);
		EXPECT_EQ(Car->ExtraPartRecords(0).RelativeLocation, FVector(0, 0, 9));
		ASSERT_NE(Car->CarPartActors[9], nullptr);
		// Shows the order of building as well: the door's actor has to exist before the pane can
		// be based on it.
		EXPECT_EQ(Car->CarPartActors[9]->Base, Car->CarPartActors[4]) << "the pane hangs from its door";
		EXPECT_EQ(Car->CarPartActors[0], nullptr);
		ASSERT_EQ(Car->ExtraPartActors.Num(), 1);
		EXPECT_NE(Car->ExtraPartActors(0), nullptr);

		AEHelicopter* Heli = FirstOf<AEHelicopter>(Level);
		ASSERT_NE(Heli, nullptr);
		EXPECT_EQ(Heli->PartRecords[2].RotationRate, FRotator(0, 0, 30000));
		EXPECT_EQ(Heli->HoverFlags, static_cast<DWORD>(HELIF_Hovering));
		ASSERT_NE(Heli->Parts[2], nullptr);
		EXPECT_EQ(Heli->Parts[0], nullptr);
		EXPECT_NE(Heli->Searchlight, nullptr);

		AEAnimatedObject* Animated = FirstOf<AEAnimatedObject>(Level);
		ASSERT_NE(Animated, nullptr);
		ASSERT_EQ(Animated->Attachments.Num(), 1);
		EXPECT_NE(Animated->Attachments(0).AttachedActor, nullptr);
		EXPECT_EQ(Animated->Attachments(0).AttachBone, FName(TEXT("Hand")));
		EXPECT_EQ(Animated->Attachments(0).RelativeLocation, FVector(4, 5, 6));
		EXPECT_EQ(Animated->AnimFlags, static_cast<DWORD>(ANIMF_StartHidden));

		AETurret* Turret = FirstOf<AETurret>(Level);
		ASSERT_NE(Turret, nullptr);
		ASSERT_EQ(Turret->StateSkins.Num(), 2);
		for (INT s = 0; s < 2; ++s)
			for (INT k = 0; k < 3; ++k)
			{
				UMaterial* Skin = Turret->StateSkins(s).Skins[k];
				ASSERT_NE(Skin, nullptr) << "look " << s << " skin " << k;
				// Compared by name because loading creates new objects, so the pointers from the
				// time of writing mean nothing here.
				EXPECT_EQ(coretest::Narrow(Skin->GetName()), "Look" + std::to_string(s) + "_" + std::to_string(k));
			}
	};
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	// Shows the loader's own error text when the map does not load, and stops before the level is
	// used.
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	Check(Loaded->GetLevel(), "from the map");

	// Kept in a named string because SaveGame and LoadGame are given a pointer to its characters.
	// The cast relies on TCHAR being 16 bits wide, like char16_t.
	const std::u16string SaveFile = maptest::Wide(Env.Dir / "Devices.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// Loading the game puts a new level in place, so it is taken from the engine again; Loaded
	// belongs to the level before.
	Check(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel(), "from the saved game");
}

TEST_F(DeviceMapTest, ASpeechDispatcherKeepsItsLinesAndSpeakersInAMapAndASavedGame)
{
	FURL URL;
	URL.Map = maptest::Wide(WriteMap(TEXT("SpeechMap"), 0, [](maptest::FTestMap& Map) {
		AESpeechDispatcher* Speech = Map.Add<AESpeechDispatcher>();
		Speech->DispatcherFlags = 1;
		// Two speakers, so that the check can ask whether they came back as two different pawns
		// and not one stored twice.
		Speech->Speakers.AddItem(Map.Add<APawn>());
		Speech->Speakers.AddItem(Map.Add<APawn>());
		// Each line different in every field, so a store that kept one field or one line shows.
		FSpeechLine Line;
		Line.LineName = FName(TEXT("Greeting"));
		Line.LineKind = SPEECHKIND_Second;
		// AddItem stores a copy, so Line can be changed and added again. The first entry keeps its
		// flags at 0 although Line is marked as used further down.
		Speech->Lines.AddItem(Line);
		Line.LineName = FName(TEXT("Farewell"));
		Line.LineKind = SPEECHKIND_Any;
		Line.LineFlags = SPEECHLINE_Used;
		Speech->Lines.AddItem(Line);
	})).c_str();

	const auto Check = [](ULevel* Level, const char* When) {
		SCOPED_TRACE(When);
		AESpeechDispatcher* Speech = FirstOf<AESpeechDispatcher>(Level);
		ASSERT_NE(Speech, nullptr);
		EXPECT_EQ(Speech->DispatcherFlags, 1u);
		ASSERT_EQ(Speech->Speakers.Num(), 2);
		EXPECT_NE(Speech->Speakers(0), nullptr);
		EXPECT_NE(Speech->Speakers(1), nullptr);
		EXPECT_NE(Speech->Speakers(0), Speech->Speakers(1));
		// Asks for the second speaker, so a search that looked at the first entry alone would
		// fail. It also needs the loaded reference to be the same pawn object.
		EXPECT_EQ(AESpeechDispatcher::FindFor(Level->Actors, Speech->Speakers(1)), Speech) << "a speaker finds its dispatcher";
		ASSERT_EQ(Speech->Lines.Num(), 2);
		EXPECT_EQ(Speech->Lines(0).LineName, FName(TEXT("Greeting")));
		EXPECT_EQ(Speech->Lines(0).LineKind, SPEECHKIND_Second);
		EXPECT_EQ(Speech->Lines(0).LineFlags, 0u);
		EXPECT_EQ(Speech->Lines(1).LineName, FName(TEXT("Farewell")));
		EXPECT_EQ(Speech->Lines(1).LineKind, SPEECHKIND_Any);
		EXPECT_EQ(Speech->Lines(1).LineFlags, static_cast<DWORD>(SPEECHLINE_Used));
		BYTE First = SPEECHKIND_First;
		// The greeting serves the second kind only. The farewell would serve any kind but is
		// marked as used, so nothing is left for the first kind; had the used flag been lost, this
		// would be true.
		EXPECT_FALSE(Speech->HasLine(First)) << "the any-kind line is used up, the other serves the second kind";
	};
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	Check(Loaded->GetLevel(), "from the map");

	const std::u16string SaveFile = maptest::Wide(Env.Dir / "Speech.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	Check(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel(), "from the saved game");
}

// Follows the marker's reference count through a save. Two holders, the head and the selected
// button, must be counted once each before saving, after loading and through further selections.
TEST_F(DeviceMapTest, AMissileHeadsMarkerKeepsOneReferencePerHolderThroughASavedGame)
{
	FURL URL;
	URL.Map = maptest::Wide(WriteMap(TEXT("MissileHeadMap"), 0, [](maptest::FTestMap& Map) {
		AECruiseMissile* Missile = Map.Add<AECruiseMissile>();
		Missile->HatchDesc.Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), Map.Package));
		AECruiseMissileHead* Head = Map.Add<AECruiseMissileHead>();
		for (INT m = 0; m < 8; ++m)
			Head->ButtonMeshes.AddItem(static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), Map.Package)));
		// The marker is written into the map with a name but with no holder set up here; InitHead
		// and Select bring the references after loading.
		Head->Marker = UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), Map.Package, FName(TEXT("HeadMarker")));
	})).c_str();
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	AECruiseMissile* Missile = FirstOf<AECruiseMissile>(Loaded->GetLevel());
	AECruiseMissileHead* Head = FirstOf<AECruiseMissileHead>(Loaded->GetLevel());
	ASSERT_NE(Missile, nullptr);
	ASSERT_NE(Head, nullptr);
	// Ties the head to the missile and its first side, which must happen before a button can be
	// selected.
	Head->InitHead(Missile, Missile->Interaction1, nullptr);
	Head->Select(1);
	UProjectorRenderInfo* Marker = Cast<UProjectorRenderInfo>(Head->Marker);
	ASSERT_NE(Marker, nullptr);
	// Asserted, because the comparison after loading says something only if the count was right
	// when the game was saved.
	ASSERT_EQ(Marker->RefCount, 2) << "the head and the selected button";

	const std::u16string SaveFile = maptest::Wide(Env.Dir / "MissileHead.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// Head and marker are looked up again, as the pointers from before belong to the level that
	// the load replaced.
	Head = FirstOf<AECruiseMissileHead>(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel());
	ASSERT_NE(Head, nullptr);
	Marker = Cast<UProjectorRenderInfo>(Head->Marker);
	ASSERT_NE(Marker, nullptr);
	// HeldMarker has to come back as well as Marker, because it records that the head has its
	// reference already. The count of 2 below includes it.
	EXPECT_EQ(Head->HeldMarker, Marker) << "the head's own reference came back with it";
	ASSERT_EQ(Head->Buttons.Num(), 4);
	EXPECT_EQ(Marker->RefCount, 2);
	EXPECT_TRUE(Head->Buttons(Head->CurrentChoice)->Projectors.ContainsItem(Marker)) << "the selected button shows it again";
	// Each further selection moves the button's reference; the head takes none more.
	for (INT Step = 0; Step < 3; ++Step)
	{
		// Passes 1, 0 and 1, so the selection is moved with both values. Each move must release
		// the old button's reference as it takes the new one, or the count would leave 2.
		Head->Select(Step != 1);
		EXPECT_EQ(Marker->RefCount, 2) << "step " << Step;
		// Looks at all four buttons, so a marker left behind on the old button shows even if the
		// count happens to be right.
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Head->Buttons(i)->Projectors.ContainsItem(Marker), i == Head->CurrentChoice) << Step << " " << i;
	}
}

TEST_F(DeviceMapTest, ACryoTankKeepsItsFormulaColoursAndEnteredPairsInAMapAndASavedGame)
{
	FURL URL;
	URL.Map = maptest::Wide(WriteMap(TEXT("CryoMap"), 0, [](maptest::FTestMap& Map) {
		AECryoTank* Tank = Map.Add<AECryoTank>();
		Tank->PairCount = 2;
		// Each pair and list different, so a store that kept one of them, or the count alone, shows.
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Red, CRYO_Aqua});
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Violet, CRYO_Blue});
		// A half pair: side A has injected red and the partner's half is still open. It must come
		// back open, so that the partner can go on after loading.
		Tank->EnteredPairs.AddItem(FCryoColorPair{CRYO_Red, CRYO_None});
		// Side A gets three colours and side B two, so lists that were swapped or shared would
		// differ in length.
		for (BYTE C : {CRYO_Green, CRYO_Red, CRYO_Violet}) Tank->SideAColors.AddItem(C);
		for (BYTE C : {CRYO_Yellow, CRYO_Aqua}) Tank->SideBColors.AddItem(C);
		AECryoTankSide* Side = Map.Add<AECryoTankSide>();
		Tank->SideA = Side;
		// Every slot gets its own number, 1 for the first, 2 for the second and so on, so a dose
		// that landed in another slot is noticed.
		for (INT i = 0; i < CRYO_SlotCount; ++i) Side->SlotDoses[i] = i + 1;
		Side->GaugeScale = 0.75f;
	})).c_str();
	const auto Check = [](ULevel* Level, const char* When) {
		SCOPED_TRACE(When);
		AECryoTank* Tank = FirstOf<AECryoTank>(Level);
		ASSERT_NE(Tank, nullptr);
		ASSERT_EQ(Tank->Formula.Num(), 2);
		// The outer brackets are needed: without them the macro would take the comma inside the
		// braces as the start of another argument.
		EXPECT_EQ(Tank->Formula(0), (FCryoColorPair{CRYO_Red, CRYO_Aqua}));
		EXPECT_EQ(Tank->Formula(1), (FCryoColorPair{CRYO_Violet, CRYO_Blue}));
		// The count must be checked before the entry is read, since an empty list has no entry 0.
		ASSERT_EQ(Tank->EnteredPairs.Num(), 1);
		EXPECT_EQ(Tank->EnteredPairs(0), (FCryoColorPair{CRYO_Red, CRYO_None}));
		ASSERT_EQ(Tank->SideAColors.Num(), 3);
		EXPECT_EQ(Tank->SideAColors(2), CRYO_Violet);
		ASSERT_EQ(Tank->SideBColors.Num(), 2);
		EXPECT_EQ(Tank->SideBColors(0), CRYO_Yellow);
		ASSERT_NE(Tank->SideA, nullptr);
		// Reads the doses through the tank's SideA, so it proves both that the reference was
		// restored and that the side kept its values.
		for (INT i = 0; i < CRYO_SlotCount; ++i) EXPECT_EQ(Tank->SideA->SlotDoses[i], i + 1) << i;
		EXPECT_FLOAT_EQ(Tank->SideA->GaugeScale, 0.75f);
	};
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	Check(Loaded->GetLevel(), "from the map");
	const std::u16string SaveFile = maptest::Wide(Env.Dir / "Cryo.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// Checks the level after saving and loading with the same expectations, this time on state
	// that was loaded, started and stored once already.
	Check(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel(), "from the saved game");
}
