/*
 * Loads the view, object, bone and surface values into the shader constants and keeps copies of
 * the transforms in CurrentState. Points are row vectors, so full matrices are transposed on
 * upload and a shader gets each output coordinate as a dot product with one register. A view or
 * projection change refreshes only the combined WorldToScreen; c8-c11 take it up at the next world
 * transform, so the world has to be set last.
 */
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DRenderDevice.h"

#include <cmath>

using namespace d3d9;

namespace
{
	// 1 / the largest length of the xyz parts of the first three rows; 0 for a matrix without extent.
	FLOAT InverseLargestAxis(const FMatrix& M)
	{
		FLOAT Largest = 0.0f;
		for (INT r = 0; r < 3; ++r)
		{
			// A row of 3, 4, 0 has length 5, and if that is the largest the result is 0.2. A NaN
			// length fails the comparison and is passed over, while an infinite one ends as 0
			// below.
			const FLOAT Length = std::sqrt(M.M[r][0] * M.M[r][0] + M.M[r][1] * M.M[r][1] + M.M[r][2] * M.M[r][2]);
			if (Length > Largest) Largest = Length;
		}
		return Largest > 0.0f && std::isfinite(Largest) ? 1.0f / Largest : 0.0f;
	}

	// The three columns of M as rows of four values.
	void ColumnsAsRows(const FMatrix& M, FLOAT* Out)
	{
		// The translation in M's fourth row lands in the fourth value of each output row, so a dot
		// product with (x, y, z, 1) gives one transformed coordinate.
		for (INT i = 0; i < 3; ++i)
			for (INT j = 0; j < 4; ++j) Out[i * 4 + j] = M.M[j][i];
	}
}

void FD3DRenderInterface::SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT InFacingSign)
{
	FacingSign = InFacingSign;
	IDirect3DDevice9* D = Device->Direct3DDevice;
	FD3DRenderState& S = CurrentState;
	switch (Kind)
	{
	case TT_World:
	{
		const UBOOL LocalConstants = RenderMode == 0 && PassMode != 1;
		const FVector Camera = CameraPosition();
		// The test is by address: an equal matrix stored elsewhere takes the general path with its
		// inverse.
		if (&Matrix == &FMatrix::Identity)
		{
			// The identity constant needs no inverse.
			S.LocalToWorld = FMatrix::Identity;
			const FMatrix M = S.WorldToScreen.Transpose();
			if (D) D->SetVertexShaderConstantF(8, &M.M[0][0], 4);
			SetMaxScaleInverse(InverseLargestAxis(M));
			if (LocalConstants)
			{
				S.WorldToLocal = FMatrix::Identity;
				const FLOAT C7[4] = { Camera.X, Camera.Y, Camera.Z, LocalW };
				if (D) D->SetVertexShaderConstantF(7, C7, 1);
			}
		}
		else
		{
			S.LocalToWorld = Matrix;
			const FMatrix M = (S.LocalToWorld * S.WorldToScreen).Transpose();
			if (LocalConstants)
			{
				S.WorldToLocal = Matrix.Inverse();
				// The camera is brought into object space, so that c7 can be compared with
				// untransformed vertices.
				const FVector P = S.WorldToLocal.TransformFVector(Camera);
				FLOAT Registers[5][4] = { { P.X, P.Y, P.Z, LocalW } };
				for (INT r = 0; r < 4; ++r)
					for (INT c = 0; c < 4; ++c) Registers[1 + r][c] = M.M[r][c];
				if (D) D->SetVertexShaderConstantF(7, &Registers[0][0], 5);
			}
			else
			{
				if (D) D->SetVertexShaderConstantF(8, &M.M[0][0], 4);
				SetMaxScaleInverse(InverseLargestAxis(M));
			}
		}
		// The shadow receivers place the object in the world through the base's first matrix.
		StateMatrix0 = S.LocalToWorld;
		if (D && Device->ShaderLevel >= 2)
		{
			FLOAT Rows[24];
			ColumnsAsRows(S.LocalToWorld, Rows);
			ColumnsAsRows(S.WorldToLocal, Rows + 12);
			D->SetVertexShaderConstantF(96, Rows, 6);
		}
		break;
	}
	case TT_View:
	{
		S.WorldToCamera = Matrix;
		S.WorldToScreen = S.WorldToCamera * S.CameraToScreen;
		const FVector Camera = CameraPosition();
		const FLOAT C6[4] = { Camera.X, Camera.Y, Camera.Z, 0.0f };
		if (D) D->SetVertexShaderConstantF(6, C6, 1);
		if (D && Device->ShaderLevel == 4) D->SetPixelShaderConstantF(222, C6, 1);
		break;
	}
	case TT_Projection:
		S.CameraToScreen = Matrix;
		S.WorldToScreen = S.WorldToCamera * S.CameraToScreen;
		break;
	case TT_Screen:
	{
		const FMatrix M = Matrix.Transpose();
		if (D) D->SetVertexShaderConstantF(20, &M.M[0][0], 4);
		break;
	}
	default:
		break;
	}
}

void FD3DRenderInterface::SetBoneMatrices(const FLOAT* Data, INT Count)
{
	// Twenty bones fill c36-c95; more would run into the screen-quad registers.
	constexpr INT MaxBones = 20;
	if (!Data || Count <= 0 || !Device->Direct3DDevice) return;
	if (Count > MaxBones) Count = MaxBones;
	// Three registers a bone: a Count of 2 fills c36-c41 from 24 floats.
	Device->Direct3DDevice->SetVertexShaderConstantF(36, Data, static_cast<uint32_t>(Count * 3));
}

void FD3DRenderInterface::SetSurfaceBasis(const FLOAT* Rows)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Rows || !D) return;
	// Twelve floats go to c35-c37. The first bone also starts at c36, so the later of the two
	// uploads holds there.
	D->SetVertexShaderConstantF(35, Rows, 3);
	if (Device->ShaderLevel == 4)
	{
		const FLOAT Transposed[3][4] = {
			{ Rows[0], Rows[4], Rows[8], 0.0f }, { Rows[1], Rows[5], Rows[9], 0.0f }, { Rows[2], Rows[6], Rows[10], 0.0f },
		};
		D->SetPixelShaderConstantF(200, &Transposed[0][0], 3);
	}
}
