/*
 * Builds a level's physics world, fills it with fixed collision bodies, advances it in fixed steps
 * and copies the results back to the actors. BuildPhysicsWorld creates the world and its filters
 * and hands it to SetWorld before any geometry is added, because AddStaticMesh puts its bodies
 * into the current World and does nothing without one. Actors enter and leave the simulation
 * through the Add and Remove methods, and StepPhysicsWorld walks those lists after each world
 * step. Destroy releases the world and then empties the lists.
 */
#include "physics/World/HkLevelData.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Bodies/HkActorBody.h"
#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/World/HkEngineFilter.h"
#include "physics/World/HkMeshShape.h"
#include "physics/World/HkTransforms.h"
#include "physics/World/VortanEntityListener.h"

#include "core/System/FileManager.h"
#include "core/System/OutputDeviceFile.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <cmath>
#include <functional>
#include <string>

IMPLEMENT_CLASS(UHkLevelData)

namespace
{
	// Classes asked for by name (a package's imports, other libraries) are this very class, not a look-alike.
	const UBOOL GUHkLevelDataInstalled = appInstallStaticClassAccessor(TEXT("UHkLevelData"), &UHkLevelData::StaticClass);
}

namespace
{
	constexpr FLOAT StepsPerSecond = 60.f;
	// More steps than a second holds are run all the same, and said.
	constexpr INT MaxQuietSteps = 60;
	constexpr FLOAT TreeFitTolerance = 0.01f;
	constexpr uint32_t StaticCollisionWord = 1;

	// Null both for a null actor and for one whose physics object is no rigid body, so a body
	// found also proves that the actor exists.
	UEHkRigidBody* RigidBodyOf(AActor* Actor)
	{
		return Actor ? Cast<UEHkRigidBody>(appHkGetPhysicsObject(Actor)) : nullptr;
	}

	void Mark(const char* Label) { KitPerformanceMonitor().Mark(Label); }

	void AppendUnlessPending(TArray<AActor*>& List, AActor* Actor)
	{
		if (Actor && !Actor->IsPendingDestroy()) List.AddItem(Actor);
	}
}

void UHkLevelData::StepPhysicsWorld(FLOAT DeltaSeconds)
{
	// A frame time that is no finite, non-negative number would leave the
	// accumulator where no step ever runs again (NaN), or run steps for ever.
	if (!std::isfinite(DeltaSeconds) || DeltaSeconds < 0.f) DeltaSeconds = 0.f;
	// Time short of a whole step is carried over to the next frame. An accumulator of 0.04 gives 2
	// steps, while 0.016 passes the threshold but truncates to 0 steps and stays for later.
	StepAccumulator += DeltaSeconds;
	if (StepAccumulator < HK_STEP_THRESHOLD) return;
	// Truncation toward zero of a value that is at least 0.015 here: no cap on the count,
	// the main loop's clamp of the frame time bounds it.
	const INT Steps = appTruncToInt(StepAccumulator * StepsPerSecond);
	if (Steps > MaxQuietSteps && GLog) GLog->Logf(TEXT("The physics world runs %i steps in one frame of %f s"), Steps, DeltaSeconds);
	for (INT Step = 0; Step < Steps; ++Step)
	{
		Mark("TtVE:\tStep");
		// With no actors listed the world stands still and SimulatedTime with it, but the
		// accumulator is still drained below, so idle time is not caught up later. The test is
		// repeated for each step because KeyframedActors is emptied by the first one.
		const UBOOL bLive = World && (RigidBodyActors.Num() + RagdollActors.Num() + KeyframedActors.Num()) > 0;
		if (bLive)
		{
			World->Step(HK_STEP_SECONDS);
			SimulatedTime += HK_STEP_SECONDS;
			Mark("TtVE:\tPost Step World");
			Mark("TtVE:\tZero Keyframes");
			for (INT i = 0; i < KeyframedActors.Num(); ++i)
			{
				UEHkRigidBody* Body = RigidBodyOf(KeyframedActors(i));
				if (!Body || !Body->KitBody || !Body->KitBody->IsActive()) continue;
				// A keyframed body keeps its velocity for one step only; left alone it would
				// travel on in the next.
				Body->KitBody->SetLinearVelocity(KitVector());
				Body->KitBody->SetAngularVelocity(KitVector());
			}
			// Keyframed actors are listed for a single step and have to be added again for
			// another.
			KeyframedActors.Empty();
			Mark("Et");
			Mark("TtVE:\tUpdate RigidBody TMs");
			for (INT i = 0; i < RigidBodyActors.Num(); ++i)
			{
				AActor* Actor = RigidBodyActors(i);
				UEHkRigidBody* Body = RigidBodyOf(Actor);
				// A body at rest is skipped, so its actor keeps its place and its last velocity.
				if (!Body || !Body->KitBody || !Body->KitBody->IsActive()) continue;
				const KitTransform T = Body->KitBody->GetTransform();
				const FVector NewLocation = HkToEngine(T.Translation);
				const FRotator NewRotation = HkKitToCoords(T).ToRotator();
				// Level geometry must not block the body's own move.
				Actor->ActorFlags3 &= ~AF3_CollideWorld;
				FCheckResult Hit(1.0f);
				// MoveActor takes a displacement, not a position, hence the subtraction.
				if (Actor->Level) Actor->Level->MoveActor(Actor, NewLocation - Actor->Location, NewRotation, Hit, 0, 0, 0, 0);
				Actor->Velocity = HkToEngine(Body->KitBody->GetLinearVelocity());
			}
			Mark("Et");
			Mark("TtVE:\tUpdate Ragdoll TMs");
			appHkStepRagdollActors(this, DeltaSeconds);
			Mark("Et");
			Mark("Et");
		}
		Mark("Et");
		StepAccumulator -= HK_STEP_SECONDS;
	}
	// The steps can take off slightly more than had gathered. The shortfall is dropped so that the
	// next frame does not start in debt.
	if (StepAccumulator < 0.f) StepAccumulator = 0.f;
}

void UHkLevelData::AddRigidBodyActor(AActor* Actor) { AppendUnlessPending(RigidBodyActors, Actor); }

// One actor can be in both lists, so both are searched.
void UHkLevelData::RemoveRigidBodyActor(AActor* Actor)
{
	RigidBodyActors.RemoveItem(Actor);
	KeyframedActors.RemoveItem(Actor);
}

void UHkLevelData::AddRagdollActor(AActor* Actor) { AppendUnlessPending(RagdollActors, Actor); }
void UHkLevelData::RemoveRagdollActor(AActor* Actor) { RagdollActors.RemoveItem(Actor); }

void UHkLevelData::AddKeyframedActor(AActor* Actor)
{
	// Checked for duplicates because a keyframed actor may be added more than once before the next
	// step empties the list.
	if (Actor && !Actor->IsPendingDestroy() && !KeyframedActors.ContainsItem(Actor)) KeyframedActors.AddItem(Actor);
}

KitRigidBody* UHkLevelData::GetWorldFixedBody() const
{
	return World ? World->GetFixedBody() : nullptr;
}

QWORD UHkLevelData::GetKitMemoryUsage() const
{
	const KitMemoryStatistics S = KitGetMemoryStatistics();
	return S.Counters[0] + S.Counters[2];
}

void UHkLevelData::SetWorld(KitWorld* NewWorld)
{
	// The listeners that go are those of the old world, found while its bodies are still in it;
	// the world goes first, then they do, so no body is left to call a deleted one.
	const std::vector<VortanEntityListener*> Gone = GetWorldEventListeners(World);
	if (World) World->RemoveReference();
	DeleteEventListeners(Gone);
	// No reference is added: the caller's own passes to this object, and the next SetWorld gives
	// it up. Null leaves no world.
	World = NewWorld;
}

void UHkLevelData::Destroy()
{
	// Setting no world is the whole teardown: it releases the old one and deletes its listeners.
	SetWorld(nullptr);
	RigidBodyActors.Empty();
	RagdollActors.Empty();
	KeyframedActors.Empty();
	for (INT i = 0; i < Scenes.Num(); ++i) Scenes(i).Clear();
	Scenes.Empty();
	Super::Destroy();
}

void UHkLevelData::BuildPhysicsWorld(ULevel* Level)
{
	KitWorldSettings S;
	S.Gravity = KitVector(0.f, 0.f, -12.f);
	S.BroadPhaseMin = KitVector(-2621.44f, -2621.44f, -2621.44f);
	S.BroadPhaseMax = KitVector(2621.44f, 2621.44f, 2621.44f);
	S.SolverIterations = 4;
	S.SolverTau = 0.9f;
	S.SolverDamping = 1.1f;
	KitWorld* NewWorld = new KitWorld(S);
	FHkEngineFilter* Filter = FHkEngineFilter::CreateLevelFilter();
	KitPairwiseFilter* Pairs = new KitPairwiseFilter();
	KitFilterList* List = new KitFilterList({Filter, Pairs});
	NewWorld->SetCollisionFilter(List);
	// The world now holds the list and the list holds both filters, so the references that came
	// from new are given up.
	List->RemoveReference();
	Pairs->RemoveReference();
	Filter->RemoveReference();
	// Must come before the collision is built, since AddStaticMesh returns without a word while
	// World is null.
	SetWorld(NewWorld);
	BuildLevelCollision(Level);
}

void UHkLevelData::BuildLevelCollision(ULevel* Level)
{
	if (!Level || !Level->Model || Level->Model->Points.Num() == 0) return;
	TArray<FVector> Normals, Points;
	TArray<INT> Indices, NormalIndices;
	Level->Model->GatherPhysicsGeometry(0, Normals, Points, Indices, NormalIndices, 0, 1);
	// The level's own geometry is added without any transform, unlike that of the actors, which
	// goes through their local-to-world matrix.
	FMatrix Identity;
	for (INT i = 0; i < 4; ++i) Identity.M[i][i] = 1.f;
	AddStaticMesh(Points, Indices, Identity);

	// Beside the main log, not in whatever folder the game was started from.
	TCHAR LogName[1024];
	// If no folder is found the buffer is made an empty string, so the append below still has a
	// proper end to write at and leaves the bare file name.
	if (!FOutputDeviceFile::GetLogFolder(LogName, ARRAY_COUNT(LogName))) LogName[0] = 0;
	appStrncat(LogName, TEXT("PhyskitBuild.log"), ARRAY_COUNT(LogName));
	FArchive* Log = GFileManager ? GFileManager->CreateFileWriter(LogName, FILEWRITE_EvenIfReadOnly) : nullptr;
	if (!Log) return;
	// Writes the text without its terminating zero. It uses Log directly, so every call has to
	// come before Log is deleted.
	auto Line = [&](const std::string& Text) {
		const std::string Full = Text + "\r\n";
		Log->Serialize(const_cast<char*>(Full.data()), static_cast<INT>(Full.size()));
	};
	Line("Data output to Physkit (Name - Mesh / vertices / indices)");
	Line("BSP\t" + std::to_string(Points.Num()) + "\t" + std::to_string(Indices.Num()));
	BuildStaticActorCollision(Level, Line);
	delete Log;
}

namespace
{
	std::string NarrowName(const UObject* Object)
	{
		ANSICHAR Text[256];
		return appToAnsiInto(Text, sizeof(Text), Object->GetName());
	}
}

// Adds a fixed body for each static, colliding actor that has no physics object of its own, and
// reports each through Line. The actor's response on the physics channel picks the source: its own
// brush or mesh, the simple mesh, or nothing for other values.
void UHkLevelData::BuildStaticActorCollision(ULevel* Level, const std::function<void(const std::string&)>& Line)
{
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* Actor = Level->Actors(i);
		if (!Actor || !Actor->HasFlag1(AF1_Static) || !Actor->IsCollidingActors() || Actor->PhysicsObject) continue;
		const BYTE Response = Actor->ChannelResponse[HK_PHYSICS_CHANNEL];
		TArray<FVector> Normals, Vertices;
		TArray<INT> Triangles, NormalIndices;
		// A brush goes before a static mesh when the response asks for the actor's own shape. With
		// the simple-mesh response the brush is passed over and SecondaryPrimitive is used.
		if (Actor->Brush && Response == HK_RESPONSE_OwnMesh)
		{
			Actor->Brush->GatherPhysicsGeometry(0, Normals, Vertices, Triangles, NormalIndices, 0, 1);
			if (Vertices.Num() == 0 || Triangles.Num() == 0) continue;
			AddStaticMesh(Vertices, Triangles, Actor->GetLocalToWorldMatrix());
			Line(NarrowName(Actor) + "\t" + std::to_string(Vertices.Num()) + "\t" + std::to_string(Triangles.Num()));
			continue;
		}
		// The cast gives null for a secondary primitive that is not a static mesh, and the actor
		// is then skipped.
		UStaticMesh* Mesh = Response == HK_RESPONSE_OwnMesh ? Actor->StaticMesh
			: Response == HK_RESPONSE_SimpleMesh ? Cast<UStaticMesh>(Actor->SecondaryPrimitive) : nullptr;
		if (!Mesh) continue;
		Mesh->ExportCollisionTriangles(Vertices, Normals, Triangles, NormalIndices);
		// A mesh may export nothing, and then no tree is built and no line is logged.
		if (Vertices.Num() == 0 || Triangles.Num() == 0) continue;
		AddStaticMesh(Vertices, Triangles, Actor->GetLocalToWorldMatrix());
		Line(NarrowName(Actor) + " - " + NarrowName(Mesh) + "\t" + std::to_string(Vertices.Num()) + "\t" + std::to_string(Triangles.Num()));
	}
}

void UHkLevelData::AddStaticMesh(const TArray<FVector>& Vertices, const TArray<INT>& Indices, const FMatrix& Transform)
{
	if (!World) return;
	KitShape* Tree = appHkBuildMeshTree(Vertices, Indices, &Transform, TreeFitTolerance);
	KitBodyRecord Record;
	Record.Shape = Tree;
	Record.Motion = EKitMotion::Fixed;
	Record.FilterWord = StaticCollisionWord;
	// After AddBody the world keeps the body, so the local reference is dropped. The tree's is
	// dropped in either case, so a failed Create does not leak the shape.
	if (KitRigidBody* Body = KitRigidBody::Create(Record))
	{
		World->AddBody(Body);
		Body->RemoveReference();
	}
	Tree->RemoveReference();
}
