// The traversal tests' room: the engine's box room (floor at z = -100, walls
// at 100) with special-geometry elements placed in it, a small player pawn
// and a controller of a script-side class whose move events record what they
// were offered and answer as the test says, with the move states to stand in.
#pragma once

#include "GameTestSupport.h"
#include "Level/LevelRoomFixture.h"

#include "core/Math/Rotator.h"
#include "engine/Level/GeometryElements.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <vector>

namespace traversaltest
{
	struct FOffer
	{
		FName Event;
		FVector Location{0.f, 0.f, 0.f};
		FRotator Rotation;
		INT Value = 0;
	};

	// What the events were offered, in order, and what they answer.
	std::vector<FOffer>& Offers();
	UBOOL& Answer();
	// The offers of one event.
	std::vector<FOffer> OffersOf(const TCHAR* Event);

	// The controller class with the move events and states; built once.
	UClass* ProbeControllerClass();

	inline constexpr FLOAT Floor = -100.f;

	class TraversalRoomTest : public roomtest::LevelRoomTest
	{
	public:
		void SetUp() override;
		void TearDown() override;

		// A pawn standing on the floor at (X, Y) facing Yaw: radius 10, half-height 20 standing, 14 crouched.
		void PlacePawn(FLOAT X, FLOAT Y, INT Yaw, FLOAT FeetZ = Floor);
		template <class T> T* AddElement(const FVector& A, const FVector& B, DWORD Flags = 0)
		{
			T* E = new T;
			E->PointA = A;
			E->PointB = B;
			E->ElementFlags = Flags;
			Level->GeometryTree.AddElement(E);
			return E;
		}
		template <class T> T* AddThreePoint(const FVector& A, const FVector& B, const FVector& C, DWORD Flags = 0)
		{
			T* E = AddElement<T>(A, B, Flags);
			E->PointC = C;
			return E;
		}
		void EnterState(const TCHAR* State);
		// A cylinder every trace of the player meets (a block, a pillar).
		AActor* AddBlock(const FVector& At, FLOAT Radius, FLOAT Height);

		UBOOL SavedScriptable = 0;
		AEPlayerController* C = nullptr;
		AEPawn* P = nullptr;
		UEGameSettings* S = nullptr;
	};
}
