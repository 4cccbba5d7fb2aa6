/*
 * Packs soft-body vertices into a compact layout and draws the mesh as one triangle list. The draw
 * first chooses between nothing, a plain pass and the material, then sets the transform and
 * uploads the dynamic stream. The index offset returned by the upload goes into a callback, and
 * the chosen material calls back to issue the draw. Thermal and special views take their own
 * branches before the ordinary material path.
 */
#include "engine/Render/SoftBodyVertex.h"

#include "core/Math/Matrix.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Material.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"

#include <cmath>

namespace
{
	enum
	{
		VIEW_Thermal = 10,
		VIEW_SpecialMesh = 42,
		PASS_DepthPrePass = 1,
		PASS_Thermal = 5,
		// The device's vertex layout of the static meshes, which the soft-body vertex shares.
		FORMAT_StaticMeshVertex = 1,
	};

	// The whole mesh as one triangle list of the dynamic stream.
	struct FSoftBodyMeshCall : FMaterialPassCallback
	{
		// MaxVertex is the highest vertex index, not the number of vertices.
		INT FirstIndex, Triangles, MaxVertex;
		FSoftBodyMeshCall(INT InFirst, INT InTriangles, INT InMaxVertex, const FPrimitiveLightInfo* Lights)
			: FMaterialPassCallback(FORMAT_StaticMeshVertex), FirstIndex(InFirst), Triangles(InTriangles), MaxVertex(InMaxVertex)
		{
			PassData = Lights;
		}
		void Draw(FRenderInterface* RI) override
		{
			if (RI && Triangles > 0) RI->DrawIndexedPrimitive(PT_TriangleList, FirstIndex, Triangles, 0, MaxVertex);
		}
	};

	DWORD PackComponent(FLOAT C)
	{
		// True only for NaN, which packs to 128 just as a zero component does.
		if (!(C == C)) return 128;
		// -1 gives 0.5 and packs to 0, 0 packs to 128, and 1 gives 255.5 and packs to 255.
		const DOUBLE Scaled = std::trunc(static_cast<DOUBLE>(C) * 127.5 + 128.0);
		return static_cast<DWORD>(Scaled < 0.0 ? 0.0 : Scaled > 255.0 ? 255.0 : Scaled);
	}
}

DWORD appPackSoftBodyAxis(const FVector& Axis)
{
	// X lands in bits 16 to 23, Y in 8 to 15 and Z in 0 to 7, so the axis (0, 0, 1) becomes
	// 0x8080FF.
	return PackComponent(Axis.X) << 16 | PackComponent(Axis.Y) << 8 | PackComponent(Axis.Z);
}

SWORD appPackSoftBodyCoord(FLOAT T)
{
	if (!(T == T)) return 0;
	// Fixed point with 2048 steps per unit: 0.25 becomes 512. Coordinates outside -16 to just
	// under 16 are clamped, since converting an out-of-range value to an integer is undefined.
	const DOUBLE Scaled = std::trunc(static_cast<DOUBLE>(T) * 2048.0);
	return static_cast<SWORD>(Scaled < -32768.0 ? -32768.0 : Scaled > 32767.0 ? 32767.0 : Scaled);
}

FSoftBodyVertex appSoftBodyVertex(const FVector& P, const FVector& N, FLOAT U, FLOAT V)
{
	FSoftBodyVertex Out;
	Out.Position = P;
	Out.U = appPackSoftBodyCoord(U);
	Out.V = appPackSoftBodyCoord(V);
	Out.Normal = appPackSoftBodyAxis(N);
	return Out;
}

ESoftBodyMeshDraw appChooseSoftBodyMeshDraw(INT ViewMode, UMaterial* Material, UBOOL bPlainFallback, UBOOL bHitTesting)
{
	if (bHitTesting) return SBDRAW_None;
	// The plain fallback is decided before the view mode is looked at, so it applies in every
	// view.
	if (!Material || !Material->IsRenderable()) return bPlainFallback ? SBDRAW_Plain : SBDRAW_None;
	switch (ViewMode)
	{
	case 5: case 9: case 37: case 38: case 10: case 42: return SBDRAW_Material;
	default: return SBDRAW_None;
	}
}

void appDrawSoftBodyMesh(FRenderInterface* RI, INT ViewMode, const FMatrix& LocalToWorld, FSoftBodyVertexStream& Vertices,
	FRawIndexBuffer& Indices, UMaterial* Material, AActor* Owner, UBOOL bPlainFallback, UBOOL bHitTesting,
	const FPrimitiveLightInfo* Lights)
{
	if (!RI) return;
	const ESoftBodyMeshDraw How = appChooseSoftBodyMeshDraw(ViewMode, Material, bPlainFallback, bHitTesting);
	// Fewer than three indices make no triangle, and returning here leaves the device state
	// untouched.
	if (How == SBDRAW_None || Vertices.Vertices.Num() == 0 || Indices.Indices.Num() < 3) return;
	RI->SetTransform(0, LocalToWorld, 1.f, 1.f);
	// The vertices and indices must be uploaded before the callback is made, since it needs the
	// first index.
	const INT First = RI->SetDynamicStream(&Vertices, &Indices, 1);
	// Integer division drops leftover indices: 7 indices draw 2 triangles.
	FSoftBodyMeshCall Call(First, Indices.Indices.Num() / 3, Vertices.Vertices.Num() - 1, Lights);
	if (How == SBDRAW_Plain)
	{
		RI->RenderBasicMaterialPass(&Call, nullptr);
		return;
	}
	if (ViewMode == VIEW_Thermal)
	{
		// The level keeps no zone heat yet: the heat is the owner's alone.
		UGHX_thermalvision_material* Thermal = appMeshThermalMaterial();
		const FLOAT Heat = Owner ? Owner->ThermalHeat : 0.f;
		// The sign tells warm from not warm: heat 40 is passed as -40 when the owner lacks the
		// flag.
		Thermal->SetThermalValue(Owner && Owner->HasFlag4(AF4_ThermalWarm) ? Heat : -Heat);
		Thermal->SetThermalPair(0, 0);
		if (RI->PassMode == PASS_Thermal) Thermal->SetThermalValue2(Owner ? Owner->HeatIntensity : 0.f);
		// The wrapper needs the real material and its colour source before it is set on the
		// interface.
		Thermal->WrappedMaterial = Material;
		Thermal->ColorSource = Material->ColorSource;
		Thermal->SetOnRenderInterface(RI, &Call);
		return;
	}
	if (ViewMode == VIEW_SpecialMesh)
	{
		// The cast yields null when the material is not a texture. Owner values fall back to null
		// or 0, and the byte is scaled to 0..1, so 51 becomes 0.2.
		RI->DrawOverrideMaterial(&Call, Cast<UTexture>(Material), Owner ? Owner->LevelInfo : nullptr, Owner ? Owner->HeatIntensity : 0.f,
			Owner && Owner->GetMode42Flag() ? 1 : 0, Owner ? Owner->GetMode42Byte() / 255.f : 0.f);
		return;
	}
	UMaterial* Draw = Material;
	// Either condition swaps in the depth material, which keeps a pointer to the original;
	// otherwise the material draws itself.
	if ((RI->RenderMode != 0 && Material->RenderFlag7()) || (RI->PassMode == PASS_DepthPrePass && Material->RenderFlag3()))
	{
		UGHX_depth_material* Depth = appMeshDepthMaterial();
		Depth->OriginalMaterial = Material;
		Draw = Depth;
	}
	Draw->SetOnRenderInterface(RI, &Call);
}
