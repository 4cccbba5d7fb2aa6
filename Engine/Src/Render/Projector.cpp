/*
 * Computes the volume and texture projection of a projector actor and manages its reference to a
 * counted render info. CalcMatrix derives corners, planes, a bounding box and matrices from the
 * actor's placement and material, then hands the projection to the render info if there is one.
 * Detach, Abandon and AbandonProjector all give up the reference but differ in what they do to its
 * expiry. Script calls arrive through the native functions at the end, which are found by symbol
 * name.
 */
#include "engine/Render/Projector.h"
#include "engine/Render/ProjectorPrimitive.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/Material.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"

#include "core/Math/GlobalMath.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"

#include <cmath>

IMPLEMENT_CLASS(AProjector)

namespace
{
	const UBOOL GProjectorInstalled = appInstallStaticClassAccessor(TEXT("AProjector"), &AProjector::StaticClass);

#define PROJECTOR_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

	// Physics mode 4: the projector follows something and is rebuilt every tick.
	constexpr BYTE PROJECTOR_FollowPhysics = 4;
	constexpr DOUBLE PROJECTOR_DegreesToRadians = 0.017453292519943295;
}

void AProjector::StaticConstructor()
{
	const FNativeMember Members[] = {
		{PROJECTOR_MEMBER(BlendMode), NMK_Byte},
		{PROJECTOR_MEMBER(FrameBlendMode), NMK_Byte},
		{PROJECTOR_MEMBER(ProjectedMaterial), NMK_Object, 1, UMaterial::StaticClass()},
		{PROJECTOR_MEMBER(FieldOfView), NMK_Int},
		{PROJECTOR_MEMBER(TraceDistance), NMK_Int},
		{PROJECTOR_MEMBER(ProjectFlagsA), NMK_Int},
		{PROJECTOR_MEMBER(ProjectFlagsB), NMK_Int},
		{PROJECTOR_MEMBER(SecondTexture), NMK_Object, 1, UTexture::StaticClass()},
		{PROJECTOR_MEMBER(ProjectFlagsC), NMK_Int},
		{PROJECTOR_MEMBER(ProjectFlagsD), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AProjector::Destroy()
{
	// Released before the base class tears the actor down, and forced, so the start time is zeroed
	// as well.
	Detach(1);
	AActor::Destroy();
}

void AProjector::OnPropertiesChanged()
{
	AActor::OnPropertiesChanged();
	// The old render info is given up first, so Attach starts without one and works from the
	// changed properties.
	Detach(1);
	Attach();
}

void AProjector::PostEditMove()
{
	AActor::PostEditMove();
	// A move event that leaves the actor at the location it was attached from keeps the current
	// attachment.
	if (AttachLocation != Location)
	{
		Detach(1);
		Attach();
	}
}

UPrimitive* AProjector::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	return UProjectorPrimitive::GetShared();
}

void AProjector::PostTick(FLOAT DeltaSeconds)
{
	AActor::PostTick(DeltaSeconds);
	// Done after the base tick, so the volume uses the location and rotation that tick leaves
	// behind.
	if (Physics == PROJECTOR_FollowPhysics) CalcMatrix();
}

void AProjector::PostBeginPlay()
{
	AActor::PostBeginPlay();
	Attach();
}

// Ends the projection now by setting the expiry to the current time. The times are written before
// the reference is dropped, because the drop may destroy the render info. The cleared pointer
// makes a second call harmless.
void AProjector::Detach(UBOOL bForce)
{
	if (!RenderInfo) return;
	RenderInfo->ExpireTime = appFrameSeconds();
	if (bForce) RenderInfo->StartTime = 0.0;
	RenderInfo->DropReference();
	RenderInfo = nullptr;
}

// Unlike Detach, this leaves the expiry time alone, so a render info that others still hold keeps
// the lifetime it had.
void AProjector::Abandon()
{
	if (!RenderInfo) return;
	RenderInfo->DropReference();
	RenderInfo = nullptr;
}

void AProjector::AbandonProjector(FLOAT Lifetime)
{
	// A Lifetime of 0 keeps the existing expiry. Otherwise it counts from now: 5 at time 100
	// expires at 105. It must be set before Abandon clears the pointer.
	if (RenderInfo && Lifetime != 0.f) RenderInfo->ExpireTime = appFrameSeconds() + Lifetime;
	Abandon();
}

void AProjector::AttachActor(AActor* Other)
{
	if (Other) appAddProjector(Other->Projectors, RenderInfo);
}

void AProjector::DetachActor(AActor* Other)
{
	if (!RenderInfo || !Other) return;
	const INT At = Other->Projectors.FindItemIndex(RenderInfo);
	if (At == INDEX_NONE) return;
	// Out of the list first: the drop may destroy the render info.
	Other->Projectors.Remove(At);
	// A nonzero result also clears this projector's pointer, so that it does not outlast the
	// render info.
	if (RenderInfo->DropReference()) RenderInfo = nullptr;
}

// Rebuilds everything from the current placement. The early returns leave the previous volume and
// matrices in place.
void AProjector::CalcMatrix()
{
	if (!ProjectedMaterial) return;
	const FLOAT Width = static_cast<FLOAT>(ProjectedMaterial->MaterialUSize()) * DrawScale;
	const FLOAT Height = static_cast<FLOAT>(ProjectedMaterial->MaterialVSize()) * DrawScale;
	// A material of no size, or an opening of half a turn or more, has no volume to build.
	if (!(Width > 0.f) || !(Height > 0.f) || FieldOfView < 0 || FieldOfView >= 180) return;
	// Gives the projector's own axes in world space. X is the direction of projection; Y and Z
	// span the projected image.
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	const FVector& X = Axes.XAxis;
	const FVector& Y = Axes.YAxis;
	const FVector& Z = Axes.ZAxis;
	const FLOAT Depth = static_cast<FLOAT>(TraceDistance);
	// Half the diagonal of the image: a width of 6 and a height of 8 give 5.
	const FLOAT Reach = std::sqrt(0.25f * Width * Width + 0.25f * Height * Height);

	// The diagonals go round the image in order, so neighbouring entries share a side. The
	// perspective planes below depend on this when they pair corner i with corner i + 1.
	const FVector Directions[4] = {Z - Y, Z + Y, Y - Z, -(Y + Z)};
	const UBOOL Following = Physics == PROJECTOR_FollowPhysics;
	// A following projector uses the diagonals at their full length, the square root of 2, so its
	// corners lie about 1.41 times further out than those of a fixed one.
	for (INT i = 0; i < 4; ++i)
		FrustumVertices[i] = Location + (Following ? Directions[i] : Directions[i].SafeNormal()) * Reach;
	// The near plane passes through the actor and faces along X, into the volume.
	FrustumPlanes[0] = FPlane(X, X | Location);

	// A field of view of 0 means a parallel projection: the image keeps its size at every depth.
	if (FieldOfView == 0)
	{
		// Each side plane passes through one corner, at right angles to that corner's diagonal,
		// and faces inwards.
		for (INT i = 0; i < 4; ++i)
			FrustumPlanes[1 + i] = FPlane(FrustumVertices[i], -Directions[i].SafeNormal());
		const UBOOL Mirrored = (ProjectFlagsD & 1) != 0;
		// The origin is the image corner where both texture coordinates are 0. Dividing the axes
		// by width and height makes them reach 1 at the far sides, so the actor's location maps to
		// 0.5, 0.5. Mirroring starts from the other side and reverses Y, which flips the image
		// horizontally.
		const FVector Origin = Location + Y * (Mirrored ? 0.5f * Width : -0.5f * Width) + Z * (0.5f * Height);
		ProjectionMatrix = FCoords(Origin, (Mirrored ? -Y : Y) / Width, -Z / Height, X).ToMatrix();
		for (INT i = 0; i < 4; ++i) FrustumVertices[4 + i] = FrustumVertices[i] + X * Depth;
	}
	else
	{
		const DOUBLE Half = static_cast<DOUBLE>(FieldOfView) * 0.5 * PROJECTOR_DegreesToRadians;
		const FLOAT Tangent = static_cast<FLOAT>(std::tan(Half));
		const FLOAT Cosine = static_cast<FLOAT>(std::cos(Half));
		// The apex sits behind the actor, where the opening angle spans exactly Width at the
		// actor: a width of 64 at 90 degrees puts it 32 units back.
		const FVector Apex = Location - X * (0.5f * Width / Tangent);
		for (INT i = 0; i < 4; ++i)
			FrustumPlanes[1 + i] = FPlane(Apex, FrustumVertices[(i + 1) % 4], FrustumVertices[i]);
		FMatrix Perspective;
		// Depth goes into the fourth component, so the later division by it gives 0.5 + 0.5 *
		// offset / (depth * tangent). On the axis that is 0.5; at 90 degrees an offset equal to
		// the depth gives 1.
		Perspective.M[0][0] = Perspective.M[1][1] = 0.5f / Tangent;
		Perspective.M[2][0] = Perspective.M[2][1] = 0.5f;
		Perspective.M[2][2] = Perspective.M[2][3] = 1.f;
		ProjectionMatrix = FCoords(Apex, Y, -Z, X).ToMatrix() * Perspective;
		// The far corners continue the rays from the apex, so the volume widens with distance. The
		// slanted path is lengthened by the cosine: a depth of 100 at 90 degrees becomes about
		// 141.
		for (INT i = 0; i < 4; ++i)
			FrustumVertices[4 + i] = FrustumVertices[i] + (FrustumVertices[i] - Apex).SafeNormal() * (Depth / Cosine);
	}
	// Faces back towards the actor through a far corner, so it has to wait until either branch has
	// filled the vertices.
	FrustumPlanes[5] = FPlane(-X, -X | FrustumVertices[7]);

	if ((ProjectFlagsB & 1) && SecondTexture)
	{
		// T x S and S - 2 are whole numbers: formed in 64 bits, and a texture of two texels or
		// fewer, or a volume of no depth, gives no depth ramp (its divisions would be by zero).
		const SQWORD S = SecondTexture->VSize;
		const SQWORD T = TraceDistance;
		if (S > 2 && T > 0)
		{
			// With T 1000 and S 64, Steps is 15 and Scale is 62 / 64000. The coordinate then runs
			// from about 0.015 at the actor to 0.983 at full depth, staying just inside both ends
			// of the texture.
			const SQWORD Steps = T / S;
			const DOUBLE Scale = 1.0 / (static_cast<DOUBLE>(T * S) / static_cast<DOUBLE>(S - 2));
			const FVector Zero(0.f, 0.f, 0.f);
			SecondMatrix = FCoords(Location - X * static_cast<FLOAT>(Steps), Zero, X * static_cast<FLOAT>(Scale), Zero).ToMatrix();
		}
	}

	// Starts from an empty box, so corners of an earlier placement do not keep it enlarged.
	FrustumBox = FBox();
	for (const FVector& Corner : FrustumVertices) FrustumBox += Corner;
	// An attached render info gets the new matrix directly, so a following projector need not
	// attach again each tick.
	if (RenderInfo) RenderInfo->Matrix = ProjectionMatrix;
}

namespace
{
	// Guards the cast for all the natives below: an object of another class logs a script warning
	// and the call does nothing.
	AProjector* ProjectorSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(AProjector::StaticClass())) return static_cast<AProjector*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A projector native was called on an object of another class"));
		return nullptr;
	}
}

static void intAProjectorexecAttachProjector(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AProjector* P = ProjectorSelf(Self, Stack)) P->Attach();
}

static void intAProjectorexecDetachProjector(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are read before the object is checked, so the script frame moves past them even
	// when the call is refused.
	P_GET_OPT(UBOOL, bForce, 0)
	P_FINISH
	if (AProjector* P = ProjectorSelf(Self, Stack)) P->Detach(bForce);
}

static void intAProjectorexecAbandonProjector(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_OPT(FLOAT, Lifetime, 0.f)
	P_FINISH
	if (AProjector* P = ProjectorSelf(Self, Stack)) P->AbandonProjector(Lifetime);
}

static void intAProjectorexecAttachActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Taken as a plain object and cast afterwards, so anything that is not an actor becomes null,
	// which AttachActor ignores.
	P_GET(UObject*, Other)
	P_FINISH
	if (AProjector* P = ProjectorSelf(Self, Stack)) P->AttachActor(Cast<AActor>(Other));
}

static void intAProjectorexecDetachActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Other)
	P_FINISH
	if (AProjector* P = ProjectorSelf(Self, Stack)) P->DetachActor(Cast<AActor>(Other));
}

namespace
{
// Name and address come from the same token, so an entry cannot pair one function's name with
// another's address.
#define PROJECTOR_SYMBOL(Name) {TEXT("intAProjectorexec") TEXT(#Name), &intAProjectorexec##Name},
	FNativeSymbol GProjectorNativeSymbols[] = {
		PROJECTOR_SYMBOL(AttachProjector)
		PROJECTOR_SYMBOL(DetachProjector)
		PROJECTOR_SYMBOL(AbandonProjector)
		PROJECTOR_SYMBOL(AttachActor)
		PROJECTOR_SYMBOL(DetachActor)
		{nullptr, nullptr},
	};
#undef PROJECTOR_SYMBOL

	// Registers the lookup during static initialisation; it searches the table above, which ends
	// with a null pair.
	const UBOOL GProjectorSymbolsInstalled = appInstallNativeSymbolLookup(&appFindProjectorNativeSymbol);
}

void* appFindProjectorNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GProjectorNativeSymbols, Symbol);
}
