// Skeletal meshes and animation sets saved and loaded back, their version
// gates, and damaged data refused.
#include "AnimTestSupport.h"
#include "Mesh/MeshTestArchive.h"

#include "engine/Render/Texture.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace
{
	USkeletalMesh* SampleMesh()
	{
		USkeletalMesh* M = animtest::ChainMesh({ TEXT("B Pelvis"), TEXT("B Spine"), TEXT("Tail") });
		M->Materials.AddItem(nullptr);
		for (INT i = 0; i < 4; ++i)
		{
			FSkinVertex V;
			V.Position = FVector(static_cast<FLOAT>(i), 0, 0);
			M->SkinStream.Vertices.AddItem(V);
			M->RefPoints.AddItem(V.Position);
		}
		const _WORD Indices[6] = { 0, 1, 2, 2, 1, 3 };
		for (_WORD I : Indices) M->SkinIndices.Indices.AddItem(I);
		FSkinSection S;
		S.MaxWedge = 3;
		S.FaceCount = 2;
		S.PrimitiveCount = 2;
		S.BoneMap.AddItem(FSectionBoneMapping{ 1, 0 });
		M->Sections.AddItem(S);
		M->PackedInfluences.AddItem(FPackedInfluence{ 65535, 1 });
		FInfluenceGroup G;
		G.Vertices.AddItem(2);
		M->InfluenceGroups.AddItem(G);
		M->BoneAliasNames.AddItem(FName(TEXT("Hip")));
		M->BoneAliasTargets.AddItem(FName(TEXT("B Pelvis")));
		M->AliasFrames.AddItem(appUnitFrame());
		M->BonePoints.AddItem(FBonePoint{ 2, FVector(1, 0, 0) });
		M->CollisionSpheres.AddItem(FCollisionSphere{ 0, 4.f, 7, 1 });
		FSecondaryBone Sec;
		Sec.Bone = 2;
		Sec.Stiffness = 0.5f;
		Sec.HitWobble = 0.25f;
		M->SecondaryBones.AddItem(Sec);
		M->BoneCopies.AddItem(FBoneCopy{ 2, 1 });
		M->PoseTable.PoseCount = 1;
		M->PoseTable.BoneCount = 2;
		M->PoseTable.Poses.AddZeroed(2);
		M->PoseTable.Poses(1).Position = FVector(5, 6, 7);
		return M;
	}

	using meshtest::Save;

	template <class T> T* Load(const TArray<BYTE>& Bytes, INT Ver, UBOOL& Error)
	{
		T* O = animtest::New<T>();
		meshtest::FReader R(Bytes, Ver);
		O->Serialize(R);
		Error = R.IsError();
		return O;
	}
}

TEST(SkeletalMeshStoredForm, RoundTripAndVersionWords)
{
	USkeletalMesh* M = SampleMesh();
	const TArray<BYTE> Bytes = Save(M, 124);
	EXPECT_EQ(M->LodMeshVersion, 4) << "the second internal version follows the LOD mesh's 3";
	UBOOL Error = 0;
	USkeletalMesh* L = Load<USkeletalMesh>(Bytes, 124, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(L->Bones.Num(), 3);
	EXPECT_EQ(L->Bones(2).Name, FName(TEXT("Tail")));
	EXPECT_EQ(L->Sections(0).FindBoneSlot(1), 0);
	EXPECT_EQ(L->Sections(0).PrimitiveCount, 2);
	EXPECT_EQ(L->SecondaryBones(0).HitWobble, 0.25f);
	EXPECT_EQ(L->PoseTable.Poses(1).Position, FVector(5, 6, 7));
	EXPECT_EQ(L->MorphData, nullptr);
	EXPECT_EQ(L->SectionExtras.Num(), 0);
	EXPECT_EQ(L->FindBone(FName(TEXT("Hip"))), 0) << "an alias finds its target";
	EXPECT_EQ(L->BoneKindIndex[BONE_Pelvis], 0);
	EXPECT_EQ(L->BoneKindIndex[1], 1);
	const std::vector<BYTE> Again = meshtest::Vec(Save(L, 124)), First = meshtest::Vec(Bytes);
	ASSERT_EQ(Again.size(), First.size());
	for (size_t i = 0; i < First.size(); ++i) ASSERT_EQ(Again[i], First[i]) << "byte " << i;
}

namespace
{
	// Two emotions with animations, the one between them without.
	void GiveEmotionTable(USkeletalMesh* M)
	{
		M->EmotionAnims.Rows.Empty();
		M->EmotionAnims.Rows.AddZeroed(3);
		M->EmotionAnims.Rows(0).AddItem(FEmotionAnimEntry{ FName(TEXT("FaceSmile")), 2.f, 0.5f, 4 });
		M->EmotionAnims.Rows(0).AddItem(FEmotionAnimEntry{ FName(TEXT("FaceGrin")), 1.f, 0.f, 1 });
		M->EmotionAnims.Rows(2).AddItem(FEmotionAnimEntry{ FName(TEXT("FaceFear")), 1.f, 0.25f, 9 });
	}

	// The stored form of a mesh with an emotion table whose table part is written by Table.
	TArray<BYTE> WithTableBytes(const std::function<void(FArchive&)>& Table)
	{
		USkeletalMesh* Plain = SampleMesh();
		USkeletalMesh* M = SampleMesh();
		GiveEmotionTable(M);
		TArray<BYTE> Bytes = Save(M, 124);
		// The table ends the form, and the version word is as long with it as without.
		Bytes.Remove(Save(Plain, 124).Num(), Bytes.Num() - Save(Plain, 124).Num());
		meshtest::FWriter W(Bytes, 124);
		W.Seek(Bytes.Num());
		Table(W);
		return Bytes;
	}
}

TEST(SkeletalMeshStoredForm, TheEmotionTableTravelsInTheFifthVersionOnly)
{
	USkeletalMesh* M = SampleMesh();
	GiveEmotionTable(M);
	const TArray<BYTE> Bytes = Save(M, 124);
	EXPECT_EQ(M->LodMeshVersion, 5) << "a mesh with a table writes the fifth version";
	UBOOL Error = 0;
	USkeletalMesh* L = Load<USkeletalMesh>(Bytes, 124, Error);
	ASSERT_FALSE(Error);
	ASSERT_EQ(L->EmotionAnims.Rows.Num(), 3);
	EXPECT_EQ(L->EmotionAnims.Rows(1).Num(), 0);
	ASSERT_EQ(L->EmotionAnims.Rows(0).Num(), 2);
	EXPECT_EQ(L->EmotionAnims.Rows(0)(1).Anim, FName(TEXT("FaceGrin")));
	EXPECT_EQ(L->EmotionAnims.Priority(0), 4);
	EXPECT_EQ(L->EmotionAnims.Priority(2), 9);
	EXPECT_EQ(L->EmotionAnims.Rows(2)(0).Extra, 0.25f);
	EXPECT_EQ(L->Bones.Num(), 3) << "the rest of the mesh is read as in the fourth version";
	EXPECT_EQ(meshtest::Vec(Save(L, 124)), meshtest::Vec(Bytes));
	// A fourth-version form read into a mesh that had a table leaves it without one.
	L = Load<USkeletalMesh>(Save(SampleMesh(), 124), 124, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(L->EmotionAnims.Rows.Num(), 0);
}

TEST(SkeletalMeshStoredForm, DamagedEmotionTablesAreRefused)
{
	// Rows rows, the first counting Count entries of which one is written.
	const auto Table = [](INT Rows, INT Count, FLOAT Weight, INT Priority) {
		return [=](FArchive& Ar) {
			INT R = Rows, C = Count, P = Priority;
			FLOAT W = Weight, Extra = 0.f;
			FName Anim(TEXT("FaceSmile"));
			Ar << AR_INDEX(R);
			if (R <= 0 || R > 28) return;
			Ar << AR_INDEX(C);
			if (C > 0) Ar << Anim << W << Extra << P;
		};
	};
	const std::vector<std::pair<const char*, std::function<void(FArchive&)>>> Tables = {
		{ "more rows than emotions", Table(29, 1, 1.f, 1) },
		{ "a negative row count", Table(-1, 1, 1.f, 1) },
		{ "a row counting more entries than there are bytes", Table(1, 1000000, 1.f, 1) },
		{ "a negative entry count", Table(1, -3, 1.f, 1) },
		{ "a row cut short", Table(2, 1, 1.f, 1) },
		{ "a weight that is no number", Table(1, 1, std::nanf(""), 1) },
		{ "a negative weight", Table(1, 1, -1.f, 1) },
		{ "a priority past a signed byte", Table(1, 1, 1.f, 128) },
		{ "a negative priority", Table(1, 1, 1.f, -1) },
	};
	for (const auto& T : Tables)
	{
		UBOOL Error = 0;
		USkeletalMesh* L = Load<USkeletalMesh>(WithTableBytes(T.second), 124, Error);
		EXPECT_TRUE(Error) << T.first;
		EXPECT_EQ(L->EmotionAnims.Rows.Num(), 0) << T.first;
		EXPECT_EQ(L->Bones.Num(), 0) << T.first;
	}
	// The sound form written the same way loads: the cases above fail for their damage alone.
	UBOOL Error = 0;
	USkeletalMesh* L = Load<USkeletalMesh>(WithTableBytes(Table(1, 1, 1.f, 127)), 124, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->EmotionAnims.Priority(0), 127);
	// A second version past the fifth is refused.
	TArray<BYTE> Bytes = Save(SampleMesh(), 124);
	USkeletalMesh* Fifth = SampleMesh();
	GiveEmotionTable(Fifth);
	const TArray<BYTE> With = Save(Fifth, 124);
	INT At = 0;
	while (At < Bytes.Num() && Bytes(At) == With(At)) ++At;
	ASSERT_LT(At, Bytes.Num());
	ASSERT_EQ(Bytes(At), 4) << "the first byte apart is the version word";
	Bytes(At) = 6;
	Load<USkeletalMesh>(Bytes, 124, Error);
	EXPECT_TRUE(Error);
}

TEST(SkeletalMeshStoredForm, OlderVersionGates)
{
	USkeletalMesh* M = SampleMesh();
	M->Sections(0).FirstFace = 0;
	UBOOL Error = 0;
	// 79: no strip data, the section's counts come from its faces.
	USkeletalMesh* L = Load<USkeletalMesh>(Save(M, 79), 79, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(L->Sections(0).PrimitiveCount, 2);
	EXPECT_EQ(L->Sections(0).bStrip, 0);
	EXPECT_EQ(L->Sections(0).FirstIndex, 0);
	EXPECT_EQ(L->bSectionsStripped, 0);
	// With the strip switch the two triangles become one strip of four.
	USkeletalMesh::StripSwitch = 1;
	L = Load<USkeletalMesh>(Save(M, 79), 79, Error);
	USkeletalMesh::StripSwitch = 0;
	EXPECT_EQ(L->bSectionsStripped, 1);
	EXPECT_EQ(L->Sections(0).bStrip, 1);
	EXPECT_EQ(L->Sections(0).PrimitiveCount, 2);
	EXPECT_EQ(L->SkinIndices.Indices.Num(), 4);
	// Section extras: a 104 file gains one empty entry, a 105 file does not.
	EXPECT_EQ(Load<USkeletalMesh>(Save(M, 104), 104, Error)->SectionExtras.Num(), 1);
	EXPECT_EQ(Load<USkeletalMesh>(Save(M, 105), 105, Error)->SectionExtras.Num(), 0);
	// A form without vertices rebuilds them from wedges; this mesh has none for its section.
	Load<USkeletalMesh>(Save(M, 59), 59, Error);
	EXPECT_TRUE(Error);
}

namespace
{
	// The LOD mesh part of an old stored form with four wedges and two faces.
	USkeletalMesh* FourWedgeMesh(const _WORD (&FaceWedges)[2][3])
	{
		USkeletalMesh* M = animtest::New<USkeletalMesh>();
		M->Materials.AddItem(animtest::New<UTexture>());
		for (INT w = 0; w < 4; ++w)
		{
			FLodWedge& Wedge = M->Wedges(M->Wedges.AddZeroed());
			Wedge.VertexIndex = static_cast<_WORD>(w);
		}
		for (const auto& Corners : FaceWedges)
		{
			FLodFace& Face = M->Faces(M->Faces.AddZeroed());
			for (INT k = 0; k < 3; ++k) Face.WedgeIndex[k] = Corners[k];
		}
		return M;
	}

	// Writes an old stored form from the LOD mesh part up to the sections, with
	// the ragdoll, bone copy, secondary bone and collision lists empty.
	void WriteOldFormHead(meshtest::FWriter& W, USkeletalMesh* Lod, INT InternalVersion, TArray<FVector>& Points,
		TArray<FPackedInfluence>& Influences, TArray<FInfluenceGroup>& Groups, TArray<FSkelBone>& Bones)
	{
		Lod->ULodMesh::Serialize(W);
		INT Zero = 0, One = 1;
		W << InternalVersion;
		TArray<FVector> Dropped;
		W << Points << Dropped;
		FLOAT StampA = 5.f;
		TArray<FName> NoNames;
		TArray<FCoords> NoFrames;
		W << StampA << NoNames << NoNames << NoFrames;
		UObject* NoAnimation = nullptr;
		W << One << Zero << NoAnimation;
		W << Influences << Groups << Bones;
		// No ragdoll bodies, one joint of each kind (word i stored as 100 + i, as
		// many words as the form keeps), then empty ragdoll pairs, bone copies and
		// secondary bones from the forms that store them, and no spheres, bone
		// points or capsules.
		const INT V = W.LicenseeVer();
		if (V >= 23)
		{
			W << AR_INDEX(Zero);
			for (INT Words : { 30, 34 })
			{
				const INT Stored = Words - (V < 24 ? 6 : 0) - (V < 36 ? 1 : 0);
				W << AR_INDEX(One);
				for (INT i = 0; i < Stored; ++i)
				{
					DWORD Word = static_cast<DWORD>(100 + i);
					W << Word;
				}
			}
		}
		if (V >= 34) W << AR_INDEX(Zero);
		if (V >= 37) W << AR_INDEX(Zero);
		if (V >= 35) W << AR_INDEX(Zero);
		for (INT i = 0; i < 3; ++i) W << AR_INDEX(Zero);
	}

	// Ends an old form after its sections: below 31 a pose table of one pose
	// of one bone that the load drops, then no morph set and the last stamp.
	void WriteOldFormTail(meshtest::FWriter& W)
	{
		INT Zero = 0, One = 1;
		if (W.LicenseeVer() < 31)
		{
			TArray<FString> Names;
			Names.AddItem(FString(TEXT("Root")));
			FString Label(TEXT("Poses"));
			W << One << One << Names << Label;
			FLOAT Pose[7] = { 0, 0, 0, 1, 1, 2, 3 };
			for (FLOAT& F : Pose) W << F;
		}
		W << Zero << One;
	}
}

namespace
{
	// A skeletal mesh in a stored form before the shared vertex stream, written
	// step by step as that form lies: two sections of one face each over four
	// wedges, each section holding its own three vertices.
	struct FOldMeshFixture
	{
		INT Version = 66;
		_WORD SecondMinWedge = 1;
		_WORD SecondFaceCount = 1;
	};

	TArray<BYTE> OldFormMesh(const FOldMeshFixture& F)
	{
		const _WORD FaceWedges[2][3] = { { 0, 1, 2 }, { 1, 2, 3 } };
		USkeletalMesh* M = FourWedgeMesh(FaceWedges);
		TArray<BYTE> Bytes;
		meshtest::FWriter W(Bytes, F.Version);
		TArray<FVector> Points;
		for (INT p = 0; p < 4; ++p) Points.AddItem(FVector(static_cast<FLOAT>(p), 0, 0));
		TArray<FPackedInfluence> NoInfluences;
		TArray<FInfluenceGroup> NoGroups;
		TArray<FSkelBone> Bones;
		FSkelBone Root;
		Root.Name = FName(TEXT("Root"));
		Bones.AddItem(Root);
		WriteOldFormHead(W, M, 4, Points, NoInfluences, NoGroups, Bones);
		INT Zero = 0;

		INT SectionCount = 2;
		W << AR_INDEX(SectionCount);
		for (INT s = 0; s < 2; ++s)
		{
			_WORD Words[9] = { 0, 0, s ? F.SecondMinWedge : _WORD(0), _WORD(s + 2), 0, 0, 0, _WORD(s), s ? F.SecondFaceCount : _WORD(1) };
			for (_WORD& Word : Words) W << Word;
			TArray<FSkinVertex> Own;
			for (INT v = 0; v < 3; ++v)
			{
				FSkinVertex& Vertex = Own(Own.Add());
				Vertex.Position = FVector(static_cast<FLOAT>(s), static_cast<FLOAT>(v), 0);
			}
			W << Own << Zero;
			W << AR_INDEX(Zero);
		}
		WriteOldFormTail(W);
		return Bytes;
	}
}

TEST(SkeletalMeshStoredForm, SectionsOfTheFormsBeforeTheSharedStreamAreJoined)
{
	for (INT Version : { 60, 66 })
	{
		SCOPED_TRACE(Version);
		FOldMeshFixture F;
		F.Version = Version;
		UBOOL Error = 1;
		USkeletalMesh* L = Load<USkeletalMesh>(OldFormMesh(F), Version, Error);
		ASSERT_FALSE(Error);
		ASSERT_EQ(L->SkinStream.Vertices.Num(), 6);
		EXPECT_EQ(L->SkinStream.Vertices(4).Position, FVector(1, 1, 0));
		ASSERT_EQ(L->SkinIndices.Indices.Num(), 6);
		const _WORD Expected[6] = { 0, 1, 2, 3, 4, 5 };
		for (INT i = 0; i < 6; ++i) EXPECT_EQ(L->SkinIndices.Indices(i), Expected[i]) << i;
		ASSERT_EQ(L->Sections.Num(), 2);
		EXPECT_EQ(L->Sections(1).FirstIndex, 3);
		EXPECT_EQ(L->Sections(1).PrimitiveCount, 1);
		EXPECT_EQ(L->Sections(1).MinWedge, 3);
		EXPECT_EQ(L->Sections(1).MaxWedge, 5);
		EXPECT_EQ(L->Bones.Num(), 1);
		EXPECT_EQ(L->SectionExtras.Num(), 1);
	}
	const struct
	{
		const char* What;
		FOldMeshFixture Fixture;
	} Refused[] = {
		{ "a face naming a wedge its section has no vertex for", { 66, 2, 1 } },
		{ "a section's faces past the face list", { 66, 1, 2 } },
	};
	for (const auto& R : Refused)
	{
		SCOPED_TRACE(R.What);
		UBOOL Error = 0;
		USkeletalMesh* L = Load<USkeletalMesh>(OldFormMesh(R.Fixture), R.Fixture.Version, Error);
		EXPECT_TRUE(Error);
		EXPECT_EQ(L->SkinStream.Vertices.Num(), 0);
	}
}

TEST(SkeletalMeshStoredForm, DamagedMeshesAreRefused)
{
	const std::vector<std::pair<const char*, std::function<void(USkeletalMesh*)>>> Damage = {
		{ "parent after child", [](USkeletalMesh* M) { M->Bones(1).ParentIndex = 2; } },
		{ "parent cycle on itself", [](USkeletalMesh* M) { M->Bones(2).ParentIndex = 2; } },
		{ "index past the vertices", [](USkeletalMesh* M) { M->SkinIndices.Indices(3) = 9; } },
		{ "section past the indices", [](USkeletalMesh* M) { M->Sections(0).PrimitiveCount = 3; } },
		{ "missing material", [](USkeletalMesh* M) { M->Sections(0).MaterialIndex = 1; } },
		{ "bone map names a missing bone", [](USkeletalMesh* M) { M->Sections(0).BoneMap(0).Bone = 3; } },
		{ "bone map past its limit", [](USkeletalMesh* M) { for (BYTE b = 0; b < 21; ++b) M->Sections(0).BoneMap.AddItem(FSectionBoneMapping{ 0, b }); } },
		{ "influence past the bones", [](USkeletalMesh* M) { M->PackedInfluences(0).Bone = 3; } },
		{ "influence group past the influences", [](USkeletalMesh* M) { M->InfluenceGroups(0).FirstEntry = 1; } },
		{ "sphere names a missing point", [](USkeletalMesh* M) { M->CollisionSpheres(0).Point = 1; } },
		{ "bone copy names a missing bone", [](USkeletalMesh* M) { M->BoneCopies(0).SourceBone = 5; } },
		{ "secondary bone on the root", [](USkeletalMesh* M) { M->SecondaryBones(0).Bone = 0; } },
	};
	for (const auto& D : Damage)
	{
		USkeletalMesh* M = SampleMesh();
		D.second(M);
		UBOOL Error = 0;
		USkeletalMesh* L = Load<USkeletalMesh>(Save(M, 124), 124, Error);
		EXPECT_TRUE(Error) << D.first;
		EXPECT_EQ(L->Bones.Num(), 0) << D.first;
		EXPECT_EQ(L->Sections.Num(), 0) << D.first;
	}
	// A cut-short file is an error too, never a crash.
	TArray<BYTE> Bytes = Save(SampleMesh(), 124);
	for (INT Cut : { 1, 7, 40, Bytes.Num() / 2, Bytes.Num() - 1 })
	{
		TArray<BYTE> Short = Bytes;
		Short.Remove(Cut, Short.Num() - Cut);
		UBOOL Error = 0;
		Load<USkeletalMesh>(Short, 124, Error);
		EXPECT_TRUE(Error) << Cut;
	}
}

namespace
{
	// A skeletal mesh of the forms that store no vertices, written step by step
	// as that form lies: four points on a square under two bones, two faces over
	// four wedges, one section per face, and influences packed by group (points
	// 0 and 1 on one bone each, points 2 and 3 on bone 1 at 0.75 and bone 0 at 0.25).
	struct FWedgeMeshFixture
	{
		INT Version = 58;
		INT InternalVersion = 4;
		_WORD SecondMaxWedge = 3;
		_WORD LastWedgePoint = 3;
		_WORD LastFaceWedge = 2;
		_WORD SecondBone = 1;
		INT SecondGroupFirst = 2;
		_WORD SecondGroupPoint = 3;
		// Empty groups put before the real ones, so the real ones hold more influences.
		INT LeadingGroups = 0;
	};

	TArray<BYTE> WedgeFormMesh(const FWedgeMeshFixture& F)
	{
		const _WORD FaceWedges[2][3] = { { 0, 1, 2 }, { 1, 3, F.LastFaceWedge } };
		USkeletalMesh* M = FourWedgeMesh(FaceWedges);
		for (INT w = 0; w < 4; ++w)
		{
			M->Wedges(w).U = 0.5f * static_cast<FLOAT>(w);
			M->Wedges(w).V = w == 3 ? 20.f : 0.25f;
		}
		M->Wedges(3).VertexIndex = F.LastWedgePoint;
		TArray<BYTE> Bytes;
		meshtest::FWriter W(Bytes, F.Version);
		TArray<FVector> Points;
		Points.AddItem(FVector(0, 0, 0));
		Points.AddItem(FVector(1, 0, 0));
		Points.AddItem(FVector(0, 1, 0));
		Points.AddItem(FVector(1, 1, 0));
		TArray<FPackedInfluence> Influences;
		Influences.AddItem(FPackedInfluence{ 0, 0 });
		Influences.AddItem(FPackedInfluence{ 0, F.SecondBone });
		for (INT p = 0; p < 2; ++p)
		{
			Influences.AddItem(FPackedInfluence{ 49151, 1 });
			Influences.AddItem(FPackedInfluence{ 16384, 0 });
		}
		TArray<FInfluenceGroup> Groups;
		for (INT g = 0; g < F.LeadingGroups; ++g) Groups.AddZeroed();
		FInfluenceGroup& Single = Groups(Groups.AddZeroed());
		Single.Vertices.AddItem(0);
		Single.Vertices.AddItem(1);
		FInfluenceGroup& Double = Groups(Groups.AddZeroed());
		Double.Vertices.AddItem(2);
		Double.Vertices.AddItem(F.SecondGroupPoint);
		Double.FirstEntry = F.SecondGroupFirst;
		TArray<FSkelBone> Bones;
		Bones.AddZeroed(2);
		Bones(0).Name = FName(TEXT("Root"));
		Bones(1).Name = FName(TEXT("Child"));
		Bones(1).ParentIndex = 0;
		WriteOldFormHead(W, M, F.InternalVersion, Points, Influences, Groups, Bones);
		INT Zero = 0;

		INT SectionCount = 2;
		W << AR_INDEX(SectionCount);
		for (INT s = 0; s < 2; ++s)
		{
			_WORD Words[9] = { 0, 0, _WORD(s), s ? F.SecondMaxWedge : _WORD(2), 0, 0, 0, _WORD(s), 1 };
			for (_WORD& Word : Words) W << Word;
			if (F.Version >= 59)
			{
				// Stored vertices of this form are stale: the load rebuilds them.
				TArray<FSkinVertex> Stale;
				Stale.AddZeroed(1);
				W << Stale << Zero << AR_INDEX(Zero);
			}
		}
		WriteOldFormTail(W);
		return Bytes;
	}
}

TEST(SkeletalMeshStoredForm, FormsWithoutVerticesRebuildThemFromTheWedges)
{
	for (INT Version : { 22, 23, 24, 30, 31, 33, 34, 35, 36, 37, 58, 59 })
	{
		SCOPED_TRACE(Version);
		FWedgeMeshFixture F;
		F.Version = Version;
		UBOOL Error = 1;
		USkeletalMesh* L = Load<USkeletalMesh>(WedgeFormMesh(F), Version, Error);
		ASSERT_FALSE(Error);
		// One vertex per wedge of each section, joined in section order.
		ASSERT_EQ(L->SkinStream.Vertices.Num(), 6);
		const _WORD Expected[6] = { 0, 1, 2, 3, 5, 4 };
		ASSERT_EQ(L->SkinIndices.Indices.Num(), 6);
		for (INT i = 0; i < 6; ++i) EXPECT_EQ(L->SkinIndices.Indices(i), Expected[i]) << i;
		const FSkinVertex& Corner = L->SkinStream.Vertices(5);
		EXPECT_EQ(Corner.Position, FVector(1, 1, 0));
		EXPECT_EQ(Corner.U, 3072);
		EXPECT_EQ(Corner.V, 32767) << "texture coordinates clamp to 16 bits";
		EXPECT_EQ(L->SkinStream.Vertices(1).V, 512);
		// Both faces face down: every normal packs as (0, 0, -1).
		for (INT i = 0; i < 6; ++i) EXPECT_EQ(L->SkinStream.Vertices(i).PackedNormal, 0x808000u) << i;
		// Section 0 uses both bones twice: first use decides, bone 0 takes slot 0.
		// Section 1 uses bone 1 three times and bone 0 twice: bone 1 takes slot 0.
		EXPECT_EQ(L->Sections(0).FindBoneSlot(0), 0);
		EXPECT_EQ(L->Sections(0).FindBoneSlot(1), 1);
		EXPECT_EQ(L->Sections(1).FindBoneSlot(1), 0);
		EXPECT_EQ(L->Sections(1).FindBoneSlot(0), 1);
		const FSkinVertex& Shared = L->SkinStream.Vertices(4);
		EXPECT_EQ(Shared.BoneSlots[0], 0);
		EXPECT_EQ(Shared.BoneSlots[1], 1);
		EXPECT_EQ(Shared.BoneWeights[0], 191);
		EXPECT_EQ(Shared.BoneWeights[1], 64);
		EXPECT_EQ(Shared.BoneWeights[2], 0);
		const FSkinVertex& Single = L->SkinStream.Vertices(1);
		EXPECT_EQ(Single.BoneSlots[0], 1);
		EXPECT_EQ(Single.BoneWeights[0], 255) << "a point of one influence carries it whole";
		EXPECT_EQ(L->Sections(1).MinWedge, 3);
		EXPECT_EQ(L->Sections(1).MaxWedge, 5);
		EXPECT_EQ(L->Sections(1).FirstIndex, 3);
		// The joints of the ragdoll lists: missing limits and final words take their defaults.
		if (Version < 23)
		{
			EXPECT_EQ(L->RagdollJointsA.Num(), 0);
			EXPECT_EQ(L->RagdollJointsB.Num(), 0);
			continue;
		}
		ASSERT_EQ(L->RagdollJointsA.Num(), 1);
		ASSERT_EQ(L->RagdollJointsB.Num(), 1);
		const FLOAT Limits[6] = { 7500.f, 100000.f, 7500.f, 100000.f, 1.f, 1.f };
		for (const auto& [Words, Joint] : { std::pair<INT, const DWORD*>{ 30, L->RagdollJointsA(0).Words }, { 34, L->RagdollJointsB(0).Words } })
		{
			for (INT i = 0; i < Words - 7; ++i) EXPECT_EQ(Joint[i], static_cast<DWORD>(100 + i)) << i;
			for (INT k = 0; k < 6; ++k)
			{
				FLOAT Limit;
				std::memcpy(&Limit, &Joint[Words - 7 + k], sizeof(Limit));
				if (Version < 24) EXPECT_EQ(Limit, Limits[k]) << k;
				else EXPECT_EQ(Joint[Words - 7 + k], static_cast<DWORD>(100 + Words - 7 + k)) << k;
			}
			EXPECT_EQ(Joint[Words - 1], Version < 36 ? 0u : static_cast<DWORD>(100 + Words - 1));
		}
	}
	const struct
	{
		const char* What;
		FWedgeMeshFixture Fixture;
	} Refused[] = {
		{ "a form older than the oldest known layout", { 21 } },
		{ "internal version 3, whose extra list cannot be skipped", { 58, 3 } },
		{ "a section's wedges past the wedge list", { 58, 4, 4 } },
		{ "a wedge naming a missing point", { 58, 4, 3, 4 } },
		{ "a face naming a missing wedge", { 58, 4, 3, 3, 4 } },
		{ "an influence naming a missing bone", { 58, 4, 3, 3, 2, 2 } },
		{ "an influence group past the influences", { 58, 4, 3, 3, 2, 1, 3 } },
		{ "an influence group naming a missing point", { 58, 4, 3, 3, 2, 1, 2, 4 } },
		{ "points of more than four influences", { 58, 4, 3, 3, 2, 1, 2, 3, 4 } },
	};
	for (const auto& R : Refused)
	{
		SCOPED_TRACE(R.What);
		UBOOL Error = 0;
		USkeletalMesh* L = Load<USkeletalMesh>(WedgeFormMesh(R.Fixture), R.Fixture.Version, Error);
		EXPECT_TRUE(Error);
		EXPECT_EQ(L->SkinStream.Vertices.Num(), 0);
		EXPECT_EQ(L->VertexInfluences.Num(), 0);
	}
}

TEST(BoneKinds, TablesAndArmChains)
{
	USkeletalMesh* Plain = animtest::ChainMesh({ TEXT("Root"), TEXT("A"), TEXT("B") });
	for (INT k = 0; k < BONE_KIND_COUNT; ++k) EXPECT_EQ(Plain->BoneKindIndex[k], -1);
	EXPECT_EQ(Plain->ArmChains.Num(), 0);
	USkeletalMesh* OneArm = animtest::ChainMesh({ TEXT("B Pelvis"), TEXT("B L UpperArm"), TEXT("B L ForeArm") });
	EXPECT_EQ(OneArm->LeftArmChain.Num(), 0);
	// Root, left arm (2 bones), right arm, a second "B Spine" that wins.
	USkeletalMesh* M = animtest::ChainMesh({ TEXT("B Pelvis"), TEXT("B Spine"), TEXT("B L UpperArm"), TEXT("B L ForeArm"), TEXT("B Spine") });
	FSkelBone Right;
	Right.Name = FName(TEXT("B R UpperArm"));
	Right.ParentIndex = 1;
	M->Bones.AddItem(Right);
	M->RebuildBoneKinds();
	EXPECT_EQ(M->BoneKindIndex[1], 4);
	EXPECT_EQ(M->BoneKindIndex[6], 5);
	EXPECT_EQ(M->BoneKindIndex[16], 5);
	ASSERT_EQ(M->LeftArmChain.Num(), 3);
	EXPECT_EQ(M->LeftArmChain(2), 4);
	ASSERT_EQ(M->ArmChains.Num(), 4);
	EXPECT_EQ(M->ArmChains(3), 5);

	// The kinds' names outlive a collection that purges the names no object
	// refers to: were they freed, their slots would go to other names and no
	// bone would ever match its kind again.
	for (INT k = 0; k < BONE_KIND_COUNT; ++k)
	{
		const FNameEntry* Entry = FName::EntryOf(FName(appBoneKindName(k), NameFindOnly).GetIndex());
		ASSERT_NE(Entry, nullptr) << k;
		EXPECT_NE(Entry->Flags & NAMEF_Permanent, 0u) << "kind " << k << " is not permanent";
	}
}

TEST(MeshAnimationStoredForm, RoundTripLookupsAndRefusals)
{
	// The names below are made before the set is: the name table must be up first.
	enginetest::StartObjectSystem();
	const std::vector<animtest::FKey> Keys = { { 0, animtest::AboutZ(0.f), FVector(0, 0, 0) }, { 10, animtest::AboutZ(1.f), FVector(1, 0, 0) } };
	UMeshAnimation* A = animtest::OneSequenceSet(FName(TEXT("Walk")), { TEXT("B Pelvis") }, { animtest::MakeTrack(Keys, 0) }, 20.f, 20, 0);
	FMeshAnimSeq& Second = A->Sequences(A->Sequences.AddZeroed());
	new (&Second) FMeshAnimSeq();
	Second.SeqName = FName(TEXT("Walk"));
	Second.Words[1] = 99;
	new (&A->Motions(A->Motions.AddZeroed())) FMotionChunk();
	A->Motions(1).AnimTracks.AddItem(AnalogTrack());
	FSequenceNotify N;
	N.NotifyFunction = FName(TEXT("Step"));
	A->Sequences(0).Notifys.AddItem(N);
	EXPECT_EQ(A->FindSequence(FName(TEXT("Walk"))), &A->Sequences(0)) << "the first of equal names";
	EXPECT_EQ(A->FindMotion(FName(TEXT("Walk"))), &A->Motions(0));
	EXPECT_EQ(A->FindSequence(FName(TEXT("Run"))), nullptr);
	DWORD* Record = A->GetDefaultRecord();
	EXPECT_EQ(A->GetDefaultRecord(), Record);
	EXPECT_EQ(Record[10], 0x3F800000u);
	EXPECT_EQ(Record[9], 0u);

	const TArray<BYTE> Bytes = Save(A, 124);
	UBOOL Error = 0;
	UMeshAnimation* L = Load<UMeshAnimation>(Bytes, 124, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(L->Sequences(1).NumFrames(), 99);
	EXPECT_EQ(L->Motions(0).AnimTracks(0).KeyQuatsSize, 12);
	EXPECT_NE(L->Sequences(0).Notifys(0).NotifyObject, nullptr) << "named functions become script notifies";
	FQuaternion Q;
	FVector P;
	SampleAnalogTrack(L->Motions(0).AnimTracks(0), 20.f, 5.f, Q, P, 0);
	EXPECT_NEAR(P.X, 0.5f, 0.011f);

	Load<UMeshAnimation>(Save(A, 96), 96, Error);
	EXPECT_TRUE(Error) << "the older separated track form is refused";

	// A rotation block that is not whole keys, and a track count that does not match the bones.
	UMeshAnimation* Bad = animtest::OneSequenceSet(FName(TEXT("Walk")), { TEXT("B Pelvis") }, { animtest::MakeTrack(Keys, 0) }, 20.f, 20, 0);
	Bad->Motions(0).AnimTracks(0).KeyQuatsSize = 11;
	Bad->Motions(0).AnimTracks(0).KeyPosSize = 7;
	Load<UMeshAnimation>(Save(Bad, 124), 124, Error);
	EXPECT_TRUE(Error);
	UMeshAnimation* Short = animtest::OneSequenceSet(FName(TEXT("Walk")), { TEXT("B Pelvis"), TEXT("B Spine") }, { animtest::MakeTrack(Keys, 0) }, 20.f, 20, 0);
	UMeshAnimation* Refused = Load<UMeshAnimation>(Save(Short, 124), 124, Error);
	EXPECT_TRUE(Error);
	EXPECT_EQ(Refused->Motions.Num(), 0);
}

// A sequence's start lists come back whole from version 99 on; a list cut
// short is refused and the set keeps nothing of what it read.
TEST(MeshAnimationStoredForm, StartListsRoundTripAndACutListIsRefused)
{
	enginetest::StartObjectSystem();
	UMeshAnimation* A = animtest::OneSequenceSet(FName(TEXT("Walk")), {}, {}, 10.f, 10, 0);
	FSequenceStartEntry Event, Sound;
	Event.Kind = 5;
	Event.Words[2] = 0xABCD;
	Sound.Kind = 1;
	Sound.SetWeight(0.25f);
	A->Sequences(0).StartEvents.AddItem(Event);
	A->Sequences(0).StartSounds.AddItem(Sound);
	UBOOL Error = 0;
	UMeshAnimation* L = Load<UMeshAnimation>(Save(A, 124), 124, Error);
	ASSERT_FALSE(Error);
	ASSERT_EQ(L->Sequences(0).StartEvents.Num(), 1);
	EXPECT_EQ(L->Sequences(0).StartEvents(0).Kind, 5);
	EXPECT_EQ(L->Sequences(0).StartEvents(0).Words[2], 0xABCDu);
	ASSERT_EQ(L->Sequences(0).StartSounds.Num(), 1);
	EXPECT_EQ(L->Sequences(0).StartSounds(0).Weight(), 0.25f);

	UMeshAnimation* Old = Load<UMeshAnimation>(Save(A, 98), 98, Error);
	ASSERT_FALSE(Error);
	EXPECT_EQ(Old->Sequences(0).StartEvents.Num(), 0) << "before version 99 there are no start lists";

	TArray<BYTE> Cut = Save(A, 124);
	// The sound entry is the stored form's last 13 bytes: keep 8 of them.
	Cut.Remove(Cut.Num() - 5, 5);
	UMeshAnimation* Refused = Load<UMeshAnimation>(Cut, 124, Error);
	EXPECT_TRUE(Error);
	EXPECT_EQ(Refused->Sequences.Num(), 0);
}

TEST(BoneKinds, TheLookAndLimbMarksAreFoundByKindAndSurviveTheStoredForm)
{
	// A whole body of the shared naming, bar the left toe: the left leg stays unmarked.
	const std::vector<const TCHAR*> Names = { TEXT("B Pelvis"), TEXT("B Spine"), TEXT("B Spine1"), TEXT("B Spine2"), TEXT("B Neck"),
		TEXT("B Head"), TEXT("B L Thigh"), TEXT("B L Calf"), TEXT("B L Foot"), TEXT("B R Thigh"), TEXT("B R Calf"), TEXT("B R Foot"),
		TEXT("B R Toe0"), TEXT("B R UpperArm"), TEXT("B R ForeArm"), TEXT("B R Hand") };
	USkeletalMesh* M = animtest::ChainMesh(Names);
	const auto Index = [&Names](const TCHAR* Name) {
		for (size_t i = 0; i < Names.size(); ++i)
			if (FName(Names[i]) == FName(Name)) return static_cast<INT>(i);
		return -1;
	};
	const auto Expect = [&](const USkeletalMesh* Mesh) {
		EXPECT_EQ(Mesh->TurnBoneA, Index(TEXT("B Head")));
		EXPECT_EQ(Mesh->TurnBoneB, Index(TEXT("B Neck")));
		EXPECT_EQ(Mesh->TurnBoneC, Index(TEXT("B Spine2")));
		EXPECT_EQ(Mesh->TurnBoneD, Index(TEXT("B Spine1")));
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Mesh->FootChainA[i], -1) << "a leg without its toe is no limb";
		const INT Right[4] = { Index(TEXT("B R Thigh")), Index(TEXT("B R Calf")), Index(TEXT("B R Foot")), Index(TEXT("B R Toe0")) };
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Mesh->FootChainB[i], Right[i]) << i;
		const INT Hand[3] = { Index(TEXT("B R UpperArm")), Index(TEXT("B R ForeArm")), Index(TEXT("B R Hand")) };
		for (INT i = 0; i < 3; ++i) EXPECT_EQ(Mesh->HandChain[i], Hand[i]) << i;
		for (INT i = 0; i < 3; ++i) EXPECT_EQ(Mesh->HipsChain[i], -1);
		EXPECT_EQ(Mesh->FixedBoneA, -1);
	};
	{
		SCOPED_TRACE("built");
		Expect(M);
	}
	UBOOL Error = 0;
	USkeletalMesh* L = Load<USkeletalMesh>(Save(M, 124), 124, Error);
	ASSERT_FALSE(Error);
	SCOPED_TRACE("loaded");
	Expect(L);
	// A skeleton of other names keeps no marks.
	USkeletalMesh* Plain = animtest::ChainMesh({ TEXT("Root"), TEXT("Head"), TEXT("Neck") });
	EXPECT_EQ(Plain->TurnBoneA, -1);
	EXPECT_EQ(Plain->HandChain[2], -1);
}
