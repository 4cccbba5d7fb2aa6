// A level for the navigation mesh's tests: solid axis-aligned boxes that line
// checks hit (grown by the check's extent), zones as boxes too, and a log of
// what the mesh reported and asked the level to do.
#pragma once

#include "ai/NavMesh/NavWorld.h"

#include "core/Base/Strings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace navtest
{
	// With Actor left null, a box still blocks lines, but the hit it gives names no actor.
	struct FSolid
	{
		FVector Min, Max;
		AActor* Actor = nullptr;
	};

	struct FZoneBox
	{
		FVector Min, Max;
		INT Zone;
	};

	class FBoxWorld : public FNavWorld
	{
	public:
		std::vector<FSolid> Solids;
		std::vector<FZoneBox> Zones;
		// Ordered pairs, so each direction is its own entry: {1, 2} answers a question from 1 to 2
		// but not from 2 to 1.
		std::vector<std::pair<INT, INT>> Connected, Seen;
		std::vector<AActor*> Doors;
		std::vector<std::pair<AActor*, AActor*>> Links;
		std::vector<std::u16string> Reports;
		std::vector<std::u16string> Events;
		TArray<FVector> SeparatorPoints;
		TArray<FNavDoorSwitch> Switches;
		INT LineChecks = 0;

		void AddSolid(const FVector& Min, const FVector& Max, AActor* Actor = nullptr) { Solids.push_back({Min, Max, Actor}); }

		// Finds the earliest entry into a grown box. The flags and the last actor are ignored, so
		// every solid blocks every check, and on a miss Hit is left untouched.
		UBOOL LineBlocked(FNavLineHit& Hit, const FVector& Start, const FVector& End, const FVector& Extent, DWORD, AActor*) override
		{
			++LineChecks;
			// An accepted entry time is below 1, so 2 lets the first hit through.
			FLOAT Best = 2.f;
			const FSolid* HitSolid = nullptr;
			for (const FSolid& S : Solids)
			{
				// Slab test of the segment against the box grown by the extent.
				FLOAT T0 = 0.f, T1 = 1.f;
				UBOOL Miss = 0;
				for (INT a = 0; a < 3 && !Miss; ++a)
				{
					const FLOAT P = Start[a], D = End[a] - Start[a];
					const FLOAT Lo = S.Min[a] - Extent[a], Hi = S.Max[a] + Extent[a];
					// A segment that does not move along this axis would divide by zero below; it
					// misses only if it lies outside the slab, and lying on a face counts as
					// inside.
					if (D == 0.f)
					{
						if (P < Lo || P > Hi) Miss = 1;
						continue;
					}
					// Going from 0 to 100 against a box from 40 to 60 with extent 10, the slab is
					// 30 to 70, so A is 0.3 and B is 0.7. Going backwards they come out reversed,
					// hence the swap.
					FLOAT A = (Lo - P) / D, B = (Hi - P) / D;
					if (A > B) std::swap(A, B);
					T0 = std::max(T0, A);
					T1 = std::min(T1, B);
					if (T0 > T1) Miss = 1;
				}
				// A line that only reaches a face at its very end does not cross it.
				if (!Miss && T0 < 1.f && T0 < Best)
				{
					Best = T0;
					HitSolid = &S;
				}
			}
			if (!HitSolid) return 0;
			Hit.Time = Best;
			// The place of the line's centre, short of the box by the extent: 30 in the example
			// above, not 40.
			Hit.Location = Start + (End - Start) * Best;
			Hit.Actor = HitSolid->Actor;
			return 1;
		}
		INT ZoneOf(const FVector& P) const override
		{
			// Where zone boxes overlap the one added first wins; a point outside them all is in
			// zone 0.
			for (const FZoneBox& Z : Zones)
				if (P.X >= Z.Min.X && P.X <= Z.Max.X && P.Y >= Z.Min.Y && P.Y <= Z.Max.Y && P.Z >= Z.Min.Z && P.Z <= Z.Max.Z) return Z.Zone;
			return 0;
		}
		UBOOL ZoneConnects(INT From, INT To) const override
		{
			return std::find(Connected.begin(), Connected.end(), std::make_pair(From, To)) != Connected.end();
		}
		UBOOL ZoneSees(INT From, INT To) const override { return std::find(Seen.begin(), Seen.end(), std::make_pair(From, To)) != Seen.end(); }
		void Report(const FString& Message) override { Reports.push_back(std::u16string(*Message)); }
		UBOOL IsDoor(AActor* Actor) const override { return std::find(Doors.begin(), Doors.end(), Actor) != Doors.end(); }
		AActor* LinkedActor(AActor* Actor) const override
		{
			for (const auto& L : Links)
				if (L.first == Actor) return L.second;
			return nullptr;
		}
		UBOOL IsPendingDelete(AActor*) const override { return 0; }
		void AreaSeparatorPoints(TArray<FVector>& Out) const override { Out = SeparatorPoints; }
		// Hands out the world's own array, so whatever the caller changes there shows up in
		// Switches.
		TArray<FNavDoorSwitch>* DoorSwitches() override { return &Switches; }
		void SetCollision(AActor*, UBOOL On) override { Events.push_back(On ? u"collision on" : u"collision off"); }
		void RebuildCollision() override { Events.push_back(u"collision rebuilt"); }
		void SwitchGeometry(FName Name, UBOOL On) override { Events.push_back(std::u16string(*Name) + (On ? u" on" : u" off")); }
		void NotifyDoorSwitch(AActor*) override { Events.push_back(u"door notified"); }
		void BeginPendingMove(AActor* Actor, const FVector& Location, const FRotator& Rotation) override
		{
			Events.push_back(u"glide");
			// The pose is set within the call, so a test needs no frames to pass before it looks
			// at the result.
			SetPose(Actor, Location, Rotation);
		}
		void NotifyNavMeshChanged(UENavMesh*) override { Events.push_back(u"replan"); }
	};
}
