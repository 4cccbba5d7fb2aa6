// Physics scene files loaded into the level's world as scene records, and
// copies of records already loaded.
#include "physics/World/HkLevelData.h"

#include "physics/Scene/SceneFileSource.h"
#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneImporter.h"
#include "physics/Scene/SceneTokenStream.h"
#include "physics/World/HkSceneMirror.h"

#include "core/Base/CharFunctions.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <map>
#include <memory>

namespace
{
	// The group sits above bit 17 of a 32-bit word, which leaves 15 bits, and 32767 is the largest
	// number they hold.
	constexpr INT LastSystemGroup = 32767;
	constexpr DWORD SceneLayer = 2;
	constexpr DWORD SystemGroupShift = 17;

	// The same joint between the copies of its bodies.
	KitConstraint* CopyConstraint(const KitConstraint* Source, const std::map<const KitRigidBody*, KitRigidBody*>& Copies, KitRigidBody* Fixed)
	{
		return HkCopyConstraintChain(Source, [&](const KitConstraint& Joint) {
			KitConstraintInfo Info = Joint.GetInfo();
			auto Copy = [&](KitRigidBody* Body) -> KitRigidBody* {
				// When a scene is copied within one world, its joints already name that world's
				// fixed body, which is never in the map.
				if (Body == Fixed) return Fixed;
				auto Found = Copies.find(Body);
				return Found == Copies.end() ? nullptr : Found->second;
			};
			Info.BodyA = Copy(Info.BodyA);
			Info.BodyB = Copy(Info.BodyB);
			return KitConstraint::Create(Info);
		});
	}
}

// Returns -1 without a world or a readable file, and otherwise the number of scenes, which is the
// index of the scene just added.
INT UHkLevelData::LoadSceneFile(const FString& FileName, UBOOL bConvert)
{
	// A file already loaded is not read again: its record is copied, current body states included.
	for (INT i = 0; i < Scenes.Num(); ++i)
		if (appStricmp(*Scenes(i).Name, *FileName) == 0) return CopyScene(i + 1);
	if (!World) return -1;

	auto Source = std::make_unique<SceneFileSource>(*FileName);
	if (!Source->IsOk())
	{
		const FString Fallback = FString(TEXT("..\\PhyskitData\\")) + FileName;
		Source = std::make_unique<SceneFileSource>(*Fallback);
		if (!Source->IsOk()) return -1;
	}
	KitWorld* Temporary = new KitWorld(KitWorldSettings());
	{
		// The importer works on the temporary world, so this block ends its life before that world
		// is released.
		SceneTokenStream Stream(*Source);
		SceneImporter Importer(*Temporary);
		Importer.SetFold(true);
		SceneImportReport Report;
		Importer.ImportWorld(Stream, Report);

		// A file with fewer than two bodies adds no record, and the count returned is then
		// unchanged.
		if (Importer.GetBodyCount() > 1)
		{
			const INT Index = AddScene(FileName);
			// All bodies of one load share a group, and the next load gets the next one. Once the
			// last group is reached, later loads share it.
			const DWORD Group = DWORD(NextSystemGroup);
			if (NextSystemGroup < LastSystemGroup) ++NextSystemGroup;
			// Group 3 gives 3 * 131072 + 2 = 393218.
			const DWORD Word = (Group << SystemGroupShift) + SceneLayer;
			// One mirror serves both loops, because it finds a joint's bodies among those it has
			// mirrored before.
			HkSceneMirror Mirror;
			std::map<const KitRigidBody*, KitRigidBody*> Placed;
			// Joints to the temporary world's fixed body are tied to the level world's instead.
			Placed[Temporary->GetFixedBody()] = World->GetFixedBody();
			for (INT i = 0; i < Importer.GetBodyCount(); ++i)
			{
				const SceneBody* Entry = Importer.GetBody(i);
				KitRigidBody* Body = Entry->Body;
				// The body stays where the import put it: moving its origin onto the file's
				// body frame would shift its shape by the displacement.
				Temporary->RemoveBody(Body);
				Body->SetFilterWord(Word);
				// Either branch below leaves one reference held here: the mirrored copy comes with
				// its own, and the imported body gets one added. The release at the end of the
				// loop fits both.
				KitRigidBody* Kept = Body;
				if (bConvert)
				{
					Kept = Mirror.MirrorBody(Body);
					if (!Kept) continue;
					Kept->SetFilterWord(Word);
				}
				else Kept->AddReference();
				World->AddBody(Kept);
				if (Entry->bDeactivate) Kept->Deactivate();
				Placed[Body] = Kept;
				FHkScene::Append(Scenes(Index - 1).Bodies, Kept, FString(Entry->Name.c_str()));
				Kept->RemoveReference();
			}
			for (INT i = 0; i < Importer.GetConstraintCount(); ++i)
			{
				const SceneConstraint* Entry = Importer.GetConstraint(i);
				// Starts from the outermost wrapper, so that breakable and malleable settings are
				// carried over with the joint inside.
				KitConstraint* Outer = Entry->GetOutermost();
				// The joint left the temporary world with its bodies; it is joined again here.
				KitConstraint* Kept = nullptr;
				if (bConvert) Kept = Mirror.MirrorConstraint(Outer, World->GetFixedBody());
				else Kept = CopyConstraint(Outer, Placed, World->GetFixedBody());
				if (!Kept) continue;
				// A joint the world does not accept gets no entry, and the release below drops the
				// last reference held here.
				if (World->AddConstraint(Kept)) FHkScene::Append(Scenes(Index - 1).Constraints, Kept, FString(Entry->Name.c_str()));
				Kept->RemoveReference();
			}
		}
	}
	Temporary->RemoveReference();
	return Scenes.Num();
}

INT UHkLevelData::CopyScene(INT SceneIndex)
{
	if (SceneIndex < 1 || SceneIndex > Scenes.Num() || !World) return Scenes.Num();
	const INT Index = AddScene(Scenes(SceneIndex - 1).Name);
	// Both references are taken after AddScene, since adding a record can move the array.
	const FHkScene& Source = Scenes(SceneIndex - 1);
	FHkScene& Copy = Scenes(Index - 1);
	std::map<const KitRigidBody*, KitRigidBody*> Copies;
	for (INT i = 0; i < Source.Bodies.Num(); ++i)
	{
		const KitRigidBody* Body = static_cast<const KitRigidBody*>(Source.Bodies(i).Object);
		if (!Body) continue;
		// Shapes are shared descriptors: the copy takes the same shape tree.
		KitBodyRecord Record = Body->GetRecord();
		Record.Shape = Body->GetShape();
		KitRigidBody* New = KitRigidBody::Create(Record);
		if (!New) continue;
		New->SetName(Body->GetName());
		World->AddBody(New);
		// Remembers which copy stands for which body. The joints come after all bodies because
		// they are joined through this map.
		Copies[Body] = New;
		FHkScene::Append(Copy.Bodies, New, Source.Bodies(i).Name);
		New->RemoveReference();
	}
	for (INT i = 0; i < Source.Constraints.Num(); ++i)
	{
		const KitConstraint* Constraint = static_cast<const KitConstraint*>(Source.Constraints(i).Object);
		if (!Constraint) continue;
		KitConstraint* New = CopyConstraint(Constraint, Copies, World->GetFixedBody());
		if (!New) continue;
		if (World->AddConstraint(New)) FHkScene::Append(Copy.Constraints, New, Source.Constraints(i).Name);
		New->RemoveReference();
	}
	return Scenes.Num();
}
