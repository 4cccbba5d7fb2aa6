// The kit's plain value types: vectors, quaternions, 3x3 rotations stored by
// columns and rigid transforms, in metres.
#pragma once

#include <cstdint>

struct KitVector
{
	float X = 0.f, Y = 0.f, Z = 0.f;

	KitVector() = default;
	KitVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
	// The index is not checked: anything other than 0 or 1 gives Z.
	float operator[](int I) const { return I == 0 ? X : I == 1 ? Y : Z; }
	float& operator[](int I) { return I == 0 ? X : I == 1 ? Y : Z; }
	KitVector operator+(const KitVector& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }
	KitVector operator-(const KitVector& O) const { return {X - O.X, Y - O.Y, Z - O.Z}; }
	KitVector operator*(float S) const { return {X * S, Y * S, Z * S}; }
	// Exact comparison without tolerance; a vector holding a NaN does not even equal itself.
	bool operator==(const KitVector& O) const { return X == O.X && Y == O.Y && Z == O.Z; }
	float Dot(const KitVector& O) const { return X * O.X + Y * O.Y + Z * O.Z; }
	// Right-handed: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
	// sign.
	KitVector Cross(const KitVector& O) const { return {Y * O.Z - Z * O.Y, Z * O.X - X * O.Z, X * O.Y - Y * O.X}; }
};

struct KitQuaternion
{
	// The default is the identity rotation, not four zeroes.
	float X = 0.f, Y = 0.f, Z = 0.f, W = 1.f;
};

// Rotation or inertia tensor; Col[j][i] is row i of column j.
struct KitMatrix3
{
	// Starts as the identity, so a sum has to begin from Zero() instead.
	KitVector Col[3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}};

	static KitMatrix3 Zero();
	static KitMatrix3 Diagonal(float A, float B, float C);
	static KitMatrix3 FromQuaternion(const KitQuaternion& Q);
	// Row comes first here but second in storage: (0, 2) reads Col[2].X.
	float operator()(int Row, int Column) const { return Col[Column][Row]; }
	float& operator()(int Row, int Column) { return Col[Column][Row]; }
	KitMatrix3 operator*(const KitMatrix3& O) const;
	KitMatrix3 operator+(const KitMatrix3& O) const;
	KitMatrix3 operator*(float S) const;
	KitVector operator*(const KitVector& V) const;
	KitMatrix3 Transposed() const;
	KitQuaternion ToQuaternion() const;
};

struct KitTransform
{
	KitMatrix3 Rotation;
	KitVector Translation;

	KitTransform() = default;
	KitTransform(const KitMatrix3& R, const KitVector& T) : Rotation(R), Translation(T) {}
	KitVector Apply(const KitVector& Point) const { return Rotation * Point + Translation; }
	KitTransform operator*(const KitTransform& Inner) const
	{
		// The result applies Inner first. If the outer transform is a quarter turn about Z plus
		// (1, 0, 0), an Inner translation of (2, 0, 0) turns to (0, 2, 0) and ends as (1, 2, 0).
		return {Rotation * Inner.Rotation, Apply(Inner.Translation)};
	}
};

struct KitBox
{
	// A default box is the single point at the origin, not an empty box.
	KitVector Min, Max;
};
