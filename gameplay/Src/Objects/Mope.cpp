/*
 * Adds stamps to a shader where the actor stands on a surface of one particular material. Tick
 * traces through the actor's position, has the surface it met turned into texture coordinates, and
 * hands those to CleanerShader. The visibility check also tells the material which frame it is
 * seen in.
 */
#include "gameplay/Objects/Mope.h"

#include "core/Math/CheckResult.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "engine/Render/Material.h"
#include "engine/Render/ProceduralShaders.h"
#include "engine/World/Model.h"

IMPLEMENT_CLASS(AEMope)

namespace
{
	const UBOOL GMopeInstalled = appInstallStaticClassAccessor(TEXT("AEMope"), &AEMope::StaticClass);

	// The mop reaches this far above and below where it stands.
	constexpr FLOAT MOPE_REACH = 50.f;
	constexpr DWORD MOPE_TRACE_FLAGS = 164;
	// Stamps are placed in 1/2048 of the texture.
	constexpr FLOAT MOPE_TEXTURE_UNITS = 2048.f;
}

void AEMope::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("CleanerShader"), CPP_PROPERTY_OFFSET(CleanerShader), NMK_Object, 1, UCleanerShader::StaticClass()},
		{TEXT("CleanMaterial"), CPP_PROPERTY_OFFSET(CleanMaterial), NMK_Object, 1, UMaterial::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEMope::FloorTextureCoordinates(INT Node, const FVector& Point, FLOAT& U, FLOAT& V) const
{
	const UModel* Model = Level ? Level->Model : nullptr;
	if (!Model || !CleanMaterial || Node < 0 || Node >= Model->Nodes.Num()) return 0;
	// The map's indices are checked before they are followed.
	const INT SurfaceIndex = Model->Nodes(Node).Surface;
	if (SurfaceIndex < 0 || SurfaceIndex >= Model->Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model->Surfaces(SurfaceIndex);
	// The surface must carry this very material. U and V are written only after the last check, so
	// a failed call leaves them as they were.
	if (Surface.Material != CleanMaterial) return 0;
	const INT Base = Surface.Base, AxisU = Surface.TextureU, AxisV = Surface.TextureV;
	if (Base < 0 || Base >= Model->Points.Num() || AxisU < 0 || AxisU >= Model->Vectors.Num() || AxisV < 0 || AxisV >= Model->Vectors.Num()) return 0;
	const INT Width = CleanMaterial->MaterialUSize(), Height = CleanMaterial->MaterialVSize();
	if (Width <= 0 || Height <= 0) return 0;
	const FVector Offset = Point - Model->Points(Base);
	// The offset from the surface's base point is projected on its texture axis and scaled to
	// stamp units: 64 along the axis with a texture 256 wide gives 64 * 2048 / 256 = 512, a
	// quarter of the way across. Nothing wraps here, so distant points give values beyond 2048 or
	// below 0.
	U = (Offset | Model->Vectors(AxisU)) * MOPE_TEXTURE_UNITS / static_cast<FLOAT>(Width);
	V = (Offset | Model->Vectors(AxisV)) * MOPE_TEXTURE_UNITS / static_cast<FLOAT>(Height);
	return 1;
}

UBOOL AEMope::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEAccessory::Tick(DeltaSeconds, TickType)) return 0;
	if (!Level || !CleanerShader || !CleanMaterial) return 1;
	// Starts at time 1, which the test below takes as nothing met.
	FCheckResult Hit(1.f);
	const FVector Up(0.f, 0.f, MOPE_REACH);
	Level->SingleLineCheck(Hit, this, Location - Up, Location + Up, MOPE_TRACE_FLAGS);
	FLOAT U = 0.f, V = 0.f;
	if (Hit.Time < 1.f && FloorTextureCoordinates(Hit.Item, Hit.Location, U, V)) CleanerShader->AddStamp(0, U, V, 0.f);
	return 1;
}

UBOOL AEMope::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	if (!AEAccessory::IsInVisibleZones(Frame, ZoneMask)) return 0;
	// The cast gives null for an unset material or one that doesn't listen, and the notice is then
	// skipped.
	if (FFrameVisibilityListener* Listener = dynamic_cast<FFrameVisibilityListener*>(CleanMaterial)) Listener->NotifyVisibleIn(Frame);
	return 1;
}
