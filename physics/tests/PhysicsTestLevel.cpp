/*
 * Sets up and tears down the physics side of a fake level for tests. The constructor hangs a data
 * object on the level and builds its world, which must exist before a floor or body is added.
 * Crates get their settings first, then their body.
 */
#include "PhysicsTestLevel.h"

#include "core/Base/OutputDevice.h"
#include "engine/Level/PhysicsConstants.h"
#include "platform/physicskit/KitListener.h"

IMPLEMENT_CLASS(AHkTestCrate)
IMPLEMENT_CLASS(AHkHoldingPawn)

void AHkTestCrate::HkContactPointAdded(const KitContactEvent& Event)
{
	++ContactsAdded;
	Touches.emplace_back(Event.BodyA, Event.BodyB);
}

FPhysicsLevel::FPhysicsLevel()
{
	// Only the physics world stops the crates: the fake level's own floor goes.
	Level->Boxes.clear();
	Data = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), Level);
	Level->PhysicsData = Data;
	Data->BuildPhysicsWorld(Level);
}

FPhysicsLevel::~FPhysicsLevel()
{
	// Walks a copy of the list, so ending a body may change RigidBodyActors mid-loop. Bodies end
	// while the world is still set.
	for (AActor* Actor : std::vector<AActor*>(Data->RigidBodyActors.begin(), Data->RigidBodyActors.end())) appHkTermBody(Actor);
	Data->SetWorld(nullptr);
	Level->PhysicsData = nullptr;
}

void FPhysicsLevel::AddFloorTo(UHkLevelData* Data)
{
	TArray<FVector> Vertices;
	Vertices.AddItem(FVector(-1000.f, -1000.f, 0.f));
	Vertices.AddItem(FVector(1000.f, -1000.f, 0.f));
	Vertices.AddItem(FVector(1000.f, 1000.f, 0.f));
	Vertices.AddItem(FVector(-1000.f, 1000.f, 0.f));
	TArray<INT> Indices;
	// Both triangles share the 0-2 diagonal and wind counter-clockwise seen from above.
	for (INT I : {0, 1, 2, 0, 2, 3}) Indices.AddItem(I);
	FMatrix Identity;
	for (INT i = 0; i < 4; ++i) Identity.M[i][i] = 1.f;
	Data->AddStaticMesh(Vertices, Indices, Identity);
}

UEHkRigidBody* FPhysicsLevel::GiveCrateBody(AActor* Actor, UObject* Outer)
{
	UEHkRigidBody* Body = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), Outer);
	Body->Mass = 10.f;
	Body->Restitution = 0.6f;
	Body->ShapeType = HKST_Box;
	// Half sizes: 24 plus the radius of 1 gives 25 each way, 50 across.
	Body->ShapeExtent = FVector(24.f, 24.f, 24.f);
	Body->ShapeRadius = 1.f;
	appHkSetPhysicsObject(Actor, Body);
	Actor->Physics = PM_RigidBody;
	return Body;
}

AHkTestCrate* FPhysicsLevel::SpawnCrate(const FVector& At, UBOOL bInit)
{
	AHkTestCrate* Crate = Spawn<AHkTestCrate>(At);
	GiveCrateBody(Crate, Level);
	// Without bInit, a test can still alter the settings before the body is made from them.
	if (bInit) appHkInitBody(Crate, 0);
	return Crate;
}

UEHkRigidBody* FPhysicsLevel::BodyOf(AActor* Actor)
{
	// Null when the actor's physics object is of another class.
	return Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor));
}
