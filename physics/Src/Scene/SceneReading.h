// Small tests and frame sums shared by the readers of a scene file's blocks.
#pragma once

#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitMath.h"

#include <cmath>

namespace SceneReading
{
	inline bool Is(const SceneToken& Token, const char* Keyword) { return Token == SceneToken::Keyword(Keyword); }
	inline bool Finite(const KitVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

	inline KitTransform Inverse(const KitTransform& T)
	{
		const KitMatrix3 R = T.Rotation.Transposed();
		return KitTransform(R, R * T.Translation * -1.f);
	}

	// The identity within the file's tolerance of 0.001.
	inline bool IsIdentity(const KitTransform& T)
	{
		constexpr float Tolerance = 0.001f;
		for (int Column = 0; Column < 3; ++Column)
			for (int Row = 0; Row < 3; ++Row)
				if (std::fabs(T.Rotation(Row, Column) - (Row == Column ? 1.f : 0.f)) > Tolerance) return false;
		return std::fabs(T.Translation.X) <= Tolerance && std::fabs(T.Translation.Y) <= Tolerance && std::fabs(T.Translation.Z) <= Tolerance;
	}
}
