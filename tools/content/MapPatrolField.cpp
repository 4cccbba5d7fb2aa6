#include "MapPatrolField.h"
#include "MapNavMesh.h"
#include "MapNpcs.h"
#include "MapPatterns.h"
#include "MapPhysics.h"
#include "MapWriter.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"

#include <algorithm>
#include <vector>

// Inside the namespace its own names come first, whichever map's names another file brings in.
namespace PatrolField
{
	namespace
	{
		// A pawn's centre stands this high above the floor.
		constexpr FLOAT StandingHeight = 84.f;

		// The side of the centred block of cells Count guards fill, row by row.
		INT BlockSide(INT Count)
		{
			INT Side = 1;
			while (Side * Side < Count) ++Side;
			return Side;
		}

		FMapLayout Layout()
		{
			FMapLayout L;
			L.ZoneCount = 2;
			L.Spaces.push_back({FVector(-HalfWidth, -HalfWidth, Floor), FVector(HalfWidth, HalfWidth, Ceiling), 1});
			return L;
		}

		bool PlaceGuards(ULevel* Level, INT Count, FString& Error)
		{
			if (!appPlaceAIManager(Level, PlayerStart, Error)) return false;
			for (INT i = 0; i < Count; ++i)
			{
				const FVector C = CellCentre(i, Count);
				// Neighbouring guards go round their squares in opposite senses, so they do not walk in step.
				const FLOAT Turn = (i % 2) ? -1.f : 1.f;
				const FirstMap::FPatrolStop Stops[] = {
					{C + FVector(-PatrolReach, -PatrolReach, 0.f), PatrolWait, 16384},
					{C + FVector(PatrolReach, -Turn * PatrolReach, 0.f), 0.f, 0},
					{C + FVector(PatrolReach, PatrolReach, 0.f), PatrolWait, 49152},
					{C + FVector(-PatrolReach, Turn * PatrolReach, 0.f), 0.f, 0},
				};
				const FString Name = FString::Printf(TEXT("FieldPatrol%i"), i);
				const FVector Start = C + FVector(-PatrolReach, 0.f, 0.f);
				if (!appPlaceGuard(Level, Start, 0, FName(*Name), Stops, static_cast<INT>(ARRAY_COUNT(Stops)), Error)) return false;
			}
			return appGiveNpcsSoldierPatterns(Level, Error) && appPlaceFirstMapNavMeshActor(Level, Error) && appBuildMapPhysicsWorld(Level, Error);
		}

		ULevel* BuildLevel(UObject* Package, INT Count, FString& Error)
		{
			if (Count < 0 || Count > MaxGuards)
			{
				Error = FString::Printf(TEXT("the patrol field holds 0 to %i guards, not %i"), MaxGuards, Count);
				return nullptr;
			}
			const FMapLayout Field = Layout();
			FMapLevelPlan Plan{Field, TEXT("PatrolField.gh3"), PlayerStart, {}, {}};
			// No lamp and no ambient light: the guards look at the player on every
			// turn, and he stays too dark to be noticed, so they keep walking.
			Plan.Surfaces = [](UObject*, ULevel* Level, FString&)
			{
				Level->GetLevelInfo()->AmbientBrightness = 0;
				return true;
			};
			Plan.Actors = [Count](UObject*, ULevel* Level, FString& Error) { return PlaceGuards(Level, Count, Error); };
			return appBuildMapLevel(Package, Plan, Error);
		}

		bool BuildNavMesh(UObject* Package, ULevel* Level, FString& Error)
		{
			// A walker's centre keeps its radius from the walls; the mesh lies just above the floor.
			constexpr FLOAT Radius = 32.f, Lift = 2.f, Step = 0.5f * CellSize;
			std::vector<FLOAT> Lines;
			for (INT i = 0; i <= 2 * CellsPerSide; ++i)
				Lines.push_back(std::clamp(-HalfWidth + static_cast<FLOAT>(i) * Step, -HalfWidth + Radius, HalfWidth - Radius));
			return appBuildFloorNavMesh(Package, Level, Lines, Lines, Floor + Lift, Error) != nullptr;
		}
	}

	FVector CellCentre(INT Index, INT Count)
	{
		const INT Side = BlockSide(Count);
		const INT First = (CellsPerSide - Side) / 2;
		const INT Column = First + Index % Side, Row = First + Index / Side;
		return FVector(-HalfWidth + (static_cast<FLOAT>(Column) + 0.5f) * CellSize, -HalfWidth + (static_cast<FLOAT>(Row) + 0.5f) * CellSize,
			Floor + StandingHeight);
	}
}

ULevel* appBuildPatrolFieldLevel(UObject* Package, INT Count, FString& Error)
{
	return PatrolField::BuildLevel(Package, Count, Error);
}

bool appBuildPatrolFieldNavMesh(UObject* Package, ULevel* Level, FString& Error)
{
	return PatrolField::BuildNavMesh(Package, Level, Error);
}

bool appWritePatrolFieldMap(const FString& Filename, const TCHAR* PackageName, INT Count, FString& Error)
{
	UObject* Package = UObject::CreatePackage(nullptr, PackageName);
	ULevel* Level = Package ? appBuildPatrolFieldLevel(Package, Count, Error) : nullptr;
	if (!Level)
	{
		if (Error.IsEmpty()) Error = TEXT("the patrol field's package could not be made");
		return false;
	}
	return appBuildPatrolFieldNavMesh(Package, Level, Error) && appSaveMapPackage(Package, Level, Filename, Error);
}
