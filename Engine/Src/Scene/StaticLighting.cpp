// Light-map layout, assignment and light gathering of the static lighting.
// Every walk over the model is iterative with a visit cap: the node indices
// come from a stored map, and a damaged tree must end the walk, not the stack.
#include "engine/Scene/StaticLighting.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
#include "engine/World/Model.h"

#include "core/Math/Coords.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace
{
	constexpr FLOAT LAYOUT_NoMinimum = 10000000.f;
	constexpr FLOAT LAYOUT_NoMaximum = -10000000.f;
	// The sub-texel margins of the light map round the surface.
	constexpr FLOAT LAYOUT_RangeTrim = 0.25f;
	constexpr FLOAT LAYOUT_EdgeMargin = 0.125f;

	BYTE SizeLog(INT Size)
	{
		BYTE Bits = 0;
		while (Bits < 31 && (1 << Bits) < Size) ++Bits;
		return std::max<BYTE>(StaticLighting::MIN_SIZE_LOG, Bits);
	}

	UBOOL NodeInRange(const UModel& Model, INT Node) { return Node >= 0 && Node < Model.Nodes.Num(); }

	void AddUnique(std::vector<AActor*>& List, AActor* Light)
	{
		if (std::find(List.begin(), List.end(), Light) == List.end()) List.push_back(Light);
	}

	// The run of lights of a leaf in the model's light table, up to its end marker.
	void LeafLights(const UModel& Model, INT Leaf, std::vector<AActor*>& Out)
	{
		if (Leaf < 0 || Leaf >= Model.Leaves.Num()) return;
		for (INT k = Model.Leaves(Leaf).LeafIndex1; k >= 0 && k < Model.Lights.Num() && Model.Lights(k); ++k)
		{
			AActor* Light = Model.Lights(k);
			if (!Light->HasFlag1(AF1_PendingDestroy)) AddUnique(Out, Light);
		}
	}

	FLOAT LightRadius(AActor* Light)
	{
		ALight* L = Cast<ALight>(Light);
		return L ? L->GetEffectiveRadius() : 0.f;
	}

	// The node's points, skipping references outside the model's arrays.
	template <class TVisit> void ForNodePoints(const UModel& Model, const FBspNode& Node, TVisit Visit)
	{
		for (INT k = 0; k < Node.VertexCount; ++k)
		{
			const INT Vertex = Node.FirstVertex + k;
			if (Vertex < 0 || Vertex >= Model.Vertices.Num()) return;
			const INT Point = Model.Vertices(Vertex).Point;
			if (Point >= 0 && Point < Model.Points.Num()) Visit(Model.Points(Point));
		}
	}

	// The node's bounding sphere, from its own points (the records keep none).
	FSphere NodeSphere(const UModel& Model, const FBspNode& Node)
	{
		std::vector<FVector> Points;
		ForNodePoints(Model, Node, [&](const FVector& P) { Points.push_back(P); });
		return Points.empty() ? FSphere() : FSphere(Points.data(), static_cast<INT>(Points.size()));
	}

	// The lights of List that reach the node's bounding sphere.
	void AddReaching(const UModel& Model, const FBspNode& Node, const std::vector<AActor*>& List, std::vector<AActor*>& Out)
	{
		const FSphere Sphere = NodeSphere(Model, Node);
		for (AActor* Light : List)
		{
			const FLOAT Reach = LightRadius(Light) + Sphere.W;
			if (Reach * Reach > (Light->Location - Sphere.Center).SizeSquared()) AddUnique(Out, Light);
		}
	}
}

void FStaticLightMapLayout::Store(FBspLightMap& Record) const
{
	// The stored frames are the two matrices, sixteen floats each in row order.
	const FMatrix* Matrices[2] = {&WorldToLightmap, &LightmapToWorld};
	for (INT m = 0; m < 2; ++m)
	{
		const FLOAT* F = &Matrices[m]->M[0][0];
		FBspLightMapFrame& Frame = Record.Frames[m];
		std::memcpy(&Frame.Value, F, sizeof(DWORD));
		for (INT v = 0; v < 5; ++v) Frame.Vectors[v] = FVector(F[1 + v * 3], F[2 + v * 3], F[3 + v * 3]);
	}
	Record.Vectors[0] = Origin;
	Record.Vectors[1] = AxisX;
	Record.Vectors[2] = AxisY;
	Record.Bytes[0] = SizeLogX;
	Record.Bytes[1] = SizeLogY;
	Record.Indices[0] = SizeX;
	Record.Indices[1] = SizeY;
	Record.Indices[2] = PaddedSizeX();
	Record.Indices[3] = PaddedSizeY();
}

UBOOL StaticLighting::OntoPlane(FVector& V, const FPlane& Plane, const FVector& Along, UBOOL IsPoint)
{
	const FLOAT Facing = Plane | Along;
	if (!(std::fabs(Facing) > 1e-8f)) return 0;
	V = V - Along * ((IsPoint ? Plane.PlaneDot(V) : (Plane | V)) / Facing);
	return 1;
}

INT StaticLighting::TexelSize(DWORD PolyFlags)
{
	const UBOOL Fine = (PolyFlags & SLF_Fine) != 0, Coarse = (PolyFlags & SLF_Coarse) != 0;
	return Fine && Coarse ? 128 : Fine ? 16 : Coarse ? 64 : 32;
}

INT StaticLighting::SideTexels(FLOAT Range, INT TexelSize, FLOAT& Step)
{
	DOUBLE Texel = static_cast<DOUBLE>(TexelSize);
	INT Count = 2;
	for (;;)
	{
		// The nearest whole number, halves rounded up.
		const DOUBLE Texels = std::floor((static_cast<DOUBLE>(Range) - LAYOUT_RangeTrim) / Texel - 0.5 + 0.5) + 1.0;
		if (Texels <= MAX_SIDE || !std::isfinite(Texel))
		{
			Count = Texels < 2.0 ? 2 : static_cast<INT>(std::min<DOUBLE>(Texels, MAX_SIDE));
			break;
		}
		Texel *= 2.0;
	}
	Step = (Range + LAYOUT_RangeTrim) / static_cast<FLOAT>(Count - 1);
	return Count;
}

UBOOL StaticLighting::Layout(const UModel& Model, INT SurfaceIndex, FStaticLightMapLayout& Out)
{
	if (SurfaceIndex < 0 || SurfaceIndex >= Model.Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model.Surfaces(SurfaceIndex);
	auto VectorAt = [&](INT Index) { return Index >= 0 && Index < Model.Vectors.Num() ? Model.Vectors(Index) : FVector(0.f, 0.f, 0.f); };
	if (Surface.Base < 0 || Surface.Base >= Model.Points.Num()) return 0;
	const FVector Origin = Model.Points(Surface.Base);
	const FVector U = VectorAt(Surface.TextureU), V = VectorAt(Surface.TextureV);
	const FVector N = (U ^ V).SafeNormal();
	if (N.IsZero()) return 0;

	// The texel-space extent of the surface: its points along the texture axes,
	// which is what the vertex records' texture coordinates times the material's size give.
	FLOAT MinU = LAYOUT_NoMinimum, MaxU = LAYOUT_NoMaximum, MinV = LAYOUT_NoMinimum, MaxV = LAYOUT_NoMaximum;
	UBOOL Any = 0;
	// The surface's node list, rebuilt by a load; a model just made has none, and its nodes are looked for.
	const UBOOL Listed = Surface.NodeList.Num() > 0;
	const INT Candidates = Listed ? Surface.NodeList.Num() : Model.Nodes.Num();
	for (INT c = 0; c < Candidates; ++c)
	{
		const INT NodeIndex = Listed ? Surface.NodeList(c) : c;
		if (!NodeInRange(Model, NodeIndex) || Model.Nodes(NodeIndex).Surface != SurfaceIndex) continue;
		ForNodePoints(Model, Model.Nodes(NodeIndex), [&](const FVector& P) {
			const FLOAT PU = (P - Origin) | U, PV = (P - Origin) | V;
			MinU = std::min(MinU, PU);
			MaxU = std::max(MaxU, PU);
			MinV = std::min(MinV, PV);
			MaxV = std::max(MaxV, PV);
			Any = 1;
		});
	}
	if (!Any || !std::isfinite(MaxU - MinU) || !std::isfinite(MaxV - MinV)) return 0;

	const INT Texel = TexelSize(Surface.PolyFlags);
	FLOAT StepU = 0.f, StepV = 0.f;
	Out.SizeX = SideTexels(MaxU - MinU, Texel, StepU);
	Out.SizeY = SideTexels(MaxV - MinV, Texel, StepV);
	const FLOAT StartU = MinU - LAYOUT_EdgeMargin - StepU * 0.5f, StartV = MinV - LAYOUT_EdgeMargin - StepV * 0.5f;
	const FLOAT ExtentU = StepU + StepU / static_cast<FLOAT>(Out.SizeX), ExtentV = StepV + StepV / static_cast<FLOAT>(Out.SizeY);
	if (!(ExtentU > 0.f) || !(ExtentV > 0.f)) return 0;
	Out.SizeLogX = SizeLog(Out.SizeX);
	Out.SizeLogY = SizeLog(Out.SizeY);

	Out.WorldToLightmap = FCoords(Origin, U, V, N).ToMatrix()
		* FMatrix::MakeTranslation(ExtentU * 0.5f - StartU, ExtentV * 0.5f - StartV, 0.f)
		* FMatrix::MakeScale(1.f / ExtentU, 1.f / ExtentV, 1.f);
	Out.LightmapToWorld = Out.WorldToLightmap.Inverse();
	const FPlane O = Out.LightmapToWorld.TransformPlane(FPlane(0.f, 0.f, 0.f, 1.f));
	const FPlane AX = Out.LightmapToWorld.TransformPlane(FPlane(1.f, 0.f, 0.f, 0.f));
	const FPlane AY = Out.LightmapToWorld.TransformPlane(FPlane(0.f, 1.f, 0.f, 0.f));
	Out.Origin = FVector(O.X, O.Y, O.Z);
	Out.AxisX = FVector(AX.X, AX.Y, AX.Z);
	Out.AxisY = FVector(AY.X, AY.Y, AY.Z);
	const FVector Along = (Out.AxisX ^ Out.AxisY).SafeNormal();
	// A surface plane parallel to the light map's own has no place on it for the map.
	return OntoPlane(Out.Origin, Surface.Plane, Along, 1) && OntoPlane(Out.AxisX, Surface.Plane, Along, 0)
		&& OntoPlane(Out.AxisY, Surface.Plane, Along, 0);
}

void StaticLighting::AssignLightMaps(UModel& Model)
{
	if (!Model.Nodes.Num()) return;
	// Node, front subtree, back subtree, then the coplanar chain, each node at most once.
	std::vector<INT> Pending{0};
	std::vector<BYTE> Seen(static_cast<size_t>(Model.Nodes.Num()), 0);
	while (!Pending.empty())
	{
		const INT Index = Pending.back();
		Pending.pop_back();
		if (!NodeInRange(Model, Index) || Seen[static_cast<size_t>(Index)]) continue;
		Seen[static_cast<size_t>(Index)] = 1;
		const FBspNode& Node = Model.Nodes(Index);
		if (Node.VertexCount > 0 && Node.Surface >= 0 && Node.Surface < Model.Surfaces.Num())
		{
			FBspSurface& Surface = Model.Surfaces(Node.Surface);
			if (!(Surface.PolyFlags & SLF_NoLightMap) && Surface.LightMap == INDEX_NONE)
				Surface.LightMap = Model.LightMaps.AddZeroed();
		}
		for (const INT Next : {Node.Coplanar, Node.Back, Node.Front})
			if (Next != INDEX_NONE) Pending.push_back(Next);
	}
}

std::vector<std::vector<AActor*>> StaticLighting::GatherLights(const UModel& Model)
{
	std::vector<std::vector<AActor*>> Surfaces(static_cast<size_t>(Model.Surfaces.Num()));
	const INT NodeCount = Model.Nodes.Num();
	if (!NodeCount) return Surfaces;
	// A node's lights, kept until its parent has taken them.
	std::vector<std::vector<AActor*>> Gathered(static_cast<size_t>(NodeCount));
	std::vector<BYTE> Seen(static_cast<size_t>(NodeCount), 0);
	struct FStep { INT Node; UBOOL Expanded; };
	std::vector<FStep> Pending{{0, 0}};
	Seen[0] = 1;
	// Children first (front subtree, then back), then the node itself.
	while (!Pending.empty())
	{
		const FStep Step = Pending.back();
		Pending.pop_back();
		const FBspNode& Node = Model.Nodes(Step.Node);
		if (!Step.Expanded)
		{
			Pending.push_back({Step.Node, 1});
			for (const auto& [Leaf, Child] : {std::pair<INT, INT>{Node.BackLeaf, Node.Back}, std::pair<INT, INT>{Node.FrontLeaf, Node.Front}})
				if (Leaf == INDEX_NONE && NodeInRange(Model, Child) && !Seen[static_cast<size_t>(Child)])
				{
					Seen[static_cast<size_t>(Child)] = 1;
					Pending.push_back({Child, 0});
				}
			continue;
		}
		auto SideList = [&](INT Leaf, INT Child) {
			std::vector<AActor*> List;
			if (Leaf != INDEX_NONE) LeafLights(Model, Leaf, List);
			else if (NodeInRange(Model, Child)) List.swap(Gathered[static_cast<size_t>(Child)]);
			return List;
		};
		const std::vector<AActor*> Front = SideList(Node.FrontLeaf, Node.Front);
		const std::vector<AActor*> Back = SideList(Node.BackLeaf, Node.Back);
		const FVector Normal(Node.Plane.X, Node.Plane.Y, Node.Plane.Z);
		INT Chain = Step.Node;
		for (INT Steps = 0; NodeInRange(Model, Chain) && Steps < NodeCount; ++Steps)
		{
			const FBspNode& Coplanar = Model.Nodes(Chain);
			if (Coplanar.Surface >= 0 && Coplanar.Surface < Model.Surfaces.Num())
			{
				const UBOOL Facing = (FVector(Coplanar.Plane.X, Coplanar.Plane.Y, Coplanar.Plane.Z) | Normal) > 0.f;
				std::vector<AActor*>& Lights = Surfaces[static_cast<size_t>(Coplanar.Surface)];
				AddReaching(Model, Coplanar, Facing ? Front : Back, Lights);
				if (Model.Surfaces(Coplanar.Surface).PolyFlags & SLF_TwoSided) AddReaching(Model, Coplanar, Facing ? Back : Front, Lights);
			}
			Chain = Coplanar.Coplanar;
		}
		std::vector<AActor*>& Mine = Gathered[static_cast<size_t>(Step.Node)];
		Mine = Front;
		for (AActor* Light : Back) AddUnique(Mine, Light);
	}
	return Surfaces;
}

UBOOL StaticLighting::MaskFromPixels(const DWORD* Pixels, INT SizeX, INT SizeY, TArray<BYTE>& Bits)
{
	const INT Stride = (SizeX + 7) / 8;
	Bits.Empty();
	Bits.AddZeroed(Stride * SizeY);
	UBOOL Any = 0;
	for (INT Y = 0; Y < SizeY; ++Y)
		for (INT X = 0; X < SizeX; ++X)
		{
			// White in red, green and blue; the alpha byte is not read.
			if ((Pixels[static_cast<size_t>(SizeY - Y - 1) * SizeX + X] & 0x00FFFFFFu) != 0x00FFFFFFu) continue;
			Bits(Y * Stride + X / 8) |= static_cast<BYTE>(1 << (X & 7));
			Any = 1;
		}
	return Any;
}
