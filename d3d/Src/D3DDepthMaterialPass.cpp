// The depth material: the stand-in the scene draws a primitive with while it
// renders depth and shadows. In the depth pre-pass and the shadow map the real
// material lays down its own depth (the shadow map with the primitive's depth
// plane stored first); as a shadow receiver the primitive is drawn through the
// shadow light's projection with the receiver program bound beforehand.
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Scene/SceneLight.h"

using namespace d3d9;

namespace
{
	// The receivers' vertex rows of one vertex format (level geometry, static mesh, skin, coloured static mesh).
	struct FReceiverRows
	{
		INT Rows[4];
		INT Of(INT VertexFormat) const { return VertexFormat >= 0 && VertexFormat < 4 ? Rows[VertexFormat] : -1; }
	};
	const FReceiverRows ReceiverB{ { VSB_ReceiverLevelGeometry, VSB_ReceiverStaticMesh, VSB_ReceiverSkin, VSB_ReceiverStaticMesh } };
	const FReceiverRows ReceiverC{ { VSC_ReceiverLevelGeometry, VSC_ReceiverStaticMesh, VSC_ReceiverSkin, VSC_ReceiverStaticMesh } };
	const FReceiverRows ReceiverHW{ { VSA_ReceiverHWLevelGeometry, VSA_ReceiverHWStaticMesh, VSA_ReceiverHWSkin, VSA_ReceiverHWStaticMesh } };
	const FReceiverRows ReceiverColour{ { VSA_ReceiverColourLevelGeometry, VSA_ReceiverColourStaticMesh, VSA_ReceiverColourSkin,
		VSA_ReceiverColourStaticMesh } };

	// The primitive's depth along the shadow view in object space: each row of LocalToWorld with the
	// view-projection's depth column.
	void ShadowDepthPlane(const FD3DRenderInterface* RI, FLOAT Out[4])
	{
		const FMatrix& L = RI->CurrentState.LocalToWorld;
		const FMatrix& S = RI->ShadowViewProjection;
		for (INT i = 0; i < 4; ++i) Out[i] = L.M[i][0] * S.M[0][2] + L.M[i][1] * S.M[1][2] + L.M[i][2] * S.M[2][2] + L.M[i][3] * S.M[3][2];
	}

	// A matrix as four registers that a point's dot product with gives each of its columns.
	void MatrixRegisters(const FMatrix& M, FLOAT (*Out)[4])
	{
		for (INT r = 0; r < 4; ++r)
			for (INT c = 0; c < 4; ++c) Out[r][c] = M.M[c][r];
	}
}

void FD3DRenderInterface::RenderDepthMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_depth_material* Depth = Cast<UGHX_depth_material>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Callback || !D) return;
	UMaterial* Original = Depth ? Depth->OriginalMaterial : nullptr;
	d3dpass::ApplyCallbackCull(this, Callback);
	if (PassMode == 1)
	{
		if (Original) Original->SetSecondaryPass(this, Callback);
		return;
	}
	if (RenderMode == 1)
	{
		FLOAT Plane[4];
		ShadowDepthPlane(this, Plane);
		SetDepthPlaneValues(Plane);
		d3dpass::ApplyCallbackCull(this, Callback);
		if (Original) Original->SetSecondaryPass(this, Callback);
		return;
	}
	if (RenderMode != 2) return;

	FD3DStateCache& Cache = Device->StateCache;
	// A material that laid down its own depth is received exactly on it.
	const UBOOL OwnDepth = Original && Original->QueryTargetFlag(this);
	if (OwnDepth) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
	FLOAT Registers[9][4] = {};
	MatrixRegisters(ShadowSettings ? ShadowSettings->Projection : FMatrix::Identity, &Registers[0]);
	ShadowDepthPlane(this, Registers[4]);
	MatrixRegisters(StateMatrix0, &Registers[5]);
	const INT Format = Callback->PassKind;
	if (CanUseShadowBuffer())
	{
		d3dpass::CameraDepthRow(CurrentState, 0.0010001f, 0.0f, Registers[2]);
		Registers[2][3] -= 0.00010001f;
		const FLOAT C3[4] = { 2.0f, 1.0f, 4.0f, 0.0f };
		const FLOAT C4[4] = { 256.0f, 1.0f / 256.0f, 0.0f, 1.0f };
		D->SetPixelShaderConstantF(3, C3, 1);
		D->SetPixelShaderConstantF(4, C4, 1);
		if (Device->ShaderLevel < 4)
		{
			const FLOAT C5[4] = { 1.0f / 256.0f, 1.0f, 0.0f, 0.0f };
			D->SetPixelShaderConstantF(5, C5, 1);
			Cache.SetVertexShader(Device->Programs.VertexB(ReceiverB.Of(Format), Format), Device->Programs.Declaration(Format));
		}
		else
			Cache.SetVertexShader(Device->Programs.VertexC(ReceiverC.Of(Format), Format), Device->Programs.Declaration(Format));
	}
	else
	{
		const FReceiverRows& Rows = Device->UseHWShadowMaps ? ReceiverHW : ReceiverColour;
		Cache.SetVertexShader(Device->Programs.VertexA(Rows.Of(Format), Format), Device->Programs.Declaration(Format));
	}
	D->SetVertexShaderConstantF(20, &Registers[0][0], 9);
	const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
	if (Lights && Lights->ReceiverBlend) Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	if (OwnDepth) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
}
