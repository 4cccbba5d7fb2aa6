// The projector: its volume and matrices for parallel and perspective
// projections, the shared render info its natives hand to actors and take
// back, the render info's stored form, and the frustum checks of its primitive.
#include "../Level/ActorTestFixtures.h"
#include "../Mesh/MeshTestArchive.h"
#include "ScriptTestSupport.h"

#include "engine/Render/Projector.h"
#include "engine/Render/ProjectorPrimitive.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"

#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptAssembler.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
	// World positions here reach about 600, where neighbouring floats lie some 6e-5 apart. A much
	// tighter tolerance would fail on rounding alone.
	constexpr FLOAT ProjectorTolerance = 1e-4f;

	// Transforms P as a point, with W = 1, and divides X and Y by the resulting W. Z is left
	// undivided, since the parallel test reads the depth from it. P must not give a W of 0.
	FVector ProjectedUV(const FMatrix& M, const FVector& P)
	{
		const FPlane R = M.TransformPlane(FPlane(P.X, P.Y, P.Z, 1.f));
		return FVector(R.X / R.W, R.Y / R.W, R.Z);
	}

	class ProjectorTest : public ::testing::Test
	{
	protected:
		FActorWorld W;
		AProjector* Projector = nullptr;
		UTexture* Picture = nullptr;

		// Width and height differ so that swapped axes show. Nothing is built here: a test that
		// reads the volume or a matrix calls CalcMatrix or PostTick after its own changes.
		void SetUp() override
		{
			Picture = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
			Picture->USize = 64;
			Picture->VSize = 32;
			Projector = W.Spawn<AProjector>(FVector(100.f, 50.f, 20.f));
			Projector->ProjectedMaterial = Picture;
			Projector->TraceDistance = 500;
		}

		// The added reference is the projector's own, so RefCount starts at 1 in the sharing
		// tests. The old pointer is overwritten without a release, so call this only while the
		// projector holds no render info.
		UProjectorRenderInfo* GiveRenderInfo()
		{
			UProjectorRenderInfo* Info = ConstructObject<UProjectorRenderInfo>(UProjectorRenderInfo::StaticClass(), GTransientPackage);
			Info->AddReference();
			Projector->RenderInfo = Info;
			return Info;
		}

		// Finds a native by its symbol name and runs it on the projector with the assembled bytes
		// as its parameters. The result pointer is null, so this suits only natives called for
		// their effect.
		void CallNative(const char16_t* Symbol, FScriptAssembler& Parms)
		{
			FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindProjectorNativeSymbol(reinterpret_cast<const TCHAR*>(Symbol)));
			// A failed ASSERT leaves CallNative alone; the calling test runs on.
			ASSERT_NE(Handler, nullptr);
			FScriptFrame Frame(nullptr, Projector, Parms.Data(), Parms.Size(), 0, nullptr);
			(*Handler)(Projector, Frame, nullptr);
		}

		// Appends to Code and returns the same object. Each call of a native therefore needs a
		// fresh assembler, or the old parameters would still stand in front.
		FScriptAssembler& ActorParm(FScriptAssembler& Code, UObject* Object)
		{
			return Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Object))).EndParms();
		}
	};
}

TEST_F(ProjectorTest, ParallelProjectionMapsTheLocationToTheMiddleAndMirrorsOnlyAlongY)
{
	Projector->CalcMatrix();
	const FVector L = Projector->Location;
	// Half the picture's diagonal: sqrt(32 * 32 + 16 * 16), about 35.8. The corners 0 to 3 lie
	// that far from the location, and 4 to 7 are the same corners moved 500 along the view.
	const FLOAT Reach = std::sqrt(0.25f * 64.f * 64.f + 0.25f * 32.f * 32.f);
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_NEAR((Projector->FrustumVertices[i] - L).Size(), Reach, ProjectorTolerance);
		EXPECT_NEAR((Projector->FrustumVertices[4 + i] - Projector->FrustumVertices[i] - FVector(500.f, 0.f, 0.f)).Size(), 0.f, ProjectorTolerance);
	}
	// U is 0.5 + Y / 64 and V is 0.5 - Z / 32, while X changes neither. For Y = 16 that gives U =
	// 0.75, and mirrored 0.5 - 16 / 64 = 0.25.
	struct FCase { FVector Offset; FLOAT U, V, MirroredU; } const Cases[] = {
		{ FVector(0, 0, 0), 0.5f, 0.5f, 0.5f },
		{ FVector(40, 16, 0), 0.75f, 0.5f, 0.25f },
		{ FVector(0, 0, 8), 0.5f, 0.25f, 0.5f },
		{ FVector(10, -32, -16), 0.f, 1.f, 1.f },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Offset.Y);
		Projector->ProjectFlagsD = 0;
		// The matrix is stored, not worked out on reading, so it has to be rebuilt after each
		// change of the flag.
		Projector->CalcMatrix();
		const FVector Plain = ProjectedUV(Projector->ProjectionMatrix, L + C.Offset);
		EXPECT_NEAR(Plain.X, C.U, ProjectorTolerance);
		EXPECT_NEAR(Plain.Y, C.V, ProjectorTolerance);
		EXPECT_NEAR(Plain.Z, C.Offset.X, ProjectorTolerance) << "the depth along the view";
		Projector->ProjectFlagsD = 1;
		Projector->CalcMatrix();
		const FVector Mirrored = ProjectedUV(Projector->ProjectionMatrix, L + C.Offset);
		EXPECT_NEAR(Mirrored.X, C.MirroredU, ProjectorTolerance);
		EXPECT_NEAR(Mirrored.Y, C.V, ProjectorTolerance);
	}
	// Inside a little ahead of the location, outside behind it and past the far face.
	auto Inside = [&](const FVector& P) {
		// The planes face inwards: a negative distance to any one of them means outside, and a
		// point exactly on a plane counts as inside.
		for (const FPlane& Plane : Projector->FrustumPlanes)
			if (Plane.PlaneDot(P) < 0.f) return false;
		return true;
	};
	// These checks use the volume of the loop's last build, which had the mirror flag set.
	// Mirroring turns the picture, not the volume.
	EXPECT_TRUE(Inside(L + FVector(250, 10, 5)));
	EXPECT_FALSE(Inside(L + FVector(-1, 0, 0)));
	EXPECT_FALSE(Inside(L + FVector(501, 0, 0)));
	// The volume reaches only 16 up from the axis, half the picture's height.
	EXPECT_FALSE(Inside(L + FVector(250, 0, 60)));
	EXPECT_TRUE(Projector->FrustumBox.IsValid);
	EXPECT_NEAR(Projector->FrustumBox.Max.X, L.X + 500.f, ProjectorTolerance);
}

TEST_F(ProjectorTest, PerspectiveProjectionOpensAlongTheViewAndIgnoresTheMirrorFlag)
{
	Projector->FieldOfView = 90;
	// A full turn is 65536 units, so 16384 is a quarter turn.
	Projector->Rotation = FRotator(0, 16384, 0);
	const FVector L = Projector->Location;
	for (const DWORD Mirror : { 0u, 1u })
	{
		SCOPED_TRACE(Mirror);
		Projector->ProjectFlagsD = Mirror;
		Projector->CalcMatrix();
		// Turned a quarter round: the view runs along +Y, the picture's width along -X.
		const FVector OnAxis = ProjectedUV(Projector->ProjectionMatrix, L + FVector(0, 200, 0));
		EXPECT_NEAR(OnAxis.X, 0.5f, ProjectorTolerance);
		EXPECT_NEAR(OnAxis.Y, 0.5f, ProjectorTolerance);
		// The apex stands half the width over tan(45 degrees) = 32 behind the location.
		const FVector Side = ProjectedUV(Projector->ProjectionMatrix, L + FVector(-16, 0, 0));
		// The location is 32 in front of the apex, where the volume is 64 wide. An offset of 16 is
		// a quarter of that: 0.5 + 16 / 64 = 0.75.
		EXPECT_NEAR(Side.X, 0.75f, ProjectorTolerance);
		EXPECT_NEAR(Side.Y, 0.5f, ProjectorTolerance);
	}
	const FVector Apex = L - FVector(0, 32, 0);
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		const FVector Near = Projector->FrustumVertices[i], Far = Projector->FrustumVertices[4 + i];
		// Equal directions from the apex mean that the near and far corner lie on one ray.
		EXPECT_NEAR(((Far - Apex).SafeNormal() - (Near - Apex).SafeNormal()).Size(), 0.f, ProjectorTolerance);
		// 500 / cos(45 degrees), about 707.1, is measured along the corner's own ray and not along
		// the view axis.
		EXPECT_NEAR((Far - Near).Size(), 500.f / std::cos(0.7853981633974483), 1e-2f);
	}
	auto Inside = [&](const FVector& P) {
		for (const FPlane& Plane : Projector->FrustumPlanes)
			if (Plane.PlaneDot(P) < -ProjectorTolerance) return false;
		return true;
	};
	EXPECT_TRUE(Inside(L + FVector(0, 300, 0)));
	// At 300 ahead the half width is 300 + 32 = 332, so 100 to the side is inside. At 10 ahead it
	// is just 42, and the same offset is outside.
	EXPECT_TRUE(Inside(L + FVector(100, 300, 0))) << "the volume widens with depth";
	EXPECT_FALSE(Inside(L + FVector(100, 10, 0)));
}

TEST_F(ProjectorTest, AFollowingProjectorIsRebuiltEveryTickWithUnnormalisedCorners)
{
	const FLOAT Reach = std::sqrt(0.25f * 64.f * 64.f + 0.25f * 32.f * 32.f);
	// With Physics 4 PostTick rebuilds the volume, and its corners lie sqrt(2) times as far out as
	// those of CalcMatrix: about 50.6 instead of 35.8. With Physics 0 nothing is rebuilt.
	struct FCase { BYTE Physics; FLOAT Distance; } const Cases[] = { { 4, Reach * std::sqrt(2.f) }, { 0, 0.f } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Physics);
		// The corners are first drawn together on the location. A distance of 0 then proves that
		// PostTick left them alone, and no corner of the case before can pass for a new one.
		for (FVector& V : Projector->FrustumVertices) V = Projector->Location;
		Projector->Physics = C.Physics;
		Projector->PostTick(0.1f);
		EXPECT_NEAR((Projector->FrustumVertices[2] - Projector->Location).Size(), C.Distance, 1e-3f);
	}
}

TEST_F(ProjectorTest, TheSecondMatrixReadsTheSecondTextureByDepthAndIsLeftAloneWhereItsDivisionsFail)
{
	UTexture* Ramp = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
	Projector->SecondTexture = Ramp;
	Projector->ProjectFlagsB = 1;
	// The ramp uses a span of height - 2 texels and divides by the depth. A height of 2 or less
	// leaves no span, and a depth of 0 or less nothing to divide by; in those cases the matrix
	// must stay as it was.
	struct FCase { INT Height, Depth; UBOOL Built; } const Cases[] = {
		{ 256, 1024, 1 }, { 2, 1024, 0 }, { 1, 1024, 0 }, { 0, 1024, 0 }, { 256, 0, 0 }, { 256, -5, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.Height << " texels, depth " << C.Depth);
		Ramp->VSize = C.Height;
		Projector->TraceDistance = C.Depth;
		// Identity marks a matrix that was not written. It is set anew for each case, or the
		// matrix built by the first one would still be there.
		Projector->SecondMatrix = FMatrix::Identity;
		Projector->CalcMatrix();
		if (!C.Built)
		{
			EXPECT_EQ(Projector->SecondMatrix, FMatrix::Identity);
			continue;
		}
		const FVector L = Projector->Location;
		const FVector AtNear = Projector->SecondMatrix.TransformFVector(L);
		const FVector AtDepth = Projector->SecondMatrix.TransformFVector(L + FVector(1024.f, 0.f, 0.f));
		EXPECT_FLOAT_EQ(AtNear.X, 0.f);
		// Y is (depth + 4) * 254 / (1024 * 256). At the location that is about 0.0039 and at depth
		// 1024 about 0.9961, so the ramp is read from roughly one texel in to one texel before its
		// end.
		EXPECT_NEAR(AtNear.Y, 4.f * 254.f / 262144.f, 1e-7f);
		EXPECT_NEAR(AtDepth.Y, 1028.f * 254.f / 262144.f, 1e-5f);
	}
}

TEST_F(ProjectorTest, AProjectorWithoutASizeKeepsItsVolume)
{
	Projector->CalcMatrix();
	const FVector Before = Projector->FrustumVertices[5];
	// Moved 800 along X, so a rebuild would shift the remembered corner and be noticed.
	Projector->Location = FVector(900.f, 0.f, 0.f);
	// The steps build on one another and must run in this order. Each repairs what the one before
	// spoiled and then spoils one thing: no picture, a width of 0, an angle of 180, a negative
	// angle.
	for (const auto& Spoil : std::initializer_list<std::function<void()>>{
			 [&] { Projector->ProjectedMaterial = nullptr; },
			 [&] { Projector->ProjectedMaterial = Picture; Picture->USize = 0; },
			 [&] { Picture->USize = 64; Projector->FieldOfView = 180; },
			 [&] { Projector->FieldOfView = -20; } })
	{
		Spoil();
		Projector->CalcMatrix();
		EXPECT_EQ(Projector->FrustumVertices[5], Before);
	}
}

TEST_F(ProjectorTest, TheNativesShareTheRenderInfoOnceAndReleaseItWithTheLastHolder)
{
	AActor* Receiver = W.Spawn<ATestEventActor>();
	FScriptAssembler Attach, Detach;
	// Without a render info nothing reaches an actor's list.
	CallNative(u"intAProjectorexecAttachActor", ActorParm(Attach, Receiver));
	EXPECT_EQ(Receiver->Projectors.Num(), 0);

	UProjectorRenderInfo* Info = GiveRenderInfo();
	for (INT i = 0; i < 2; ++i)
	{
		FScriptAssembler Again;
		CallNative(u"intAProjectorexecAttachActor", ActorParm(Again, Receiver));
	}
	ASSERT_EQ(Receiver->Projectors.Num(), 1);
	// One reference for the projector and one for the receiver. The second attach found the render
	// info in the list already and added neither an entry nor a reference.
	EXPECT_EQ(Info->RefCount, 2);
	AActor* Stranger = W.Spawn<ATestEventActor>();
	CallNative(u"intAProjectorexecDetachActor", ActorParm(Detach, Stranger));
	EXPECT_EQ(Info->RefCount, 2) << "an actor that does not hold it changes nothing";

	// A forced detach ends the projection now; the receiver still holds it.
	appAdvanceFrameSeconds(2.0);
	FScriptAssembler Force;
	// The native's one parameter is the force flag.
	Force.Token(EX_True).EndParms();
	CallNative(u"intAProjectorexecDetachProjector", Force);
	EXPECT_EQ(Projector->RenderInfo, nullptr);
	EXPECT_EQ(Info->RefCount, 1);
	EXPECT_EQ(Info->StartTime, 0.0);
	EXPECT_EQ(Info->ExpireTime, appFrameSeconds());

	// The receiver's end drops the last reference: the render info is gone.
	const INT Slot = Info->GetIndex();
	// The slot is noted beforehand because Info must not be read once its last reference is gone.
	// The check below compares the address only.
	Receiver->DestroyOnce();
	EXPECT_EQ(Receiver->Projectors.Num(), 0);
	EXPECT_NE(UObject::GetIndexedObject(Slot), Info);
}

TEST_F(ProjectorTest, AbandoningKeepsOrSetsTheExpiryAndDropsTheProjectorsReference)
{
	// A lifetime of 0 keeps the expiry already set, 7 seconds from now. A lifetime of 3 replaces
	// it with 3 seconds from now.
	struct FCase { FLOAT Lifetime; DOUBLE Expiry; } const Cases[] = { { 0.f, 7.0 }, { 3.f, 3.0 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Lifetime);
		UProjectorRenderInfo* Info = GiveRenderInfo();
		AActor* Holder = W.Spawn<ATestEventActor>();
		Projector->AttachActor(Holder);
		Info->ExpireTime = 7.0 + appFrameSeconds();
		FScriptAssembler Abandon;
		Abandon.FloatConst(C.Lifetime).EndParms();
		CallNative(u"intAProjectorexecAbandonProjector", Abandon);
		EXPECT_EQ(Projector->RenderInfo, nullptr);
		// Of the two references the holder's is left.
		EXPECT_EQ(Info->RefCount, 1);
		EXPECT_NEAR(Info->ExpireTime - appFrameSeconds(), C.Expiry, 1e-9);
		// Drops the last reference, so the next case starts with a new render info and no old
		// holder.
		Holder->DestroyOnce();
	}
}

TEST_F(ProjectorTest, TheRenderInfoStoresTheLifeLeftAndItsMatrices)
{
	UProjectorRenderInfo* Saved = GiveRenderInfo();
	Saved->RefCount = 3;
	// The life left is stored, not the moment of expiry. The clock moves on by 10 seconds before
	// loading, more than the 3.5 left, so a stored moment would already be past; instead the 3.5
	// seconds count from the time of loading.
	Saved->ExpireTime = appFrameSeconds() + 3.5;
	Saved->Flags = PRF_Perspective | PRF_SecondTexture;
	Saved->BlendMode = 2;
	Saved->FrameBlendMode = 5;
	// Three different matrices, so that fields read back in the wrong order are noticed.
	Saved->Matrix = FMatrix::MakeTranslation(1.f, 2.f, 3.f);
	Saved->SecondMatrix = FMatrix::MakeScale(2.f, 3.f, 4.f);
	Saved->AuxMatrix = FMatrix::MakeTranslation(-1.f, 0.f, 9.f);
	TArray<BYTE> Bytes;
	{
		meshtest::FWriter Writer(Bytes, 124);
		Saved->Serialize(Writer);
	}
	appAdvanceFrameSeconds(10.0);
	UProjectorRenderInfo* Loaded = ConstructObject<UProjectorRenderInfo>(UProjectorRenderInfo::StaticClass(), GTransientPackage);
	{
		meshtest::FReader Reader(Bytes, 124);
		Loaded->Serialize(Reader);
		EXPECT_FALSE(Reader.IsError());
	}
	EXPECT_EQ(Loaded->RefCount, 3);
	EXPECT_DOUBLE_EQ(Loaded->ExpireTime - Loaded->StartTime, 3.5);
	EXPECT_EQ(Loaded->StartTime, appFrameSeconds());
	EXPECT_EQ(Loaded->Flags, Saved->Flags);
	EXPECT_EQ(Loaded->BlendMode, 2);
	EXPECT_EQ(Loaded->FrameBlendMode, 5);
	EXPECT_EQ(Loaded->Matrix, Saved->Matrix);
	EXPECT_EQ(Loaded->SecondMatrix, Saved->SecondMatrix);
	EXPECT_EQ(Loaded->AuxMatrix, Saved->AuxMatrix);
}

TEST_F(ProjectorTest, ThePrimitiveChecksPointsAndLinesAgainstTheFrustum)
{
	Projector->CalcMatrix();
	UProjectorPrimitive* Primitive = Cast<UProjectorPrimitive>(Projector->GetPrimitive());
	ASSERT_NE(Primitive, nullptr);
	EXPECT_EQ(Primitive, Cast<UProjectorPrimitive>(Projector->GetPrimitive())) << "one shared primitive";
	const FVector L = Projector->Location;
	const FVector Zero(0.f, 0.f, 0.f);
	// The extent widens the volume: a point 1 behind the near plane misses alone but hits with a
	// box of 2. At a height of 60 a box of 1 still ends far above the half height of 16.
	struct FPointCase { FVector Offset, Extent; UBOOL Hit; } const Points[] = {
		{ FVector(0, 0, 0), Zero, 1 },              // on the near plane
		{ FVector(-1, 0, 0), Zero, 0 },
		{ FVector(-1, 0, 0), FVector(2, 2, 2), 1 }, // the box reaches in
		{ FVector(200, 0, 60), FVector(1, 1, 1), 0 },
		{ FVector(500, 0, 0), Zero, 1 },            // on the far plane
	};
	for (const FPointCase& C : Points)
	{
		SCOPED_TRACE(C.Offset.X);
		FCheckResult Hit;
		// The checks answer 0 for a hit and 1 for a miss, hence the reversed values.
		EXPECT_EQ(Primitive->PointCheck(Hit, Projector, L + C.Offset, C.Extent, 0), C.Hit ? 0 : 1);
		if (C.Hit) EXPECT_EQ(Hit.Actor, Projector);
	}
	FCheckResult Inside;
	// The end of the line comes before its start: this one runs from 100 to 300. As it starts
	// inside, the hit is at the start with time 0, and the normal points back against the line.
	ASSERT_EQ(Primitive->LineCheck(Inside, Projector, L + FVector(300, 0, 0), L + FVector(100, 0, 0), Zero, 0), 0);
	EXPECT_EQ(Inside.Location, L + FVector(100, 0, 0));
	EXPECT_EQ(Inside.Time, 0.f);
	EXPECT_NEAR((Inside.Normal - FVector(-1, 0, 0)).Size(), 0.f, ProjectorTolerance);

	// From behind into the volume: the crossing of the near plane, grown by the extent.
	FCheckResult Enter;
	ASSERT_EQ(Primitive->LineCheck(Enter, Projector, L + FVector(100, 0, 0), L + FVector(-100, 0, 0), FVector(10, 10, 10), 0), 0);
	EXPECT_NEAR(Enter.Location.X, L.X - 10.f, ProjectorTolerance);
	// The extent of 10 moves the near plane to -10. The line runs from -100 to 100, so it meets
	// the plane after 90 of 200, a time of 0.45.
	EXPECT_NEAR(Enter.Time, 0.45f, ProjectorTolerance);
	// Beside the volume, and parallel to its planes: no hit.
	FCheckResult Miss;
	EXPECT_EQ(Primitive->LineCheck(Miss, Projector, L + FVector(300, 0, 80), L + FVector(100, 0, 80), Zero, 0), 1);
	EXPECT_EQ(Primitive->GetCollisionBoundingBox(Projector).Min, Projector->FrustumBox.Min);
	EXPECT_EQ(Primitive->GetEncroachCenter(Projector), Projector->FrustumBox.GetCenter());
	// Any other owner is never hit.
	FCheckResult Other;
	// The same location hits when the projector is the owner, so the miss comes from the owner
	// alone.
	EXPECT_EQ(Primitive->PointCheck(Other, W.Spawn<ATestEventActor>(), L, Zero, 0), 1);
	// Primitive dangles from here on. The next line asks for the primitive afresh and must not be
	// given the destroyed one.
	delete Primitive;
	EXPECT_NE(Cast<UProjectorPrimitive>(Projector->GetPrimitive()), nullptr) << "made again after it was destroyed";
}
