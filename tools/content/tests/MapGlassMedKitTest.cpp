// The first map's pane of glass and med kit as the game loads them: a shot at
// the pane breaks it once and it shows crazed (its broken look is stored with
// the map), a shot without damage leaves it whole; the kit lays out its stored slots at its start, and
// its use heals the player once per item taken out, never past his health.
#include "MapGlassMedKit.h"
#include "MapWeapons.h"

#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Interactions/MedKitInteraction.h"
#include "gameplay/Objects/Glass.h"
#include "gameplay/Objects/MedKit.h"
#include "FirstMapPlay.h"

using namespace firstmapplay;
using namespace FirstMap;

namespace
{
	class FirstMapGlassMedKitTest : public FirstMapPlayTest
	{
	protected:
		// A lit player standing at At with his controller in the level.
		static APlayerController* PlayerAt(FLoadedMap& Map, const FVector& At, INT Yaw)
		{
			AEPawn* Player = PlacePlayer(Map, At);
			if (!Player) return nullptr;
			Player->SetRotation(FRotator(0, Yaw, 0));
			APlayerController* C = Cast<APlayerController>(Map.Level->SpawnActor(APlayerController::StaticClass(), NAME_None, At, FRotator(0, Yaw, 0)));
			if (!C) return nullptr;
			C->Pawn = Player;
			Player->Controller = C;
			return C;
		}
		template <class T> static T* FindNamedMesh(ULevel* Level, const TCHAR* Mesh)
		{
			for (AActor* A : Level->Actors)
				if (T* Found = Cast<T>(A); Found && Found->StaticMesh && Found->StaticMesh->GetFName() == FName(Mesh)) return Found;
			return nullptr;
		}
	};

	TEST_F(FirstMapGlassMedKitTest, AShotAtThePaneBreaksItOnce)
	{
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Level);
		ALevelInfo* Info = Map.Level->GetLevelInfo();
		Info->SetBegunPlay(1);
		AEGlass* Pane = FindNamedMesh<AEGlass>(Map.Level, TEXT("RoomAGlassPane"));
		ASSERT_NE(nullptr, Pane);
		// The engine's load hands every actor its level information first.
		Pane->LevelInfo = Info;
		ASSERT_EQ(Pane->DamageMeshes.Num(), 1) << "its broken look is stored with the map";
		UStaticMesh* Crazed = Pane->DamageMeshes(0).Mesh;
		ASSERT_NE(nullptr, Crazed);
		EXPECT_EQ(Pane->BreakSpeed, GlassPaneBreakSpeed);
		ASSERT_EQ(Pane->HitPoints, GlassPaneHitPoints);

		// The player stands in front of it; his shots meet it as the hand gun's hit tells its target.
		APlayerController* C = PlayerAt(Map, FVector(GlassPaneAt.X + 150.f, GlassPaneAt.Y, RoomAFloor + 84.f), 32768);
		ASSERT_NE(nullptr, C);
		APawn* Shooter = C->Pawn;
		const FVector HitLocation(GlassPaneAt.X + GlassPaneHalfSize.Y, GlassPaneAt.Y, GlassPaneAt.Z);
		const FVector HitNormal(1.f, 0.f, 0.f);
		UStaticMesh* Clear = Pane->StaticMesh;
		const struct
		{
			const char* What;
			INT Damage;
			INT HitPointsAfter;
			UBOOL bCrazed;
		} Shots[] = {
			{"a shot without damage", 0, GlassPaneHitPoints, 0},
			{"the hand gun's shot", HandGunDamage, 0, 1},
			{"another shot at the broken pane", HandGunDamage, 0, 1},
		};
		INT Breaks = 0;
		for (const auto& S : Shots)
		{
			SCOPED_TRACE(S.What);
			const INT Before = Pane->HitPoints;
			// Put back what a second break would change, so only a break shows.
			if (Pane->HitPoints == 0) Pane->StaticMesh = Clear;
			FTakeDamageParms P;
			P.Damage = S.Damage;
			P.Instigator = Shooter;
			P.HitLocation = HitLocation;
			P.HitNormal = HitNormal;
			P.Momentum = FVector(-1.f, 0.f, 0.f);
			appRaiseTakeDamage(Pane, P);
			EXPECT_EQ(Pane->HitPoints, S.HitPointsAfter);
			if (Before > 0 && Pane->HitPoints == 0)
			{
				++Breaks;
				EXPECT_EQ(Pane->StaticMesh, Crazed) << "broken, it shows crazed";
			}
			else
				EXPECT_EQ(Pane->StaticMesh, Clear) << (Before == 0 ? "a broken pane is not broken again" : "still whole");
			EXPECT_EQ(Pane->DamagePercent >= 100.f, S.bCrazed != 0);
		}
		EXPECT_EQ(Breaks, 1);
	}

	TEST_F(FirstMapGlassMedKitTest, TheMedKitHealsThePlayerOncePerItem)
	{
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Level);
		ALevelInfo* Info = Map.Level->GetLevelInfo();
		Info->SetBegunPlay(1);
		AEMedKit* Kit = FindActor<AEMedKit>(Map.Level);
		ASSERT_NE(nullptr, Kit);
		ASSERT_EQ(Kit->ItemSlots.Num(), 2) << "its slots are stored with the map";
		EXPECT_NE(nullptr, Kit->ItemSlots(0).Mesh);
		AEMedKitInteraction* Use = nullptr;
		for (AActor* A : Map.Level->Actors)
			if (AEMedKitInteraction* U = Cast<AEMedKitInteraction>(A); U && U->BoundKit() == Kit) Use = U;
		ASSERT_NE(nullptr, Use) << "the kit's use rides on it";
		Kit->LevelInfo = Use->LevelInfo = Info;
		// At the normal difficulty an item heals by the kit's own amount.
		Info->MissionDifficulty = 2;
		Kit->PostBeginPlay();
		ASSERT_EQ(Kit->Items.Num(), MedKitItems) << "the items laid out in the stored slots";

		const FVector Front = MedKitAt + FVector(0.f, -60.f, RoomAFloor + 84.f - MedKitAt.Z);
		APlayerController* C = PlayerAt(Map, Front, MedKitYaw + 32768);
		ASSERT_NE(nullptr, C);
		APawn* Player = C->Pawn;
		const INT Max = AEMedKitInteraction::MaxHealthOf(Player);
		ASSERT_GT(Max, 40);
		Player->Health = Max - 40;
		Use->InitInteract(C, 0);
		EXPECT_EQ(Use->MedKitUser, C);
		// Script's animation labels call these, in this order.
		const struct
		{
			const TCHAR* Action;
			INT Health;
			INT ItemsLeft;
		} Steps[] = {
			{TEXT("Heal"), Max - 40, 2},
			{TEXT("GrabMedic"), Max - 40, 1},
			{TEXT("Heal"), Max - 40 + MedKitHeal, 1},
			{TEXT("Heal"), Max - 40 + MedKitHeal, 1},
			{TEXT("ReplaceMedic"), Max - 40 + MedKitHeal, 1},
			{TEXT("GrabMedic"), Max - 40 + MedKitHeal, 0},
			{TEXT("Heal"), Max, 0},
			{TEXT("GrabMedic"), Max, 0},
			{TEXT("Heal"), Max, 0},
		};
		INT Step = 0;
		for (const auto& S : Steps)
		{
			SCOPED_TRACE(Step++);
			Use->InteractInput(FString(S.Action), 1, 0, 0, 1);
			EXPECT_EQ(Player->Health, S.Health);
			EXPECT_EQ(Kit->ItemCount, S.ItemsLeft);
			EXPECT_EQ(Kit->Items.Num(), S.ItemsLeft);
		}
		Use->StopInteract(C);
		EXPECT_TRUE(Use->IsPendingDelete()) << "an emptied kit offers its use no more";
	}
}
