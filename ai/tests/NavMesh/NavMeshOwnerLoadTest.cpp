// The mesh's part of its owner's load: copies, the default area, the
// warnings a level designer sees and the mask bits of play.
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include "engine/Level/Actor.h"

namespace
{
	using navtest::Items;
	using navtest::NavMeshTest;

	TEST_F(NavMeshTest, AnOwnersLoadWarnsOfStaleMeshesOutsideTheEditorOnly)
	{
		AActor* Owner = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
		struct FCase
		{
			const char* What;
			INT NeedsRebuild;
			UBOOL DoorLost;
			UBOOL Editor;
			std::vector<const char16_t*> Warnings;
			DWORD Mask; // triangle 0's bits afterwards
		} Cases[] = {
			{"a built mesh in play", 0, 0, 0, {}, 1},
			{"an unbuilt mesh in play", 1, 0, 0, {u"This NavMesh as not been rebuild"}, 1},
			{"a mesh whose door went", 0, 1, 0, {u"Doors have change."}, 1},
			{"both", 1, 1, 0, {u"This NavMesh as not been rebuild", u"Doors have change."}, 1},
			{"both, in the editor", 1, 1, 1, {}, 0},
		};
		// The entry allows triangle 0 and is the first in the list, so a load in play sets the
		// lowest mask bit, value 1. In the editor the mask stays 0.
		FNavMaskEntry Entry;
		Entry.Key = FName(TEXT("Guards"));
		Entry.Allowed.AddItem(1);
		for (const FCase& Case : Cases)
		{
			// A new world each round starts with no reports, so the count below belongs to this
			// case alone.
			navtest::FBoxWorld World;
			Mesh->World = &World;
			Mesh->bNeedsRebuild = Case.NeedsRebuild;
			Mesh->DoorLinks.Empty();
			if (Case.DoorLost) Mesh->DoorLinks.AddItem(FNavDoorLink());
			Mesh->MaskEntries.Empty();
			Mesh->MaskEntries.AddItem(Entry);
			// Cleared each round, or the editor case would find the 1 left by the case before it.
			Mesh->Triangles(0).Mask = 0;
			Mesh->OwnerLoaded(Owner, Case.Editor);
			EXPECT_EQ(Mesh->Owner, Owner) << Case.What;
			ASSERT_EQ(World.Reports.size(), Case.Warnings.size()) << Case.What;
			// Warnings are matched in order and as substrings, so a report may carry more text
			// around them.
			for (size_t w = 0; w < Case.Warnings.size(); ++w)
				EXPECT_NE(World.Reports[w].find(Case.Warnings[w]), std::u16string::npos) << Case.What;
			EXPECT_EQ(Mesh->Triangles(0).Mask, Case.Mask) << Case.What;
		}
		Mesh->World = nullptr;
	}

	TEST_F(NavMeshTest, AnOwnersLoadRefreshesTheCopiesAndMakesTheOneArea)
	{
		Mesh->TriangleIndices.AddItem(3);
		// One entry is the wrong length for the floor's vertices, which makes the load copy them
		// afresh.
		Mesh->VertexCopy.AddItem(FVector(9.f, 9.f, 9.f));
		Mesh->OwnerLoaded(nullptr, 1);
		EXPECT_EQ(Mesh->VertexCopy.Num(), Mesh->Vertices.Num());
		EXPECT_EQ(Mesh->VertexCopy(0), Mesh->Vertices(0));
		ASSERT_EQ(Mesh->TriangleIndexCopy.Num(), 1);
		ASSERT_EQ(Mesh->Areas.Num(), 1);
		EXPECT_EQ(Items(Mesh->Areas(0).Triangles), (std::vector<INT>{0, 1, 2, 3}));
		EXPECT_EQ(Mesh->Areas(0).Extra.Num(), 0);

		// Copies of the right length and areas already there stay as they are.
		Mesh->VertexCopy(0) = FVector(5.f, 5.f, 5.f);
		// The area now lacks a triangle, but the default area is made only when there are none, so
		// the load does not refill it. Likewise the changed vertex copy goes unnoticed, since its
		// length still fits.
		Mesh->Areas(0).Triangles.Remove(0);
		Mesh->OwnerLoaded(nullptr, 1);
		EXPECT_EQ(Mesh->VertexCopy(0), FVector(5.f, 5.f, 5.f));
		EXPECT_EQ(Mesh->Areas.Num(), 1);
		EXPECT_EQ(Mesh->Areas(0).Triangles.Num(), 3);
	}
}
