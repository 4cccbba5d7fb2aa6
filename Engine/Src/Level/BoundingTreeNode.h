// A node of the bounding tree: an inner node splits its cell at Split on its
// axis (Left below, Right the rest, either may be missing); a leaf lists the
// indices of the objects reaching into its cell, ascending.
#pragma once

#include "engine/Level/BoundingTree.h"

struct FAABTNode
{
	BYTE Kind = AABT::NODE_Leaf;
	FLOAT Split = 0.f;
	FAABTNode* Left = nullptr;
	FAABTNode* Right = nullptr;
	TArray<INT> Objects;

	FAABTNode() = default;
	FAABTNode(const FAABTNode&) = delete;
	FAABTNode& operator=(const FAABTNode&) = delete;
	~FAABTNode();

	INT AxisIndex() const { return Kind == AABT::NODE_ParentX ? 0 : Kind == AABT::NODE_ParentY ? 1 : 2; }
	static BYTE KindOfAxis(INT Axis) { return Axis == 0 ? AABT::NODE_ParentX : Axis == 1 ? AABT::NODE_ParentY : AABT::NODE_ParentZ; }
};
