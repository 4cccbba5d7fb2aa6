// Line checks per second through the actor collision hash, with 1,000 and
// 10,000 cylinder actors spread over the same area, to show how the cost grows.
#include "engine/Level/CollisionHash.h"
#include "engine/World/Primitive.h"
#include "engine/World/TraceFlags.h"
#include "engine/World/WorldHooks.h"
#include "core/Base/ChunkStack.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
	// Takes the place of an actor. Its address is passed to the hash as an AActor pointer, and the
	// access and hook classes below turn it back, so the pointer must not be read as a real
	// AActor.
	struct FBenchActor
	{
		FPrimitiveOwner View;
		DWORD Stamp = 0;
		FRotator Rotation;
	};
	// Valid only for pointers that were made from an FBenchActor.
	FBenchActor& Of(AActor* A) { return *reinterpret_cast<FBenchActor*>(A); }

	class FBenchHooks : public FWorldHooks
	{
	public:
		UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) override
		{
			Out = Of(Owner).View;
			return 1;
		}
	};

	// Answers the hash's questions about actors from FBenchActor. All actors can be hashed, count
	// as pawns and share one primitive, so the answers themselves cost little beside the hash's
	// work.
	class FBenchAccess : public FCollisionActorAccess
	{
	public:
		UPrimitive* Primitive = nullptr;
		UBOOL CanBeHashed(AActor*) override { return 1; }
		UBOOL IsPendingDelete(AActor*) override { return 0; }
		// Returned by reference, so the hash can write its mark into the actor.
		DWORD& Stamp(AActor* A) override { return Of(A).Stamp; }
		void NoteHashed(AActor*) override {}
		UPrimitive* GetPrimitive(AActor*, UBOOL) override { return Primitive; }
		UPrimitive* GetCollisionPrimitiveFor(AActor*, AActor*, DWORD, INT& Flag) override { Flag = 0; return Primitive; }
		UPrimitive* GetCollisionStaticMesh(AActor*) override { return nullptr; }
		UPrimitive* GetSimpleCollisionPrimitive(AActor*) override { return nullptr; }
		FVector GetLocation(AActor* A) override { return Of(A).View.Location; }
		FRotator GetRotation(AActor* A) override { return Of(A).Rotation; }
		void SetPlacement(AActor* A, const FVector& L, const FRotator& R) override { Of(A).View.Location = L; Of(A).Rotation = R; }
		// The radius serves for X and Y and the height for Z: here (30, 30, 60).
		FVector GetCylinderExtent(AActor* A) override { return FVector(Of(A).View.CollisionRadius, Of(A).View.CollisionRadius, Of(A).View.CollisionHeight); }
		UBOOL IsAIPawn(AActor*) override { return 0; }
		UBOOL IsPawn(AActor*) override { return 1; }
		UBOOL IsVolume(AActor*) override { return 0; }
		UBOOL IsStaticMeshEncroacher(AActor*) override { return 0; }
		void MarkTraceMetAIChannel(AActor*) override {}
	};

	void StartUp()
	{
		// Both benchmarks and all their sizes come through here, and the flag keeps GMem from
		// being initialised twice.
		static bool Ready = false;
		if (Ready) return;
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		GMem.Init(65536);
		Ready = true;
	}

	void LineChecks(benchmark::State& State, bool bExtent)
	{
		StartUp();
		// Static because the global hook pointer refers to it; the pointer is cleared again at the
		// end of the run.
		static FBenchHooks Hooks;
		appSetWorldHooks(&Hooks);
		FBenchAccess Access;
		Access.Primitive = static_cast<UPrimitive*>(UObject::ConstructObject(UPrimitive::StaticClass(), GTransientPackage));
		FCollisionHash Hash(&Access);
		const INT Count = static_cast<INT>(State.range(0));
		// Sized once and never grown, since the hash is given the addresses of these elements and
		// a reallocation would leave them dangling.
		std::vector<FBenchActor> Actors(static_cast<size_t>(Count));
		std::mt19937 Rng(7);
		std::uniform_real_distribution<FLOAT> Pos(-8000.f, 8000.f), Z(-500.f, 500.f);
		for (FBenchActor& A : Actors)
		{
			A.View.Location = FVector(Pos(Rng), Pos(Rng), Z(Rng));
			A.View.CollisionRadius = 30.f;
			A.View.CollisionHeight = 60.f;
			// Placement and size are filled in first, because the hash asks for them through
			// Access.
			Hash.AddActor(reinterpret_cast<AActor*>(&A));
		}
		std::vector<FVector> Ends;
		for (INT i = 0; i < 256; ++i) Ends.push_back(FVector(Pos(Rng), Pos(Rng), Z(Rng)));
		// A zero extent makes the check a ray; the other makes it a swept box.
		const FVector Extent = bExtent ? FVector(20, 20, 40) : FVector(0, 0, 0);
		size_t Index = 0;
		for (auto _ : State)
		{
			// Each point is a start aimed at the next one, and the index wraps, so point 255 aims
			// at point 0.
			const FVector& Start = Ends[Index % Ends.size()];
			// Rays of about 2,000 units, the reach of a weapon trace.
			const FVector End = Start + (Ends[(Index + 1) % Ends.size()] - Start).SafeNormal() * 2000.f;
			// Hits are allocated from GMem. Popping the mark each time gives that memory back, so
			// the stack doesn't grow with the iteration count.
			FChunkMark Mark(GMem);
			// The end of the line is passed before its start.
			benchmark::DoNotOptimize(Hash.ActorLineCheck(GMem, End, Start, Extent, TF_Pawns, nullptr, false));
			Mark.Pop();
			++Index;
		}
		State.SetItemsProcessed(State.iterations());
		appSetWorldHooks(nullptr);
		delete Access.Primitive;
	}

	void BM_HashRayCheck(benchmark::State& State) { LineChecks(State, false); }
	void BM_HashSweptBoxCheck(benchmark::State& State) { LineChecks(State, true); }
}

BENCHMARK(BM_HashRayCheck)->Arg(1000)->Arg(10000);
BENCHMARK(BM_HashSweptBoxCheck)->Arg(1000)->Arg(10000);
