// The skeletal instance's draw through a recording render interface: the
// first-draw records, the deferral, each section's bone matrices and draw
// call, the pass test on section materials, two-sided sections and the render
// modes that draw nothing; the skin stream as the device reads it, and bone
// slots past a section's bone map clamped when a mesh is loaded.
#include "AnimTestSupport.h"
#include "SkinnedRibbon.h"
#include "Mesh/MeshTestArchive.h"

#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/Material.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Scene/SceneNode.h"

#include <gtest/gtest.h>

// A renderable material whose pass answers are set by the test; it keeps the culling word of each draw.
class USkelPassTestMaterial : public UMaterial
{
	DECLARE_CLASS(USkelPassTestMaterial, UMaterial, 0, EngineTest)
public:
	// The answers start at 0, so a test turns on just the flags its case is about.
	UBOOL Flag3 = 0, Flag4 = 0, Flag5 = 0, Flag6 = 0, Flag7 = 0;
	std::vector<INT> Culling;
	UBOOL IsRenderable() override { return 1; }
	UBOOL RenderFlag3() override { return Flag3; }
	UBOOL RenderFlag4() override { return Flag4; }
	UBOOL RenderFlag5() override { return Flag5; }
	UBOOL RenderFlag6() override { return Flag6; }
	UBOOL RenderFlag7() override { return Flag7; }
	// Takes the place of a real material's pass setup. The culling word is noted first and the
	// callback then issues the section's draw, so the size of Culling tells how many sections drew
	// with this material, while the draw itself still reaches the recorder.
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override
	{
		Culling.push_back(Callback->CullMode);
		Callback->Draw(RI);
	}
};
IMPLEMENT_CLASS(USkelPassTestMaterial)

namespace
{
	// A scene node with no parent that carries its own viewport. Viewport points at the member
	// View, so a copied node would still point into the one it was copied from; the tests build it
	// in place and pass its address.
	struct FTestNode : FSceneNode
	{
		FSceneViewport View;
		explicit FTestNode(INT ViewMode = SKMODE_Lit, UBOOL Standard = 1) : FSceneNode(nullptr)
		{
			View.ViewMode = ViewMode;
			View.StandardView = Standard;
			Viewport = &View;
		}
		void Render(FRenderInterface*, UBOOL, UBOOL) override {}
	};

	// Keeps the bone matrices it receives.
	struct FBoneRecorder : FRecordingRenderInterface
	{
		std::vector<std::vector<FLOAT>> Uploads;
		// Calls the base recorder first so the upload still shows up among the recorded calls,
		// then copies the floats, because the caller's buffer need not outlive the call. A bone
		// takes 12 floats, three rows of four, so two bones are 24 floats.
		void SetBoneMatrices(const FLOAT* Data, INT Count) override
		{
			FRecordingRenderInterface::SetBoneMatrices(Data, Count);
			Uploads.emplace_back(Data, Data + Count * 12);
		}
	};


	struct FDrawFixture
	{
		// Twenty-four bones make the builder split the strip into two sections, the count on which
		// the expectations of two draws below rest.
		animtest::FSkinnedRibbon Ribbon{ 24, 2.5f, 0.12f };
		FAnimOwner Owner;
		USkeletalMeshInstance* Instance = nullptr;
		// Readies an instance for drawing. The owner is attached and the engine's frame counter
		// moved on before GetFrame, so the pose is built for a new frame and BoneFrames is filled
		// by the time a test renders. The instance keeps a pointer to the fixture's Owner, so it
		// must not be used after the fixture is gone.
		FDrawFixture()
		{
			Instance = static_cast<USkeletalMeshInstance*>(Ribbon.Mesh->MeshGetInstance(nullptr));
			Instance->AnimOwner = &Owner;
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
		}
	};

	size_t Count(const FRecordingRenderInterface& RI, FRenderCall::EKind Kind) { return RI.CallsOf(Kind).size(); }

	// The material passes of one kind, by the material that drew.
	std::vector<const void*> PassesOf(const FRecordingRenderInterface& RI, ERecordedPass Which)
	{
		std::vector<const void*> Out;
		for (const FRenderCall* C : RI.CallsOf(FRenderCall::MaterialPass))
			if (C->Args[0] == Which) Out.push_back(C->Object);
		return Out;
	}
	std::vector<const void*> DepthPasses(const FRecordingRenderInterface& RI) { return PassesOf(RI, RP_Depth); }
}

// Renders the same instance twice, first with the last argument at 1, then at 0. The first call
// must make the per-section records without touching the device; the second must reuse those
// records and draw.
TEST(SkeletalDrawing, EachSectionUploadsItsBonesAndDrawsItsRange)
{
	FDrawFixture F;
	USkeletalMesh* M = F.Ribbon.Mesh;
	ASSERT_EQ(M->Sections.Num(), 2);
	FBoneRecorder RI;
	FTestNode Node;
	DWORD Flags = 0;

	// Deferred: the first-draw records only.
	F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 1);
	EXPECT_EQ(F.Instance->SectionIndexBuffers.Num(), 2);
	EXPECT_EQ(F.Instance->LodState, -1000);
	EXPECT_TRUE(RI.Calls.empty());
	// The id is kept to compare after the second draw: an unchanged id shows the record was kept
	// rather than rebuilt. The two sections need different ids, or a cache keyed by them would
	// take one section's indices for the other's.
	const QWORD FirstId = F.Instance->SectionIndexBuffers(0).Indices.CacheId;
	EXPECT_NE(FirstId, F.Instance->SectionIndexBuffers(1).Indices.CacheId);

	F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 0);
	EXPECT_EQ(F.Instance->SectionIndexBuffers.Num(), 2) << "later draws make no new records";
	EXPECT_EQ(F.Instance->SectionIndexBuffers(0).Indices.CacheId, FirstId);
	// Both sections share one vertex stream, so it is set once, while bones and draw call come
	// once per section.
	EXPECT_EQ(Count(RI, FRenderCall::SetVertexStreams), 1u);
	const std::vector<const FRenderCall*> Bones = RI.CallsOf(FRenderCall::SetBoneMatrices);
	const std::vector<const FRenderCall*> Draws = RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
	ASSERT_EQ(Bones.size(), 2u);
	ASSERT_EQ(Draws.size(), 2u);
	EXPECT_EQ(Count(RI, FRenderCall::DrawPlainMaterial), 2u) << "sections without a material draw through the plain pass";
	for (INT s = 0; s < 2; ++s)
	{
		const FSkinSection& S = M->Sections(s);
		EXPECT_EQ(Bones[s]->Args[0], S.BoneMap.Num());
		EXPECT_LE(Bones[s]->Args[0], FSkinSection::MAX_SECTION_BONES);
		// The order of the draw call's arguments: primitive type, first index, primitive count,
		// then the lowest and highest vertex the range uses.
		const INT Want[5] = { PT_TriangleList, S.FirstIndex, S.PrimitiveCount, S.MinWedge, S.MaxWedge };
		for (INT a = 0; a < 5; ++a) EXPECT_EQ(Draws[s]->Args[a], Want[a]) << "section " << s << " argument " << a;
	}
	// Flags went in as 0 and is passed by reference, so a set bit here was put there by the draws.
	EXPECT_EQ(Flags & SKDRAW_SkipDepthPrePass, SKDRAW_SkipDepthPrePass);
	EXPECT_EQ(Flags & SKDRAW_ShadowDepthDrawn, 0u);
}

TEST(SkeletalDrawing, BoneMatricesCarryTheSkinningFrameAsRows)
{
	FDrawFixture F;
	USkeletalMesh* M = F.Ribbon.Mesh;
	// Bone 5 of the section moved and turned a quarter about Z.
	FCoords Moved = F.Instance->BoneFrames(5);
	// Only the origin builds on the old frame; the axes are replaced outright. X now points along
	// old Y and Y along minus X, a quarter turn about Z.
	Moved = FCoords(Moved.Origin + FVector(1, 2, 3), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	F.Instance->BoneFrames(5) = Moved;
	TArray<FCoords> Frames;
	// Gives one frame per bone of the mesh, in mesh order. SetSectionBoneMatrices then picks from
	// these through the section's bone map.
	F.Instance->ComputeSkinningFrames(M, Frames);
	ASSERT_EQ(Frames.Num(), M->Bones.Num());
	FBoneRecorder RI;
	EXPECT_EQ(F.Instance->SetSectionBoneMatrices(&RI, M, 0, Frames), M->Sections(0).BoneMap.Num());
	ASSERT_EQ(RI.Uploads.size(), 1u);
	// Uploaded matrices stand in slot order, not bone order, so bone 5 has to be looked up in the
	// section's map. In slot 2, for instance, its rows would start at float 24.
	const INT Slot = M->Sections(0).FindBoneSlot(5);
	ASSERT_GE(Slot, 0);
	const FLOAT* Rows = &RI.Uploads[0][Slot * 12];
	// A point of the bone's reference place goes where the moved bone carries it.
	M->EnsureInvRefFrames();
	// Bone 5 stands five steps of 2.5 up the chain, at Z 12.5; the point lies 3 to the side of it
	// and 1 above, at Z 13.5. Being off the bone's origin on two axes, it shows the turn as well
	// as the move.
	const FVector Reference(3, 0, 5 * 2.5f + 1);
	const FVector Local = appFramePoint(M->InvRefFrames(5), Reference);
	const FVector Want = appFramePoint(Moved, Local);
	for (INT r = 0; r < 3; ++r)
	{
		// A row holds three factors for X, Y and Z and then the translation, so one row times (X,
		// Y, Z, 1) gives one coordinate of the result. Matrices laid out by columns would fail
		// here.
		const FLOAT Got = Rows[r * 4] * Reference.X + Rows[r * 4 + 1] * Reference.Y + Rows[r * 4 + 2] * Reference.Z + Rows[r * 4 + 3];
		EXPECT_NEAR(Got, Want[r], 1e-4f) << "row " << r;
	}
	// A bone-map entry past the frames gives the identity; a section with no bones uploads one identity.
	TArray<FCoords> Short;
	// One frame for a section whose map names higher bones: the missing ones must be filled in
	// rather than read past the end of the array.
	Short.AddItem(appUnitFrame());
	RI.Uploads.clear();
	F.Instance->SetSectionBoneMatrices(&RI, M, 1, Short);
	const FLOAT Identity[12] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0 };
	for (INT i = 0; i < 12; ++i) EXPECT_EQ(RI.Uploads[0][i], Identity[i]) << i;
	// With the map emptied the call still returns 1, so the device never gets an upload of zero
	// matrices for a section that exists. An index past the last section returns 0 instead.
	M->Sections(1).BoneMap.Empty();
	RI.Uploads.clear();
	EXPECT_EQ(F.Instance->SetSectionBoneMatrices(&RI, M, 1, Frames), 1);
	for (INT i = 0; i < 12; ++i) EXPECT_EQ(RI.Uploads[0][i], Identity[i]) << i;
	EXPECT_EQ(F.Instance->SetSectionBoneMatrices(&RI, M, 2, Frames), 0) << "no section 2";
}

// Each case sets the recorder's pass state and the material's answers, draws once, and looks at
// which material drew. The flag 4 cases show a comparison, not a plain switch: in pass 1 a clear
// flag 4 agrees with "this is not pass 2", so the section draws even with flag 5 clear; in pass 2
// the same clear flag disagrees, and a set flag 5 does not rescue it.
TEST(SkeletalDrawing, SectionMaterialsDrawOnlyInThePassesTheyAnswer)
{
	// Own means the section's material drew it, ThroughDepth that the shared depth material drew
	// in its place, None that the section was skipped.
	enum EDrawn { None, Own, ThroughDepth };
	struct FCase
	{
		const char* What;
		// These three go to the recorder's PassMode, StateWord1 and RenderMode in that order.
		INT PassMode, CurrentPass, Exclusive;
		UBOOL F3, F4, F5, F6, F7;
		EDrawn Drawn;
	} Cases[] = {
		{ "pass 1, flag 5", 0, 1, 0, 0, 0, 1, 0, 0, Own },
		{ "pass 2, flag 4", 0, 2, 0, 0, 1, 0, 0, 0, Own },
		{ "pass 1, no flag 5, flag 4 clear matches not pass 2", 0, 1, 0, 0, 0, 0, 0, 0, Own },
		{ "pass 2 without flag 4 and with flag 5", 0, 2, 0, 0, 0, 1, 0, 0, None },
		{ "glow pass with flag 6", 11, 1, 0, 0, 0, 1, 1, 0, Own },
		{ "glow pass without flag 6", 11, 1, 0, 0, 0, 1, 0, 0, None },
		{ "exclusive pass draws flag-7 sections through the depth material", 0, 1, 1, 0, 0, 1, 0, 1, ThroughDepth },
		{ "second exclusive pass too", 0, 1, 2, 0, 0, 1, 0, 1, ThroughDepth },
		{ "exclusive pass without flag 7", 0, 1, 1, 0, 0, 1, 0, 0, None },
		{ "depth pre-pass draws flag-3 sections through the depth material", 1, 1, 0, 1, 0, 1, 0, 0, ThroughDepth },
		{ "depth pre-pass without flag 3 draws the section's own material", 1, 1, 0, 0, 0, 1, 0, 0, Own },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// A new fixture, material and recorder for each case, so no counts carry over from the
		// case before.
		FDrawFixture F;
		USkelPassTestMaterial* Material = animtest::New<USkelPassTestMaterial>();
		Material->Flag3 = C.F3;
		Material->Flag4 = C.F4;
		Material->Flag5 = C.F5;
		Material->Flag6 = C.F6;
		Material->Flag7 = C.F7;
		// All faces of the ribbon use material 0, so this one material serves both sections and
		// the expected counts are two or zero.
		F.Ribbon.Mesh->Materials(0) = Material;
		FBoneRecorder RI;
		RI.PassMode = C.PassMode;
		RI.StateWord1 = C.CurrentPass;
		RI.RenderMode = C.Exclusive;
		FTestNode Node;
		DWORD Flags = 0;
		// The depth material is shared by all cases and remembers the material it stands in for.
		// Without this reset a value left by an earlier case could be mistaken for one set by this
		// draw.
		appMeshDepthMaterial()->OriginalMaterial = nullptr;
		F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 0);
		EXPECT_EQ(Material->Culling.size(), C.Drawn == Own ? 2u : 0u);
		EXPECT_EQ(DepthPasses(RI).size(), C.Drawn == ThroughDepth ? 2u : 0u);
		if (C.Drawn == ThroughDepth) { EXPECT_EQ(appMeshDepthMaterial()->OriginalMaterial, Material); }
		// A skipped section must cost no bone upload, so the pass test has to come before the
		// matrices are set.
		EXPECT_EQ(Count(RI, FRenderCall::SetBoneMatrices), C.Drawn != None ? 2u : 0u) << "bones are set only for sections that draw";
		EXPECT_EQ(Count(RI, FRenderCall::DrawPlainMaterial), 0u);
	}
}

// Bit 0x100 in the first word of the mesh's material entry makes a section two-sided: with it the
// culling word is 0, without it 1. The ribbon sets this bit itself, so the second round has to
// overwrite the entry to get a one-sided section.
TEST(SkeletalDrawing, TwoSidedSectionsDrawWithoutCulling)
{
	for (const DWORD EntryFlags : { 0x100u, 0u })
	{
		FDrawFixture F;
		USkelPassTestMaterial* Material = animtest::New<USkelPassTestMaterial>();
		Material->Flag5 = 1;
		F.Ribbon.Mesh->Materials(0) = Material;
		F.Ribbon.Mesh->MeshMaterials(0).Words[0] = EntryFlags;
		FBoneRecorder RI;
		FTestNode Node;
		DWORD Flags = 0;
		F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 0);
		ASSERT_EQ(Material->Culling.size(), 2u);
		for (INT Cull : Material->Culling) EXPECT_EQ(Cull, EntryFlags ? 0 : 1);
	}
}

// Two conditions decide the draw. Modes 1 and 16 fail on the view mode, while the last case has a
// lit mode and fails only because the view is not a standard one.
TEST(SkeletalDrawing, ModesOutsideTheLitOnesDrawNothing)
{
	struct FCase
	{
		INT ViewMode;
		UBOOL Standard;
		bool Drawn;
	} Cases[] = { { SKMODE_Lit, 1, true }, { SKMODE_LitB, 1, true }, { SKMODE_LitC, 1, true }, { SKMODE_LitD, 1, true },
		{ 1, 1, false }, { 16, 1, false }, { SKMODE_Lit, 0, false } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.ViewMode);
		FDrawFixture F;
		FBoneRecorder RI;
		FTestNode Node(C.ViewMode, C.Standard);
		DWORD Flags = 0;
		F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 0);
		EXPECT_EQ(Count(RI, FRenderCall::DrawIndexedPrimitive), C.Drawn ? 2u : 0u);
		EXPECT_EQ(Count(RI, FRenderCall::SetTransform), 1u) << "the world transform is set in every mode";
	}
}

TEST(SkeletalDrawing, SettingTheMeshDropsTheDrawRecordsAndPoseState)
{
	// The fixture's GetFrame has filled BoneFrames, and the draw and the two added items fill the
	// rest, so the zero counts at the end show that something was dropped.
	FDrawFixture F;
	FBoneRecorder RI;
	FTestNode Node;
	DWORD Flags = 0;
	F.Instance->Render(&Node, &RI, Node.View.ViewMode, Flags, nullptr, 0);
	F.Instance->BoneScales.AddItem(FBoneScale());
	F.Instance->BoneControllersA.AddItem(FBoneController());
	// The mesh set is the one the instance already has; even then the records and pose state go,
	// so callers cannot rely on them surviving a repeated SetMesh.
	F.Instance->SetMesh(F.Ribbon.Mesh);
	EXPECT_EQ(F.Instance->SectionIndexBuffers.Num(), 0);
	EXPECT_EQ(F.Instance->BoneFrames.Num(), 0);
	EXPECT_EQ(F.Instance->BoneScales.Num(), 0);
	EXPECT_EQ(F.Instance->BoneControllersA.Num(), 0);
}

// Works through five vertices of 36 bytes. A limit of 3 shrinks both the count and the size the
// device sees, to 108 bytes, while the vertices stay in the array, which is why a later, larger
// limit brings all five back.
TEST(SkinStream, TheDeviceSeesTheVerticesUpToTheLimit)
{
	FSkinVertexStream S;
	for (INT i = 0; i < 5; ++i)
	{
		FSkinVertex V;
		V.Position = FVector(static_cast<FLOAT>(i), 0, 0);
		S.Vertices.AddItem(V);
	}
	EXPECT_EQ(S.GetStride(), 36);
	EXPECT_EQ(S.GetSize(), 5 * 36);
	EXPECT_EQ(S.SetVertexLimit(3), 3);
	EXPECT_EQ(S.GetVertexCount(), 3);
	EXPECT_EQ(S.GetSize(), 3 * 36);
	EXPECT_EQ(S.SetVertexLimit(9), 5) << "a limit past the vertices is the vertex count";
	// A negative limit means no limit, and the return value is the count now in force.
	EXPECT_EQ(S.SetVertexLimit(-1), 5);
	EXPECT_EQ(S.GetVertexCount(), 5);
	FSkinVertex Out[5];
	// Four vertices are asked for from index 3, but only 3 and 4 exist, so 72 bytes are copied and
	// Out[1] is vertex 4. A start at the end or below zero copies nothing.
	EXPECT_EQ(S.CopyVertices(Out, 3, 4), 2 * 36) << "a copy stops at the end of the stream";
	EXPECT_EQ(Out[1].Position.X, 4.f);
	EXPECT_EQ(S.CopyVertices(Out, 5, 1), 0);
	EXPECT_EQ(S.CopyVertices(Out, -1, 1), 0);
	void* At = nullptr;
	S.GetDataPointer(At, 9);
	EXPECT_EQ(At, nullptr);
	// The pointer leads into the stream's own array and not to a copy, so it holds only as long as
	// the array is not resized. An index past the end gives null.
	S.GetDataPointer(At, 2);
	EXPECT_EQ(At, &S.Vertices(2));
}

TEST(SkinStream, SlotsPastTheSectionsBoneMapAreClampedOnLoad)
{
	animtest::FSkinnedRibbon Ribbon(3, 10.f, 0.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	USkeletalMesh* M = Ribbon.Mesh;
	// The section maps three bones, so slots 0 to 2 are valid. Slot 25 is far outside, 3 is the
	// first one outside and 2 the last one inside; the first two must load as 0 and the third
	// unchanged.
	M->SkinStream.Vertices(1).BoneSlots[0] = 25;
	M->SkinStream.Vertices(2).BoneSlots[1] = 3;
	M->SkinStream.Vertices(3).BoneSlots[0] = 2;
	ASSERT_EQ(M->Sections(0).BoneMap.Num(), 3);
	const TArray<BYTE> Bytes = meshtest::Save(M, 124);
	meshtest::FReader R(Bytes, 124);
	// Loads into a second mesh, so the values checked come from the stored bytes and not from the
	// edited mesh.
	USkeletalMesh* L = animtest::New<USkeletalMesh>();
	L->Serialize(R);
	ASSERT_FALSE(R.IsError());
	EXPECT_EQ(L->SkinStream.Vertices(1).BoneSlots[0], 0);
	EXPECT_EQ(L->SkinStream.Vertices(2).BoneSlots[1], 0);
	EXPECT_EQ(L->SkinStream.Vertices(3).BoneSlots[0], 2) << "a slot the section maps stays";
}

// Section vertices built without one influence record per point carry no bone
// slots and no weights, and their sections map no bones; with the records
// the same build weighs every vertex whole.
TEST(SkinStream, VerticesWithoutAnInfluenceTableCarryNoSlotsOrWeights)
{
	// The influenced round runs the same steps as a control, so the zeros of the other round can
	// be put down to the emptied table alone.
	for (const UBOOL bInfluenced : {1, 0})
	{
		SCOPED_TRACE(bInfluenced ? "with influences" : "without influences");
		animtest::FSkinnedRibbon Ribbon(3, 10.f, 0.f);
		ASSERT_EQ(Ribbon.Fault, nullptr);
		USkeletalMesh* M = Ribbon.Mesh;
		// The ribbon was built with influences and its sections already map bones, so the build
		// below must also clear those maps, not just leave the weights out.
		if (!bInfluenced) M->VertexInfluences.Empty();
		TArray<TArray<FSkinVertex>> SectionVertices;
		// The inner arrays are constructed in place, one per section, before the build fills them
		// by section index.
		for (INT s = 0; s < M->Sections.Num(); ++s) new (&SectionVertices(SectionVertices.Add())) TArray<FSkinVertex>();
		// A null return means success; otherwise it is the text of the fault.
		ASSERT_EQ(M->BuildWedgeVertices(SectionVertices), nullptr);
		INT Vertices = 0;
		for (INT s = 0; s < M->Sections.Num(); ++s)
		{
			EXPECT_EQ(M->Sections(s).BoneMap.Num() > 0, !!bInfluenced) << s;
			for (INT i = 0; i < SectionVertices(s).Num(); ++i, ++Vertices)
			{
				const FSkinVertex& V = SectionVertices(s)(i);
				// Weights are bytes with 255 for the whole. Each ribbon point hangs on one bone
				// with weight 1, so the first weight is 255 and the other three are 0.
				EXPECT_EQ(V.BoneWeights[0], bInfluenced ? 255 : 0) << s << ":" << i;
				for (INT k = 1; k < 4; ++k) EXPECT_EQ(V.BoneWeights[k], 0) << s << ":" << i;
				if (!bInfluenced)
					for (INT k = 0; k < 4; ++k) EXPECT_EQ(V.BoneSlots[k], 0) << s << ":" << i;
			}
		}
		// Without a single vertex the loops above would pass with nothing checked.
		EXPECT_GT(Vertices, 0);
	}
}
