/*
 * Transforms a point and a direction as row vectors by a 4x4 matrix, building each result in a
 * local before Out is written.
 */
#include "platform/d3d9/D3DX9.h"

namespace d3d9
{
	D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* Out, const D3DXVECTOR3* V, const D3DXMATRIX* M)
	{
		// V is read in full first, so Out may share its memory.
		const float X = V->x, Y = V->y, Z = V->z;
		D3DXVECTOR4 R;
		R.x = X * M->m[0][0] + Y * M->m[1][0] + Z * M->m[2][0] + M->m[3][0];
		R.y = X * M->m[0][1] + Y * M->m[1][1] + Z * M->m[2][1] + M->m[3][1];
		R.z = X * M->m[0][2] + Y * M->m[1][2] + Z * M->m[2][2] + M->m[3][2];
		// Row 3 is added unscaled because the point's own w counts as 1.
		R.w = X * M->m[0][3] + Y * M->m[1][3] + Z * M->m[2][3] + M->m[3][3];
		*Out = R;
		return Out;
	}

	D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* Out, const D3DXVECTOR3* V, const D3DXMATRIX* M)
	{
		// Row 3 is left out, so a direction is not moved.
		const float X = V->x, Y = V->y, Z = V->z;
		D3DXVECTOR3 R;
		R.x = X * M->m[0][0] + Y * M->m[1][0] + Z * M->m[2][0];
		R.y = X * M->m[0][1] + Y * M->m[1][1] + Z * M->m[2][1];
		R.z = X * M->m[0][2] + Y * M->m[1][2] + Z * M->m[2][2];
		*Out = R;
		return Out;
	}
}
