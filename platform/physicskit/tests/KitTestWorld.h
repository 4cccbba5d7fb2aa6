// Small worlds the kit's tests share: a floor of two triangles and a box above it.
#pragma once

#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <cmath>

namespace KitTest
{
	constexpr float MeshRadius = 0.01f;
	constexpr float BoxCore = 0.24f, BoxRadius = 0.01f; // 0.25 m half extents outside
	constexpr float DropHeight = 2.f;
	constexpr float Step = 1.f / 60.f;

	inline KitWorldSettings Settings()
	{
		KitWorldSettings S;
		S.Gravity = {0.f, 0.f, -12.f};
		S.SolverIterations = 4;
		S.SolverTau = 0.9f;
		S.SolverDamping = 1.1f;
		return S;
	}

	// A fixed 20 m square floor at z = 0 in a tree shape, as the level's collision is built.
	inline KitRigidBody* MakeFloor(uint32_t FilterWord = 1)
	{
		KitShape* Mesh = KitShape::CreateTriangleMesh(MeshRadius, 4, 2);
		Mesh->AddVertex({-10.f, -10.f, 0.f});
		Mesh->AddVertex({10.f, -10.f, 0.f});
		Mesh->AddVertex({10.f, 10.f, 0.f});
		Mesh->AddVertex({-10.f, 10.f, 0.f});
		Mesh->AddTriangle(0, 1, 2);
		Mesh->AddTriangle(0, 2, 3);
		KitShape* Tree = KitShape::CreateBvTree(Mesh, 0.01f);
		Mesh->RemoveReference();
		KitBodyRecord R;
		R.Shape = Tree;
		R.Motion = EKitMotion::Fixed;
		R.FilterWord = FilterWord;
		KitRigidBody* Body = KitRigidBody::Create(R);
		Tree->RemoveReference();
		return Body;
	}

	inline KitRigidBody* MakeBox(const KitVector& At, uint32_t FilterWord = 2)
	{
		KitShape* Box = KitShape::CreateBox({BoxCore, BoxCore, BoxCore}, BoxRadius);
		KitBodyRecord R;
		R.Shape = Box;
		R.Position = At;
		R.Mass = 10.f;
		const float H = BoxCore + BoxRadius, I = 10.f * (4.f * H * H + 4.f * H * H) / 12.f;
		R.Inertia = KitMatrix3::Diagonal(I, I, I);
		R.Restitution = 0.6f;
		R.FilterWord = FilterWord;
		KitRigidBody* Body = KitRigidBody::Create(R);
		Box->RemoveReference();
		return Body;
	}
}
