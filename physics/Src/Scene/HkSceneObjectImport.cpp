/*
 * Reads a physics scene file into a throwaway kit world and turns what it finds into level actors
 * gathered under one system actor. Bodies go first, since the constraints and then the motors find
 * their actors through a map filled in the body pass. With conversion on, bodies and constraints
 * are read from mirrored copies, which are released once used, and the throwaway world goes last.
 * The console command at the end is a thin front to this import, plus a toggle on constraint
 * actors.
 */
#include "physics/Scene/HkSceneObjectImport.h"

#include "physics/Bodies/EHkConstraint.h"
#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Scene/SceneFileSource.h"
#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneImporter.h"
#include "physics/Scene/SceneTokenStream.h"
#include "physics/World/HkSceneMirror.h"
#include "physics/World/HkTransforms.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <cmath>
#include <map>

namespace
{
	// The longest file name the command takes, with its terminator.
	constexpr INT MaxImportName = 1024;

	// A null class gives a null actor, so callers may pass on a class that failed to load.
	AActor* Spawn(ULevel* Level, UClass* Class, const FVector& At, const FRotator& Rotation)
	{
		return Class ? Level->SpawnActor(Class, NAME_None, At, Rotation, nullptr, 1) : nullptr;
	}

	// Objects already in memory win, whatever package they are in: the first whose name matches
	// without regard to case. Only then is the name tried in the one package named here, and a
	// miss gives null without a warning.
	UStaticMesh* MeshNamed(const std::string& Name)
	{
		const FString Wanted(Name.c_str());
		for (TObjectIterator<UStaticMesh> It; It; ++It)
			if (appStricmp(It->GetName(), *Wanted) == 0) return *It;
		return Cast<UStaticMesh>(appLoadObjectByPath(UStaticMesh::StaticClass(), nullptr, *(FString(TEXT("Physkit_Obj.")) + Wanted), nullptr,
			LOAD_QuietMissing));
	}

	void AddMember(AEHkSystem* System, AActor* Actor)
	{
		if (Actor && System->Members.FindItemIndex(Actor) == INDEX_NONE) System->Members.AddItem(Actor);
	}

	// A null result makes the caller spawn no actor for that constraint; the rest of the import
	// goes on.
	UClass* ConstraintClassOf(const KitConstraintInfo& Info)
	{
		switch (Info.Kind)
		{
		case EKitConstraintKind::BallAndSocket: return AEHkBallAndSocketConstraint::StaticClass();
		// The kit keeps a plain hinge as a hinge whose limits are free; a limited one is not imported.
		case EKitConstraintKind::LimitedHinge: return Info.bLimitsFree ? AEHkHingeConstraint::StaticClass() : nullptr;
		case EKitConstraintKind::Prismatic: return AEHkPrismaticConstraint::StaticClass();
		case EKitConstraintKind::StiffSpring: return AEHkStiffSpringConstraint::StaticClass();
		default: return nullptr;
		}
	}
}

// Null comes back only when the level or file name is missing or the system actor can't be
// spawned. A file that can't be read still yields a system, with its file name set and no members,
// so a result is no proof of a load.
AEHkSystem* appImportHkSceneObjects(ULevel* Level, const TCHAR* FileName, UBOOL bConvert, UClass* ObjectClass)
{
	if (!Level || !FileName) return nullptr;
	SceneFileSource Source(FileName);
	KitWorld* Temporary = new KitWorld(KitWorldSettings());
	AEHkSystem* System = nullptr;
	{
		// The importer works on the temporary world by reference, so this inner block must close
		// before that world's reference is dropped below.
		SceneImporter Importer(*Temporary);
		Importer.SetFold(true);
		SceneImportReport Report;
		// An unreadable file imports as nothing.
		if (Source.IsOk())
		{
			SceneTokenStream Stream(Source);
			Importer.ImportWorld(Stream, Report);
		}
		System = Cast<AEHkSystem>(Spawn(Level, AEHkSystem::StaticClass(), FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0)));
		if (System)
		{
			System->SceneFile = FString::Printf(TEXT("%s"), FileName);
			if (!ObjectClass) ObjectClass = appLoadClass(AActor::StaticClass(), nullptr, TEXT("Tessera.EGameplayObject"), nullptr, LOAD_QuietMissing);

			HkSceneMirror Mirror;
			std::map<const KitRigidBody*, KitRigidBody*> Copies; // loaded body to its mirrored copy, one reference each
			std::map<const KitRigidBody*, AActor*> Actors;
			for (INT i = 0; i < Importer.GetBodyCount(); ++i)
			{
				const SceneBody* Entry = Importer.GetBody(i);
				const KitRigidBody* Body = Entry->Body;
				KitTransform Transform = Entry->GetFileTransform();
				if (bConvert)
				{
					KitRigidBody* Copy = Mirror.MirrorBody(Body);
					if (!Copy) continue;
					// Recorded before the spawn, so that a body whose actor fails still has its
					// copy released at the end.
					Copies[Body] = Copy;
					Body = Copy;
					Transform = HkSceneMirror::MirrorTransform(Transform);
				}
				const FVector At = HkToEngine(Transform.Translation);
				AActor* Actor = Spawn(Level, ObjectClass, At, HkKitToCoords(Transform).ToRotator());
				if (!Actor) continue;
				UObject* Outer = Actor->GetOuter() ? Actor->GetOuter() : static_cast<UObject*>(GTransientPackage);
				UEHkRigidBody* Description = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), Outer);
				const KitBodyRecord R = Body->GetRecord();
				// A fixed body is written with mass 0, which the test below turns into the
				// keyframed flag.
				Description->Mass = Body->IsFixed() ? 0.f : R.Mass;
				Description->Friction = R.Friction;
				Description->Restitution = R.Restitution;
				Description->LinearDamping = R.LinearDamping;
				Description->AngularDamping = R.AngularDamping;
				Description->CenterOfMass = FVector(R.CenterOfMass.X, R.CenterOfMass.Y, R.CenterOfMass.Z);
				Description->BodyFlags |= HKBF_Imported;
				if (Description->Mass == 0.f) Description->BodyFlags |= HKBF_Keyframed;
				else Description->BodyFlags &= ~HKBF_Keyframed;
				Actor->PhysicsObject = Description;
				if (UStaticMesh* Mesh = MeshNamed(Entry->Name)) Actor->StaticMesh = Mesh;
				Actors[Entry->Body] = Actor;
				// The actor is now found under both pointers: mirrored constraints are looked up
				// by the bodies they name, while motor actions are not mirrored and still name the
				// loaded body.
				if (bConvert) Actors[Body] = Actor;
				AddMember(System, Actor);
			}

			for (INT i = 0; i < Importer.GetConstraintCount(); ++i)
			{
				const KitConstraint* Outer = Importer.GetConstraint(i)->GetOutermost();
				KitConstraint* Mirrored = bConvert ? Mirror.MirrorConstraint(Outer, Temporary->GetFixedBody()) : nullptr;
				if (bConvert && !Mirrored) continue;
				const KitConstraint* Constraint = bConvert ? Mirrored : Outer;
				FLOAT BreakStrength = 0.f, MalleableDamping = 0.f;
				const KitConstraint* Inner = Constraint;
				while (Inner->IsWrapper())
				{
					// The strength is the root of the threshold, with a negative one taken as 0: a
					// threshold of 900 gives 30.
					if (Inner->GetKind() == EKitConstraintKind::Breakable) BreakStrength = std::sqrt(std::max(0.f, Inner->GetThreshold()));
					else
					{
						BreakStrength = Inner->GetTau();
						MalleableDamping = Inner->GetDamping();
					}
					Inner = Inner->GetInner();
				}
				const KitConstraintInfo& Info = Inner->GetInfo();
				UClass* Class = ConstraintClassOf(Info);
				auto ActorOf = [&](const KitRigidBody* Body) -> AActor* {
					auto Found = Actors.find(Body);
					return Found == Actors.end() ? nullptr : Found->second;
				};
				// Either actor may be null, when no actor was made for that body; the constraint
				// is spawned all the same.
				AActor* A = ActorOf(Info.BodyA);
				AActor* B = ActorOf(Info.BodyB);
				const KitVector WorldA = Info.BodyA->GetTransform().Apply(Info.PivotA);
				const KitVector WorldB = Info.BodyB->GetTransform().Apply(Info.PivotB);
				// The actor stands midway between the two pivots in the world: pivots at X 1 and X
				// 3 put it at X 2, before the change to engine units.
				AEHkConstraint* Actor = Class ? Cast<AEHkConstraint>(Spawn(Level, Class, HkToEngine((WorldA + WorldB) * 0.5f), FRotator(0, 0, 0))) : nullptr;
				if (Actor)
				{
					// Other kinds get zero axes. A limited hinge gets this far only if its limits
					// are free, as otherwise it has no class.
					const bool bAxes = Info.Kind == EKitConstraintKind::LimitedHinge || Info.Kind == EKitConstraintKind::Prismatic;
					Actor->BodyActorA = A;
					Actor->BodyActorB = B;
					Actor->PivotA = HkToEngine(Info.PivotA);
					Actor->PivotB = HkToEngine(Info.PivotB);
					Actor->AxisA = bAxes ? HkToEngine(Info.AxisA) : FVector(0.f, 0.f, 0.f);
					Actor->AxisB = bAxes ? HkToEngine(Info.AxisB) : FVector(0.f, 0.f, 0.f);
					Actor->BreakStrength = BreakStrength;
					Actor->MalleableTau = 0.f;
					Actor->MalleableDamping = MalleableDamping;
					AddMember(System, Actor);
				}
				// Dropped only here because Inner is reached through it; no path after the
				// mirroring check leaves the pass early.
				if (Mirrored) Mirrored->RemoveReference();
			}

			for (const auto& Action : Importer.GetActions())
			{
				if (appStricmp(*FString(Action->TypeName.c_str()), TEXT("Motor")) != 0) continue;
				const auto* Kit = dynamic_cast<const KitMotorAction*>(Action->KitAction);
				if (!Kit) continue;
				auto Found = Actors.find(Kit->GetBody());
				AActor* BodyActor = Found == Actors.end() ? nullptr : Found->second;
				if (!BodyActor) continue;
				// The kit's motor already spins about a world axis.
				KitVector Axis = Kit->GetAxis();
				// A spin axis under a mirror that flips Y keeps its Y and negates the other two:
				// (0, 0, 1) becomes (0, 0, -1).
				if (bConvert) Axis = KitVector(-Axis.X, Axis.Y, -Axis.Z);
				const FVector WorldAxis(Axis.X, Axis.Y, Axis.Z);
				AEHkMotor* Motor = Cast<AEHkMotor>(Spawn(Level, AEHkMotor::StaticClass(), BodyActor->Location, WorldAxis.Rotation()));
				if (!Motor) continue;
				if (Kit->bActive) Motor->MotorFlags |= HKMF_MotorActive;
				else Motor->MotorFlags &= ~HKMF_MotorActive;
				Motor->SpinRate = Kit->SpinRate;
				Motor->Gain = Kit->Gain;
				// The first nonzero component decides, not the largest: (0.1, 0.9, 0) gives 0, (0,
				// 0, -1) gives 2, and so does a zero axis. A zero negated by the conversion still
				// compares equal to 0.
				Motor->MotorAxis = WorldAxis.X != 0.f ? 0 : WorldAxis.Y != 0.f ? 1 : 2;
				Motor->MotorBodyActor = BodyActor;
				AddMember(System, Motor);
			}
			// The copies must outlive the constraint pass, which reads their transforms and uses
			// their addresses as keys.
			for (auto& Entry : Copies) Entry.second->RemoveReference();
		}
	}
	Temporary->RemoveReference();
	return System;
}

// Returns 0 only when the text is not this command. An import returns 1 whatever its outcome and
// skips the logged reply; an unknown subcommand still gets that reply.
UBOOL appExecPhyskit(ULevel* Level, const TCHAR* Cmd, FOutputDevice& Out)
{
	const TCHAR* Str = Cmd;
	if (!appParseCommand(&Str, TEXT("PHYSKIT"))) return 0;
	TCHAR FileName[MaxImportName];
	if (appParseBuffer(Str, TEXT("IMPORTFILE="), FileName, MaxImportName))
	{
		appImportHkSceneObjects(Level, FileName, 1);
		return 1;
	}
	if (appParseCommand(&Str, TEXT("CONSTRAINT")))
	{
		// Each call flips the flag, so a second one restores it. This walks the constraint actors
		// in the object table, not just those of the given level.
		for (TObjectIterator<AEHkConstraint> It; It; ++It) It->ActorFlags4 ^= AF4_HkCommandToggle;
	}
	// "MEM" has nothing to do beyond the reply: the kit's figures are the level data's to report.
	Out.Log(TEXT("Physkit command parsed."));
	return 1;
}
