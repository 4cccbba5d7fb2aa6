// The game's script package as the game meets it: read from the assembled
// tree by a program that has built none of its classes itself, so every
// class its properties are made of has to come from the loader's lookups.
#include "game/Rules/GameScriptClasses.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/SkeletalMesh.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Render/Texture.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionPattern.h"
#include "gameplay/Rules/ETextureManager.h"
#include "gameplay/Inventory/EGoggle.h"
#include "../GameHudTextures.h"
#include "engine/Level/PlayerController.h"
#include "core/Base/OutputDevice.h"
#include "EngineTestSupport.h"
#include "GameLogin.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
	// The object system with the game's native classes and the script package, read from the tree.
	class GamePackageInTheGameTree : public ::testing::Test
	{
	protected:
		enginetest::FEngineEnvironment Env{ "" };
		const std::string File = std::string(GH_GAME_DIR) + "/System/TesseraGame.u";
		UPackage* Package = nullptr;

		void SetUp() override
		{
			appInstallNativeSymbolLookups();
			ASSERT_GT(appRegisterStaticClasses(), 0);
			Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		}
		UClass* LoadClass(const TCHAR* Name)
		{
			return Cast<UClass>(appLoadObjectByPath(UClass::StaticClass(), Package, Name, enginetest::Wide(File).c_str(), LOAD_None));
		}
	};
}

TEST_F(GamePackageInTheGameTree, RulesClassNamesTheControllerAndPawnClassesOfItsFile)
{
	UClass* Game = LoadClass(TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, Game) << File;
	struct FCase
	{
		const TCHAR* Property;
		const TCHAR* Names;
	};
	const FCase Cases[] = {
		{TEXT("PlayerControllerClass"), TEXT("GHPlayerController")},
		{TEXT("DefaultPawnClass"), TEXT("GHPawn")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Property));
		// Loaded as the kind it was saved as; another kind would be read as the wrong layout.
		UClassProperty* P = Cast<UClassProperty>(Game->FindProperty(C.Property));
		ASSERT_NE(nullptr, P);
		UClass* Named = *reinterpret_cast<UClass**>(Game->GetDefaults() + P->Offset);
		ASSERT_NE(nullptr, Named);
		EXPECT_STREQ(enginetest::Narrow(C.Names).c_str(), enginetest::Narrow(Named->GetName()).c_str());
		EXPECT_EQ(Package, Named->GetOuter());
	}
}

TEST_F(GamePackageInTheGameTree, ThePlayersPawnHasASkinnedBodyThatIdles)
{
	UClass* Pawn = LoadClass(TEXT("GHPawn"));
	ASSERT_NE(nullptr, Pawn) << File;
	UObjectProperty* MeshProperty = Cast<UObjectProperty>(Pawn->FindProperty(TEXT("Mesh")));
	UByteProperty* DrawType = Cast<UByteProperty>(Pawn->FindProperty(TEXT("DrawType")));
	ASSERT_NE(nullptr, MeshProperty);
	ASSERT_NE(nullptr, DrawType);
	EXPECT_EQ(Pawn->GetDefaults()[DrawType->Offset], 2) << "drawn as a mesh";
	USkeletalMesh* Body = Cast<USkeletalMesh>(*reinterpret_cast<UObject**>(Pawn->GetDefaults() + MeshProperty->Offset));
	ASSERT_NE(nullptr, Body);
	EXPECT_GE(Body->Bones.Num(), 10);
	EXPECT_GE(Body->BoneKindIndex[BONE_Pelvis], 0) << "bones carry the character's names";
	// The look turns the head, neck and upper spine; the legs bend from thigh to toe and the right arm to its hand.
	EXPECT_EQ(Body->TurnBoneA, Body->BoneKindIndex[BONE_Head]);
	for (const INT Mark : { Body->TurnBoneA, Body->TurnBoneB, Body->TurnBoneC, Body->TurnBoneD }) EXPECT_GE(Mark, 0);
	EXPECT_EQ(Body->FootChainA[3], Body->BoneKindIndex[BONE_LeftToe]);
	EXPECT_EQ(Body->FootChainB[3], Body->BoneKindIndex[BONE_RightToe]);
	EXPECT_EQ(Body->HandChain[2], Body->BoneKindIndex[BONE_RightHand]);
	for (INT i = 0; i < 4; ++i) EXPECT_GE(Body->FootChainA[i], 0) << i;
	for (INT i = 0; i < 3; ++i) EXPECT_GE(Body->HandChain[i], 0) << i;
	ASSERT_GT(Body->Sections.Num(), 0);
	for (const FSkinSection& S : Body->Sections) EXPECT_LE(S.BoneMap.Num(), FSkinSection::MAX_SECTION_BONES);
	EXPECT_GT(Body->SkinStream.Vertices.Num(), 0);
	ASSERT_NE(nullptr, Body->DefaultAnimation);
	FMeshAnimSeq* Idle = Body->DefaultAnimation->FindSequence(FName(TEXT("Idle")));
	ASSERT_NE(nullptr, Idle);
	EXPECT_GT(Idle->Words[1], 1);
	EXPECT_EQ(Body->DefaultAnimation->Motions.Num(), Body->DefaultAnimation->Sequences.Num());
}

// Every animation of the pawn's base set is a cycle of its body, standing and crouched: a
// missing one would leave its posture without motion (and its speed ratio without a length).
TEST_F(GamePackageInTheGameTree, ThePawnsBaseSetNamesCyclesOfItsBody)
{
	UClass* Pawn = LoadClass(TEXT("GHPawn"));
	ASSERT_NE(nullptr, Pawn) << File;
	UObjectProperty* MeshProperty = Cast<UObjectProperty>(Pawn->FindProperty(TEXT("Mesh")));
	ASSERT_NE(nullptr, MeshProperty);
	USkeletalMesh* Body = Cast<USkeletalMesh>(*reinterpret_cast<UObject**>(Pawn->GetDefaults() + MeshProperty->Offset));
	ASSERT_TRUE(Body && Body->DefaultAnimation);
	const struct { const TCHAR* Property; const char* Sequence; } Cases[] = {
		{TEXT("IdleAnim"), "Idle"}, {TEXT("WalkAnim"), "Walk"}, {TEXT("RunAnim"), "Run"},
		{TEXT("CrouchIdleAnim"), "CrouchIdle"}, {TEXT("CrouchWalkAnim"), "CrouchWalk"}, {TEXT("CrouchRunAnim"), "CrouchWalk"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Property));
		UProperty* P = Pawn->FindProperty(C.Property);
		ASSERT_NE(nullptr, P);
		const FName Named = *reinterpret_cast<const FName*>(Pawn->GetDefaults() + P->Offset);
		EXPECT_STREQ(C.Sequence, enginetest::Narrow(*Named).c_str());
		FMeshAnimSeq* Seq = Body->DefaultAnimation->FindSequence(Named);
		ASSERT_NE(nullptr, Seq);
		EXPECT_GT(Seq->Words[1], 1) << "a cycle of several frames";
	}
}

// The first map as the game plays it, from the tree: its player logged in and
// animated, the level saved as a saved game is and read back. Every object of
// the game's own packages that the level refers to has to be public, or the
// saver refuses the whole file.
TEST_F(GamePackageInTheGameTree, TheFirstMapWithItsPlayerSavesAndLoadsBack)
{
	RegisterTesseraNames();
	UClass* GameClass = LoadClass(TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, GameClass) << File;
	const std::string Map = std::string(GH_GAME_DIR) + "/Data/Maps/Courtyard.gh3";
	ULevel* Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), UObject::CreatePackage(nullptr, TEXT("Courtyard")),
		TEXT("MyLevel"), enginetest::Wide(Map).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Level) << Map;
	const UBOOL SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	Level->SetActorCollision(1);
	Level->GetLevelInfo()->SetBegunPlay(1);
	AActor* Game = Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
	ASSERT_NE(nullptr, Game);
	FString Error;
	APlayerController* Player = firstmapplay::RaiseLogin(Game, Error);
	ASSERT_NE(nullptr, Player) << enginetest::Narrow(Error);
	ASSERT_NE(nullptr, Player->Pawn);
	ASSERT_NE(nullptr, Player->Pawn->Mesh) << "the pawn wears its class's body";
	// A few frames of play: the body's animation set goes into the pawn's mesh instance.
	for (INT Frame = 0; Frame < 3; ++Frame) Level->Tick(2, 1.f / 30.f);
	ASSERT_NE(nullptr, Player->Pawn->MeshInstance);
	// Asked for a sequence, the instance links the body's animation set, which the save then refers to.
	Player->Pawn->PlayAnim(0, FName(TEXT("Idle")), 1.f, 0.f, 1);
	// A frame of the mission, as its pattern's tick runs it.
	for (AActor* A : Level->Actors)
		if (A && A->GetClass()->GetFName() == FName(MISSION_PATTERN_CLASS)) appMissionPatternFrame(A, 1.f / 30.f);
	GIsScriptable = SavedScriptable;
	// In the middle of the mission: its first goal done, its clock running, the HUD up.
	UEMissionManager* Mission = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, Mission) << "the mission started with the play";
	ASSERT_EQ(2, Mission->Goals.Num());
	Mission->SetGoalState(MISSION_GOAL_REACH_ZONE, MGS_Completed);
	Mission->MissionTimer = 287.5f;
	Mission->AddStat(MISSION_STAT_ALARM, nullptr);
	Mission->OpenPages.AddItem(0x5eed);

	const std::string Saved = Env.Dir / "FirstMap.sav";
	UBOOL Written;
	{
		// As a saved game is written: the animation states go with it.
		appCaptureAnimSnapshots(Level);
		const UBOOL Form = GSaveGameSerialize, Render = GIsSaveGame;
		GSaveGameSerialize = GIsSaveGame = 1;
		Written = appSavePackage(Level->GetOuter(), Level, 0, enginetest::Wide(Saved).c_str());
		GSaveGameSerialize = Form;
		GIsSaveGame = Render;
		appReleaseAnimSnapshots(Level);
	}
	ASSERT_TRUE(Written) << enginetest::Narrow(appGetLastRecordedError());

	ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), UObject::CreatePackage(nullptr, TEXT("CourtyardSaved")),
		TEXT("MyLevel"), enginetest::Wide(Saved).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Back);
	INT Bodies = 0;
	for (AActor* A : Back->Actors)
		if (APawn* P = Cast<APawn>(A); P && P->Mesh == Player->Pawn->Mesh) ++Bodies;
	EXPECT_GE(Bodies, 1) << "the saved pawn wears the game package's body";

	UEMissionManager* Loaded = nullptr;
	for (AActor* A : Back->Actors)
		if (APlayerController* C = Cast<APlayerController>(A)) Loaded = appMissionManagerOf(C);
	ASSERT_NE(nullptr, Loaded) << "the save kept the player's mission";
	ASSERT_NE(Mission, Loaded);
	ASSERT_EQ(Mission->Goals.Num(), Loaded->Goals.Num());
	for (INT i = 0; i < Mission->Goals.Num(); ++i)
	{
		EXPECT_EQ(enginetest::Narrow(*Mission->Goals(i).Key), enginetest::Narrow(*Loaded->Goals(i).Key));
		EXPECT_EQ(enginetest::Narrow(*Mission->Goals(i).Text1), enginetest::Narrow(*Loaded->Goals(i).Text1));
		EXPECT_EQ(Mission->Goals(i).State, Loaded->Goals(i).State);
		EXPECT_EQ(Mission->Goals(i).Points, Loaded->Goals(i).Points);
	}
	EXPECT_EQ(MGS_Completed, Loaded->FindGoal(MISSION_GOAL_REACH_ZONE)->State);
	EXPECT_FLOAT_EQ(287.5f, Loaded->MissionTimer) << "the same clock";
	EXPECT_EQ(MR_Running, Loaded->MissionResult);
	EXPECT_EQ(1, Loaded->GetStatCount(MISSION_STAT_ALARM));
	EXPECT_EQ(Loaded->GetOuter(), static_cast<UObject*>(Loaded->Owner)) << "its owner is the loaded controller";
	ASSERT_EQ(1, Loaded->OpenPages.Num());
	EXPECT_EQ(DWORD(0x5eed), Loaded->OpenPages(0)) << "the HUD's page goes with the mission";
}

// The guard as the game meets him in the first map: his body and mind of the
// classes the map brings, with the unconscious state they kept through the
// save, and his body answering the close action's traces through the body he wears.
TEST_F(GamePackageInTheGameTree, TheFirstMapsGuardIsStruckByTheCloseActionAndLiesUnconscious)
{
	RegisterTesseraNames();
	// As the game's engine starts: a body's bounds follow its actor, so the level's hash files it where it stands.
	appInstallActorLinks();
	UClass* GameClass = LoadClass(TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, GameClass) << File;
	const std::string Map = std::string(GH_GAME_DIR) + "/Data/Maps/Courtyard.gh3";
	ULevel* Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), UObject::CreatePackage(nullptr, TEXT("CourtyardStrike")),
		TEXT("MyLevel"), enginetest::Wide(Map).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Level) << Map;
	const UBOOL SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	Level->SetActorCollision(1);
	Level->GetLevelInfo()->SetBegunPlay(1);
	AActor* Game = Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
	ASSERT_NE(nullptr, Game);
	FString Error;
	APlayerController* Player = firstmapplay::RaiseLogin(Game, Error);
	ASSERT_NE(nullptr, Player) << enginetest::Narrow(Error);
	APawn* Body = Player->Pawn;
	ASSERT_NE(nullptr, Body);
	APawn* Guard = nullptr;
	for (AActor* A : Level->Actors)
		if (APawn* P = Cast<APawn>(A); P && P != Body && P->Controller && P->GetClass()->GetFName() == FName(TEXT("GHGuard"))) Guard = P;
	ASSERT_NE(nullptr, Guard) << "a guard of the map's class";
	AController* Mind = Guard->Controller;
	EXPECT_EQ(Mind->GetClass()->GetFName(), FName(TEXT("GHGuardController")));
	// The player steps up behind him, facing him.
	const FVector Behind(Guard->Location.X - (Body->CollisionRadius + Guard->CollisionRadius + 20.f), Guard->Location.Y,
		Guard->Location.Z - Guard->CollisionHeight + Body->CollisionHeight);
	ASSERT_TRUE(Level->FarMoveActor(Body, Behind, 0, 1));
	Body->SetRotation(FRotator(0, 0, 0));
	Guard->Velocity = FVector(80.f, 0.f, 0.f);
	UFunction* Tick = Player->FindFunction(FName(TEXT("PlayerTick")));
	UProperty* Button = Player->GetClass()->FindProperty(TEXT("bCloseAction"));
	ASSERT_NE(nullptr, Tick);
	ASSERT_NE(nullptr, Button);
	reinterpret_cast<BYTE*>(Player)[Button->Offset] = 1;
	struct { FLOAT DeltaTime; } Parms{1.f / 30.f};
	appCallScriptEvent(Player, Tick, &Parms);
	GIsScriptable = SavedScriptable;
	const FName Out(TEXT("s_Unconscious"));
	EXPECT_TRUE(Guard->IsInState(Out)) << "his body lies unconscious";
	EXPECT_TRUE(Mind->IsInState(Out)) << "and so does his mind";
	EXPECT_EQ(Guard->Velocity, FVector(0.f, 0.f, 0.f)) << "stopped where he stood";
}

// The render device fills its three vision grids once, from the first level it
// draws (the front end's, or a map started from the command line): each map
// gives them their 64 x 64 pictures of 4-byte texels.
TEST_F(GamePackageInTheGameTree, EveryMapGivesTheVisionGridsTheirPictures)
{
	for (const char* Map : {"menu", "Courtyard"})
	{
		SCOPED_TRACE(Map);
		const std::string Path = std::string(GH_GAME_DIR) + "/Data/Maps/" + Map + ".gh3";
		ULevel* Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), UObject::CreatePackage(nullptr, enginetest::Wide(std::string("GridCheck") + Map).c_str()),
			TEXT("MyLevel"), enginetest::Wide(Path).c_str(), LOAD_None));
		ASSERT_NE(nullptr, Level) << Path;
		ALevelInfo* Info = Level->GetLevelInfo();
		ASSERT_NE(nullptr, Info);
		for (INT Entry : {31, 34, 37})
		{
			SCOPED_TRACE(Entry);
			ASSERT_LT(Entry, Info->EffectTextures.Num());
			UTexture* Picture = Info->EffectTextures(Entry);
			ASSERT_NE(nullptr, Picture);
			EXPECT_EQ(Picture->Format, TEXFMT_RGBA8);
			ASSERT_GE(Picture->Mips.Num(), 1);
			EXPECT_EQ(Picture->Mips(0).USize, 64);
			EXPECT_EQ(Picture->Mips(0).VSize, 64);
			Picture->Mips(0).Data.Load();
			EXPECT_EQ(Picture->Mips(0).Data.Bytes.Num(), 64 * 64 * 4);
		}
	}
}

// The goggles lie in the solo map the game ships, with their two modes; the
// co-operative map leaves them out, so that its two players start alike.
TEST_F(GamePackageInTheGameTree, TheSoloMapAloneLaysOutTheGoggles)
{
	const struct
	{
		const char* Map;
		INT Goggles;
	} Maps[] = {{"Courtyard", 1}, {"CourtyardCoop", 0}};
	for (const auto& M : Maps)
	{
		SCOPED_TRACE(M.Map);
		const std::string Path = std::string(GH_GAME_DIR) + "/Data/Maps/" + M.Map + ".gh3";
		ULevel* Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), UObject::CreatePackage(nullptr, enginetest::Wide(std::string("GogglesCheck") + M.Map).c_str()),
			TEXT("MyLevel"), enginetest::Wide(Path).c_str(), LOAD_None));
		ASSERT_NE(nullptr, Level) << Path;
		INT Count = 0;
		for (AActor* A : Level->Actors)
			if (AEGoggle* G = Cast<AEGoggle>(A))
			{
				++Count;
				EXPECT_STREQ("GHGoggles", enginetest::Narrow(G->GetClass()->GetName()).c_str());
				EXPECT_EQ(G->Visions.Num(), 2);
			}
		EXPECT_EQ(Count, M.Goggles);
	}
}

// The HUD's texture table comes back with the package, found by its name: its
// entries with their rectangles on the one sheet, and the solid patch white
// where the canvas fills its rectangles from.
TEST_F(GamePackageInTheGameTree, TheHudsTextureTableKeepsItsEntriesAndItsSolidPatch)
{
	UETextureManager* Manager = Cast<UETextureManager>(
		appLoadObjectByPath(UETextureManager::StaticClass(), Package, HUD_TEXTURE_MANAGER, enginetest::Wide(File).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Manager) << File;
	ASSERT_EQ(Manager->Entries.Num(), static_cast<INT>(std::size(HudSheet::Entries)));
	for (INT i = 0; i < Manager->Entries.Num(); ++i)
	{
		const FTextureEntry& E = Manager->Entries(i);
		const HudSheet::FRect& R = HudSheet::Entries[i];
		SCOPED_TRACE(enginetest::Narrow(R.Name));
		EXPECT_STREQ(enginetest::Narrow(*E.Name).c_str(), enginetest::Narrow(R.Name).c_str());
		EXPECT_FLOAT_EQ(E.U, R.U);
		EXPECT_FLOAT_EQ(E.V, R.V);
		EXPECT_FLOAT_EQ(E.UL, R.UL);
		EXPECT_FLOAT_EQ(E.VL, R.VL);
		EXPECT_NE(E.Texture, nullptr);
		EXPECT_EQ(E.Texture, Manager->Entries(0).Texture) << "one sheet for every entry";
	}
	EXPECT_EQ(Manager->EntryAt(Manager->Entries.Num()), nullptr) << "past the end is no entry";
	const FTextureEntry* Solid = Manager->SolidFill();
	ASSERT_NE(Solid, nullptr);
	UTexture* Sheet = Cast<UTexture>(Solid->Texture);
	ASSERT_NE(Sheet, nullptr);
	ASSERT_GT(Sheet->Mips.Num(), 0);
	// Texels are read when something draws them.
	Sheet->Mips(0).Data.Load();
	const TArray<BYTE>& Texels = Sheet->Mips(0).Data.Bytes;
	ASSERT_EQ(Texels.Num(), HudSheet::Size * HudSheet::Size * 4);
	for (INT y = 0; y < static_cast<INT>(Solid->VL); ++y)
		for (INT x = 0; x < static_cast<INT>(Solid->UL); ++x)
		{
			const INT At = ((y + static_cast<INT>(Solid->V)) * HudSheet::Size + x + static_cast<INT>(Solid->U)) * 4;
			EXPECT_EQ(Texels(At) & Texels(At + 1) & Texels(At + 2) & Texels(At + 3), 255) << x << ", " << y;
		}
}
