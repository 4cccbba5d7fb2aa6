// What the devices hand a zone gather: their own mesh and damage stages, then
// the meshes of the parts they build, only when the gather's zones see them,
// each mesh once and never one with nothing to draw.
#include "GameplayTestSupport.h"

#include "engine/Mesh/StaticMesh.h"
#include "engine/World/ZoneMask.h"
#include "gameplay/Objects/Car.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CruiseMissileHead.h"
#include "gameplay/Objects/Detonator.h"
#include "gameplay/Objects/Helicopter.h"
#include "gameplay/Objects/IFVTank.h"

#include <functional>

using gameplaytest::GameplayRoomTest;

namespace
{
	class VisibleMeshesTest : public GameplayRoomTest
	{
	protected:
		UStaticMesh* NewMesh(UBOOL bDrawn)
		{
			UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			// Three zeroed vertices are enough for a mesh to count as having something to draw;
			// their positions do not matter here. Without them the mesh is the empty kind, which
			// must never be listed.
			if (bDrawn) Mesh->VertexStream.Vertices.AddZeroed(3);
			return Mesh;
		}
	};

	// Puts a drawn mesh (twice where the device has room) and an empty one into the device's part slots.
	using FFill = std::function<void(AActor*, UStaticMesh* Drawn, UStaticMesh* Empty)>;

	// One row of the device table. Fill receives an actor of Class, and its casts are unchecked,
	// so the two must name the same type.
	struct FDeviceCase
	{
		const char* Name;
		UClass* Class;
		FFill Fill;
		// The head is on its user's screen: it lists its buttons whatever the zones.
		UBOOL bAlwaysSeen;
	};
}

TEST_F(VisibleMeshesTest, DevicesListTheMeshesOfTheirPartsOnlyWhenSeen)
{
	const FDeviceCase Cases[] = {
		{"crane desk", AECraneController::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh*) { static_cast<AECraneController*>(A)->CableMesh = D; }, 0},
		{"control stick", AECraneControllerStick::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				static_cast<AECraneControllerStick*>(A)->StickPartDesc.Mesh = D;
				static_cast<AECraneControllerStick*>(A)->ButtonPartDesc.Mesh = E;
			}, 0},
		{"missile", AECruiseMissile::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				static_cast<AECruiseMissile*>(A)->HatchDesc.Mesh = E;
				static_cast<AECruiseMissile*>(A)->PayloadDesc.Mesh = D;
			}, 0},
		{"missile head", AECruiseMissileHead::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				TArray<UStaticMesh*>& M = static_cast<AECruiseMissileHead*>(A)->ButtonMeshes;
				// Meshes the device already has by default are dropped, because the test counts
				// the whole result.
				M.Empty();
				M.AddItem(D);
				M.AddItem(E);
				// A null slot and then a repeat of the drawn mesh: the walk must pass over the
				// first and not list the second again.
				M.AddItem(nullptr);
				M.AddItem(D);
			}, 1},
		{"car", AECar::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				AECar* Car = static_cast<AECar*>(A);
				// Uses the last of the fixed slots, while the drawn mesh goes into the extra
				// records, twice, to show that those are searched too and that repeats are merged.
				Car->CarParts[CAR_PartCount - 1].Mesh = E;
				FDevicePart Extra;
				Extra.Mesh = D;
				Car->ExtraPartRecords.AddItem(Extra);
				Car->ExtraPartRecords.AddItem(Extra);
			}, 0},
		{"detonator", AEDetonator::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				TArray<UStaticMesh*>& M = static_cast<AEDetonator*>(A)->DetonatorMeshes;
				M.Empty();
				// The empty mesh comes first, so a walk that gave up at it would miss the drawn
				// one behind it.
				M.AddItem(E);
				M.AddItem(D);
			}, 0},
		{"helicopter", AEHelicopter::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				static_cast<AEHelicopter*>(A)->PartRecords[1].Mesh = D;
				static_cast<AEHelicopter*>(A)->PartRecords[3].Mesh = E;
			}, 0},
		{"armoured vehicle", AEIFVTank::StaticClass(),
			[](AActor* A, UStaticMesh* D, UStaticMesh* E) {
				static_cast<AEIFVTank*>(A)->HullPart.Mesh = E;
				static_cast<AEIFVTank*>(A)->CannonPart.Mesh = D;
			}, 0},
	};
	UStaticMesh* Own = NewMesh(1);
	UStaticMesh* Stage = NewMesh(1);
	FZoneMask Seen;
	// Only zone 4 is in the mask, so a device in zone 5 counts as unseen.
	Seen.Add(4);
	for (const FDeviceCase& C : Cases)
		for (const INT Zone : {4, 5})
		{
			AEGameplayObject* Device = static_cast<AEGameplayObject*>(Place(C.Class, FVector(0, 0, 0)));
			ASSERT_NE(Device, nullptr) << C.Name;
			// With this flag the device is judged by the single zone number set on the next line,
			// so the test can move it in and out of view without moving the actor.
			Device->ActorFlags3 |= AF3_SingleZone;
			Device->Region.ZoneNumber = Zone;
			Device->StaticMesh = Own;
			FDamageMesh Broken;
			Broken.Mesh = Stage;
			// Left with exactly one damage stage, so the expected total holds for every class in
			// the table.
			Device->DamageMeshes.Empty();
			Device->DamageMeshes.AddItem(Broken);
			UStaticMesh* Drawn = NewMesh(1);
			UStaticMesh* Empty = NewMesh(0);
			C.Fill(Device, Drawn, Empty);
			TArray<UStaticMesh*> List;
			const UBOOL bSeen = Zone == 4;
			// The return value follows visibility; for the device that is always seen it is true
			// in both zones.
			EXPECT_EQ(Device->CollectVisibleMeshes(List, Seen), bSeen || C.bAlwaysSeen) << C.Name << " zone " << Zone;
			const UBOOL bParts = bSeen || C.bAlwaysSeen;
			// The always-seen device lists its parts only, even in zone 4: neither its own mesh
			// nor its damage stage is expected.
			const UBOOL bBody = bSeen && !C.bAlwaysSeen;
			EXPECT_EQ(List.FindItemIndex(Drawn) != INDEX_NONE, bParts) << C.Name << " zone " << Zone;
			EXPECT_EQ(List.FindItemIndex(Own) != INDEX_NONE, bBody) << C.Name << " zone " << Zone;
			EXPECT_EQ(List.FindItemIndex(Stage) != INDEX_NONE, bBody) << C.Name << " zone " << Zone;
			EXPECT_EQ(List.FindItemIndex(Empty), INDEX_NONE) << C.Name << ": a mesh with nothing to draw";
			// A seen car gives 1 part and 2 body meshes, so 3, and an unseen one 0. The missile
			// head gives 1 in either zone. The exact total also catches duplicates and strays that
			// the searches above would miss.
			EXPECT_EQ(List.Num(), (bParts ? 1 : 0) + (bBody ? 2 : 0)) << C.Name << " zone " << Zone << ": each mesh once";
		}
}

TEST_F(VisibleMeshesTest, GatheringAResourceSaysWhetherOneWasGiven)
{
	UStaticMesh* Drawn = NewMesh(1);
	UStaticMesh* Empty = NewMesh(0);
	// The result and the list answer different questions: an empty mesh counts as given, yet it is
	// not listed. Only a null pointer returns 0.
	const struct { UStaticMesh* Mesh; UBOOL bGiven; INT Listed; } Cases[] = {{Drawn, 1, 1}, {Empty, 1, 0}, {nullptr, 0, 0}};
	for (const auto& C : Cases)
	{
		TArray<UStaticMesh*> List;
		EXPECT_EQ(appGatherResource(C.Mesh, List), C.bGiven);
		EXPECT_EQ(List.Num(), C.Listed);
		// Gathering the same mesh again must leave the list as it was.
		appGatherResource(C.Mesh, List);
		EXPECT_EQ(List.Num(), C.Listed) << "listed once";
	}
}
