// A mesh actor whose mesh is skeletal draws through its instance when its
// record is rendered: at the actor's place, in the viewing player's render mode.
#include "ActorDrawTestSupport.h"
#include "../Anim/SkinnedRibbon.h"

#include <gtest/gtest.h>

using namespace drawtest;

TEST(SkeletalActorDraw, ARecordOfASkeletalActorDrawsItsSectionsAtTheActorsPlace)
{
	FDrawScene Scene;
	animtest::FSkinnedRibbon Ribbon(24, 2.5f, 0.f);
	ASSERT_EQ(Ribbon.Fault, nullptr);
	AActor* Body = Scene.AddActor();
	Body->DrawType = ADT_Mesh;
	Body->Mesh = Ribbon.Mesh;
	Body->Location = FVector(100, 50, 10);
	FDynamicActor Record(Body);

	Scene.Draw(Record);
	EXPECT_EQ(Scene.RI.Count(FRenderCall::SetBoneMatrices), 2u) << "one upload per section";
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(), 2u);
	const std::vector<const FRenderCall*> Transforms = Scene.RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_EQ(Transforms.size(), 1u);
	const FVector Origin(Transforms[0]->Matrix.M[3][0], Transforms[0]->Matrix.M[3][1], Transforms[0]->Matrix.M[3][2]);
	EXPECT_TRUE(Origin.Equals(FVector(100, 50, 10), 1e-3f)) << Origin.X << " " << Origin.Y << " " << Origin.Z;
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Ribbon.Mesh->MeshGetInstance(Body));
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->AnimOwner, nullptr) << "the placement was lent for the draw only";

	// A player outside the lit modes sees nothing of it.
	Scene.Player->RenderMode = 1;
	Scene.RI.Reset();
	Scene.Draw(Record);
	EXPECT_EQ(Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive).size(), 0u);
}
