// Mesh emitters: the mesh's extent, the bounds, and one static mesh draw a live
// particle, placed by the particle and faded through the vision values.
#include "engine/Render/Particles/MeshEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/SafeArith.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/DynamicActor.h"

#include <algorithm>

IMPLEMENT_CLASS(UMeshEmitter)

namespace
{
	const UBOOL GMeshEmitterInstalled = appInstallStaticClassAccessor(TEXT("UMeshEmitter"), &UMeshEmitter::StaticClass);
#define MESH_EMITTER_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

void UMeshEmitter::StaticConstructor()
{
	const FNativeMember Members[] = {
		{MESH_EMITTER_MEMBER(StaticMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{MESH_EMITTER_MEMBER(MeshFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void UMeshEmitter::Initialize(INT PoolSize)
{
	UParticleEmitter::Initialize(PoolSize);
	if (StaticMesh)
	{
		const FBox Box = StaticMesh->GetRenderBoundingBox(nullptr);
		const FVector Centre = Box.GetCenter();
		// Half the box's size on each axis: a box from -10 to 30 has its centre at 10 and an
		// extent of 20.
		for (INT Axis = 0; Axis < 3; ++Axis) MeshExtent[Axis] = std::max(Box.Min[Axis], Box.Max[Axis]) - Centre[Axis];
		ActiveCollisionExtentScale = MeshExtent * CollisionExtentScale;
	}
	// The Z maximum is copied over those of X and Y; the minima stay as they were.
	BounceDampingRange.X.Max = BounceDampingRange.Y.Max = BounceDampingRange.Z.Max;
}

void UMeshEmitter::OnPropertyChanged(UObject* Property)
{
	UParticleEmitter::OnPropertyChanged(Property);
	// The pool and the mesh extent depend on properties, so both are worked out again.
	CleanUp();
	Initialize(MaxParticles);
}

INT UMeshEmitter::UpdateParticles(FLOAT DeltaTime)
{
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	const FFloatRange* Ranges[3] = {&StartSizeRange.X, &StartSizeRange.Y, &StartSizeRange.Z};
	// With uniform size the X range speaks for all axes; otherwise the largest bound of the three
	// ranges is used.
	FLOAT S = std::max(StartSizeRange.X.Min, StartSizeRange.X.Max);
	if (!bUniformSize)
		for (const FFloatRange* R : Ranges) S = std::max({S, R->Min, R->Max});
	const FLOAT R = S * MaxSizeScale;
	if (Bounds.IsValid)
	{
		// The base box is grown by the mesh around the particles. A start size of 2, a scale of
		// 1.5 and an extent of 20 add 2 * 3 * 20 = 120 on each side.
		Bounds = Bounds.ExpandBy(2.f * R * std::max({MeshExtent.X, MeshExtent.Y, MeshExtent.Z}));
		// ParticleMatrix shifts the mesh by the pivot before scaling, so the box needs that scaled
		// distance too.
		if (Owner) Bounds = Bounds.ExpandBy(R * Owner->PrePivot.Size());
	}
	return Live;
}

UBOOL UMeshEmitter::RendersOpaque() { return StaticMesh && StaticMesh->HasOpaqueSections; }
UBOOL UMeshEmitter::RendersTranslucent() { return StaticMesh && StaticMesh->HasTranslucentSections; }
UBOOL UMeshEmitter::RendersSpecial() { return StaticMesh && StaticMesh->HasPass11Sections; }

// The order matters, as the leftmost matrix applies first: the pivot goes to the origin, then
// scale and spin act around it, then comes the particle's location and last, for relative
// particles, the owner's placement. Spin grows with age: start 1000 and rate 500 at time 2 give
// 2000.
FMatrix UMeshEmitter::ParticleMatrix(const FParticleState& P) const
{
	const FVector Pivot = Owner ? Owner->PrePivot : FVector(0, 0, 0);
	FMatrix M = FMatrix::MakeTranslation(-Pivot.X, -Pivot.Y, -Pivot.Z) * FMatrix::MakeScale(P.Size.X, P.Size.Y, P.Size.Z);
	if (SpinFlags & 1)
		M = M * FMatrix::MakeRotation(FRotator(appTruncToInt(P.StartSpin.Y + P.SpinRate.Y * P.Time), appTruncToInt(P.StartSpin.X + P.SpinRate.X * P.Time),
					appTruncToInt(P.StartSpin.Z + P.SpinRate.Z * P.Time)));
	M = M * FMatrix::MakeTranslation(P.Location.X, P.Location.Y, P.Location.Z);
	if (CoordinateMode == PCOORD_OwnerRelative && Owner)
		M = M * FMatrix::MakeRotation(Owner->Rotation) * FMatrix::MakeTranslation(Owner->Location.X, Owner->Location.Y, Owner->Location.Z);
	return M;
}

// Draws the mesh once per live particle by lending the actor's record a new matrix each time. It
// returns 0 even after drawing, unlike UBeamEmitter, which returns its live count.
INT UMeshEmitter::Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
	const FShadowLightLists* LightLists, FRenderInterface* RI)
{
	UParticleEmitter::Render(Record, Node, Lights, LightLists, RI);
	if (!StaticMesh || !Record || !RI || !Owner) return 0;
	// The record belongs to the whole actor, so its matrix is kept here and put back after the
	// loop.
	const FMatrix Saved = Record->LocalToWorld;
	FActorDrawArgs Args;
	Args.Node = Node;
	Args.VertexLights = Lights;
	Args.RI = RI;
	// Args keeps its own empty list when the owner is unlit or has no light selected.
	if (LightLists && !Owner->bUnlit && Owner->HasLightSelection()) Args.ShadowLights = *LightLists;
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
	{
		const FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive)) continue;
		// Must be set before PreRender, which copies it into the blend. A fade amount of 51 gives
		// 0.2.
		MeshOpacity = std::clamp(P.FadeAmount / 255.f, 0.f, 1.f);
		Record->LocalToWorld = ParticleMatrix(P);
		// The determinant belongs to the matrix and has to change with it, here and when
		// restoring.
		Record->LocalToWorldDeterminant = Record->LocalToWorld.Determinant();
		PreRender(RI);
		StaticMesh->Render(Record, Args, 0, 0);
		PostRender(RI);
	}
	Record->LocalToWorld = Saved;
	Record->LocalToWorldDeterminant = Saved.Determinant();
	return 0;
}

void UMeshEmitter::PreRender(FRenderInterface* RI)
{
	// A set Faded means the values are already saved; saving again would overwrite them with the
	// fade's own.
	if (!RI || Faded || !(bFadeOut || FadesIn()) || !(MeshFlags & MESHEMIT_FadeThroughVision)) return;
	Faded = RI;
	SavedChannelA = RI->VisionChannelA;
	SavedChannelB = RI->VisionChannelB;
	SavedBlend = RI->VisionBlend;
	SavedRampStart = RI->RainRampStart;
	SavedRampEnd = RI->RainRampEnd;
	RI->VisionChannelA = 0;
	RI->VisionChannelB = 1;
	RI->VisionBlend = MeshOpacity;
	RI->RainRampStart = RI->RainRampEnd = 0.f;
}

void UMeshEmitter::PostRender(FRenderInterface* RI)
{
	// A null argument restores whichever interface was changed, while a different one is ignored,
	// so values do not go back to the wrong interface.
	if (!Faded || (RI && RI != Faded)) return;
	Faded->VisionChannelA = SavedChannelA;
	Faded->VisionChannelB = SavedChannelB;
	Faded->VisionBlend = SavedBlend;
	Faded->RainRampStart = SavedRampStart;
	Faded->RainRampEnd = SavedRampEnd;
	// Clearing this lets the next particle's PreRender save and fade again.
	Faded = nullptr;
}
