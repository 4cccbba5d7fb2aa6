// The actor's default frame operations, which the patterns' geometry reads:
// world to local undoes local to world, also for an actor scaled to nothing
// along one axis, and the default openness follows the actor's open bit.
// The defaults of the hooks that answer something for an actor of no family.
#include "ObjectSystemFixture.h"

#include "core/Math/Matrix.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Actor.h"

#include <gtest/gtest.h>

namespace
{
	class ActorDefaultsTest : public coretest::ObjectSystemTest
	{
	protected:
		AActor* Placed(const FVector& Scale3D)
		{
			AActor* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			A->Location = FVector(120.f, -40.f, 75.f);
			A->Rotation = FRotator(3000, 12000, -5000);
			A->PrePivot = FVector(5.f, -7.f, 11.f);
			A->DrawScale = 1.5f;
			A->DrawScale3D = Scale3D;
			return A;
		}
	};

	TEST_F(ActorDefaultsTest, WorldToLocalUndoesLocalToWorld)
	{
		AActor* A = Placed(FVector(2.f, 0.5f, 3.f));
		const FMatrix Both = A->GetWorldToLocalMatrix() * A->GetLocalToWorldMatrix();
		for (INT i = 0; i < 4; ++i)
			for (INT j = 0; j < 4; ++j) EXPECT_NEAR(i == j ? 1.f : 0.f, Both.M[i][j], 1e-4f) << i << "," << j;
		const FVector Local(10.f, 20.f, -30.f);
		const FVector Back = A->GetWorldToLocalMatrix().TransformFVector(A->GetLocalToWorldMatrix().TransformFVector(Local));
		EXPECT_TRUE(Back.Equals(Local, 1e-3f));
	}

	TEST_F(ActorDefaultsTest, AnActorFlatAlongOneAxisStillHasItsPlaceAndTurn)
	{
		AActor* A = Placed(FVector(0.f, 1.f, 1.f));
		const FMatrix ToLocal = A->GetWorldToLocalMatrix();
		// The actor's own place is its pivot in its own frame.
		EXPECT_TRUE(ToLocal.TransformFVector(A->Location).Equals(A->PrePivot, 1e-3f));
		// A point one unit along the actor's second axis comes back one scaled unit out.
		const FVector Along = A->GetLocalToWorldMatrix().TransformFVector(A->PrePivot + FVector(0.f, 2.f, 0.f));
		EXPECT_TRUE(ToLocal.TransformFVector(Along).Equals(A->PrePivot + FVector(0.f, 2.f, 0.f), 1e-3f));
		// Along the flat axis every world point lands on the pivot's plane.
		EXPECT_NEAR(A->PrePivot.X, ToLocal.TransformFVector(FVector(-300.f, 900.f, 40.f)).X, 1e-3f);
	}

	TEST_F(ActorDefaultsTest, TheDefaultOpennessFollowsTheOpenBit)
	{
		AActor* A = Placed(FVector(1.f, 1.f, 1.f));
		EXPECT_EQ(0.f, A->GetOpenness());
		A->ActorFlags4 |= AF4_IsOpen;
		EXPECT_EQ(1.f, A->GetOpenness());
	}

	TEST_F(ActorDefaultsTest, ClearingTheStateBytesClearsBothAndAnswersFalse)
	{
		AActor* A = Placed(FVector(1.f, 1.f, 1.f));
		const BYTE Cases[][2] = {{0, 0}, {7, 0}, {0, 200}, {255, 255}};
		for (const auto& Case : Cases)
		{
			A->StateByteA = Case[0];
			A->StateByteB = Case[1];
			EXPECT_FALSE(A->ClearStateBytes());
			EXPECT_EQ(0, A->StateByteA);
			EXPECT_EQ(0, A->StateByteB);
		}
	}

	TEST_F(ActorDefaultsTest, AnActorOfNoFamilyGivesTheBaseAnswers)
	{
		AActor* A = Placed(FVector(1.f, 1.f, 1.f));
		EXPECT_EQ(1, A->LevelKeyQuery(0));
		EXPECT_EQ(1, A->LevelKeyQuery(-77));
		INT Left = 0, Right = 0;
		A->GetSeatSides(Left, Right);
		EXPECT_EQ(1, Left);
		EXPECT_EQ(1, Right);
		EXPECT_EQ(0, A->GetSeatKind());
		EXPECT_EQ(0.f, A->GetFloatParamC());
		const struct { FLOAT Blend; UBOOL bBelow; } Blends[] = {{0.f, 1}, {0.999f, 1}, {1.f, 0}, {3.f, 0}, {-1.f, 1}};
		for (const auto& Case : Blends)
		{
			A->BlendValue = Case.Blend;
			EXPECT_EQ(Case.bBelow, A->IsBlendBelowOne()) << Case.Blend;
		}
		// An actor that is no carried item keeps whatever the mesh asks with.
		FName Bone(TEXT("Spine"));
		FLOAT Alpha = 0.25f, Rate = 9.f;
		A->GetAttachBlend(Bone, Alpha, Rate);
		EXPECT_EQ(FName(TEXT("Spine")), Bone);
		EXPECT_EQ(0.25f, Alpha);
		EXPECT_EQ(9.f, Rate);
	}
}
