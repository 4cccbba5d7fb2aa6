#include "engine/Scene/BspSurfaceDraw.h"

#include "engine/Scene/HitProxies.h"
#include "engine/Scene/DrawLightFacts.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Session/UnEngine.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"

#include "core/Math/Color.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include "core/Base/SafeArith.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <span>

namespace
{
	// A batch's triangles: position, texture coordinates in repeats, light-map coordinates.
	struct FBspDrawStream : FDeviceVertexStream
	{
		std::vector<FBspStreamVertex> Vertices;
		FBspDrawStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return FBspVertexStream::STRIDE; }
		INT GetSize() override { return static_cast<INT>(Vertices.size()) * FBspVertexStream::STRIDE; }
		void CopyData(void* Dest, INT First, INT Count) override
		{
			if (First < 0 || Count <= 0 || static_cast<size_t>(First) + static_cast<size_t>(Count) > Vertices.size()) return;
			std::memcpy(Dest, Vertices.data() + First, static_cast<size_t>(Count) * sizeof(FBspStreamVertex));
		}
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};
	static_assert(sizeof(FBspStreamVertex) == FBspVertexStream::STRIDE, "the stream's vertices are copied whole");

	enum
	{
		// The static lighting's light views: every surface that blocks light covers what lies behind it.
		VIEW_Lighting = 6,
		VIEW_Thermal = 10,
		// The mirror phases: only the mirrors' own material draws, marking or finishing them.
		VIEW_MirrorPhase = 36,
		VIEW_Override = 42,
	};

	// The views that draw the level lit; a scene viewport no player looks through (tools, tests) draws as they do.
	UBOOL IsNormalView(INT Mode) { return Mode == 0 || Mode == 5 || Mode == 9 || Mode == 37 || Mode == 38; }

	// A game shader against the interface's pass: the glow pass takes what glows, the others what
	// belongs to their draw pass; shadow-depth passes only what draws in them.
	UBOOL PassesTest(UMaterial* M, FRenderInterface* RI)
	{
		if (RI->RenderMode != 0 && !M->RenderFlag7()) return 0;
		if (RI->PassMode == PASSMODE_Glow) return M->RenderFlag6();
		return M->RenderFlag4() == (RI->DrawPass == 2) || M->RenderFlag5() == (RI->DrawPass == 1);
	}

	INT NextPowerOfTwo(INT Value, INT Limit)
	{
		INT P = 1;
		while (P < Value && P < Limit) P <<= 1;
		return P;
	}

	// The section's texture: the bitmap under its material's modifiers.
	UTexture* SectionTexture(const FBspSurface& Surface)
	{
		UBitmapMaterial* Bitmap = Surface.Material ? FindBitmapUnderModifiers(Surface.Material) : nullptr;
		return Cast<UTexture>(Bitmap);
	}

}

namespace
{
	// The distance fade of one section for the time of its drawing: while the
	// interface fades (a fade colour or value is set) and the section has a fade
	// distance, the fade runs from its start fraction of that distance to the
	// distance, or is off (-1) when the section lies wholly beyond it; the
	// interface's fade comes back afterwards.
	class FSectionFadeScope
	{
	public:
		FSectionFadeScope(FRenderInterface* RI, const FBspSurface& Surface, const FBspStreamVertex* Vertices, INT Count, const FVector& ViewOrigin);
		~FSectionFadeScope();
		FSectionFadeScope(const FSectionFadeScope&) = delete;
		FSectionFadeScope& operator=(const FSectionFadeScope&) = delete;
	
	private:
		FRenderInterface* RI = nullptr;
		FActorFade Saved;
	};

FSectionFadeScope::FSectionFadeScope(FRenderInterface* InRI, const FBspSurface& Surface, const FBspStreamVertex* Vertices, INT Count,
	const FVector& ViewOrigin)
{
	const FLOAT D = Surface.SurfaceScalar1;
	if (!InRI || (InRI->ActorFade.FadeParamA == 0 && InRI->ActorFade.FadeValue == 0.f) || !(D > 0.f) || !Vertices || Count <= 0) return;
	RI = InRI;
	Saved = RI->ActorFade;
	// Wholly beyond: every corner farther than the fade distance, and the bounds too.
	UBOOL Beyond = 1;
	FBox Bounds(Vertices[0].Position, Vertices[0].Position);
	for (const FBspStreamVertex& V : std::span(Vertices, static_cast<size_t>(Count)))
	{
		Beyond = Beyond && (V.Position - ViewOrigin).SizeSquared() > D * D;
		Bounds += V.Position;
	}
	const FVector Nearest(std::clamp(ViewOrigin.X, Bounds.Min.X, Bounds.Max.X), std::clamp(ViewOrigin.Y, Bounds.Min.Y, Bounds.Max.Y),
		std::clamp(ViewOrigin.Z, Bounds.Min.Z, Bounds.Max.Z));
	Beyond = Beyond && (Nearest - ViewOrigin).Size() > D;
	RI->ActorFade.FadeScaled = Beyond ? -1.f : D * Surface.SurfaceScalar0;
	RI->ActorFade.FadeLimit = Beyond ? -1.f : D;
}

FSectionFadeScope::~FSectionFadeScope()
{
	if (RI) RI->ActorFade = Saved;
}
}

void FBspSectionCallback::Draw(FRenderInterface* RI)
{
	if (!RI) return;
	if (Prebuilt)
		RI->DrawIndexedPrimitive(PT_TriangleStrip, Prebuilt->FirstIndex, Prebuilt->Primitives, Prebuilt->MinVertex, Prebuilt->MaxVertex);
	else if (Triangles > 0)
		RI->DrawPrimitive(PT_TriangleList, FirstVertex, Triangles);
}

// A vertex pool of the model as the device reads it.
struct FBspSectionDrawer::FPoolStream : FDeviceVertexStream
{
	const FBspVertexStream* Pool;
	explicit FPoolStream(const FBspVertexStream* InPool) : FDeviceVertexStream(InPool->CacheId), Pool(InPool) {}
	INT GetRevision() override { return 1; }
	INT GetStride() override { return FBspVertexStream::STRIDE; }
	INT GetSize() override { return Pool->GetSize(); }
	void CopyData(void* Dest, INT First, INT Count) override
	{
		if (First < 0 || Count <= 0 || First + Count > Pool->Vertices.Num()) return;
		std::memcpy(Dest, &Pool->Vertices(First), static_cast<size_t>(Count) * sizeof(FBspStreamVertex));
	}
	void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
};

FBspSectionDrawer::FBspSectionDrawer() = default;
FBspSectionDrawer::~FBspSectionDrawer() { Flush(); }

void FBspSectionDrawer::Flush()
{
	LightMaps.Empty();
	Records.clear();
	PoolStreams.clear();
	PoolIndices.clear();
	Lights.clear();
	LightMapModel = FModelStamp();
}

UBOOL FBspSectionDrawer::SectionFrame(const UModel& Model, INT Section, FLightMapFrame& Out)
{
	if (Section < 0 || Section >= Model.Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model.Surfaces(Section);
	auto VectorAt = [&](INT Index) { return Index >= 0 && Index < Model.Vectors.Num() ? Model.Vectors(Index) : FVector(0.f, 0.f, 0.f); };
	FVector U = VectorAt(Surface.TextureU).SafeNormal(), V = VectorAt(Surface.TextureV).SafeNormal();
	FVector Normal(Surface.Plane.X, Surface.Plane.Y, Surface.Plane.Z);
	if (Normal.SizeSquared() < 0.5f) Normal = VectorAt(Surface.Normal);
	if (U.SizeSquared() < 0.5f || V.SizeSquared() < 0.5f || Normal.SizeSquared() < 0.5f) return 0;

	FLOAT MinU = 0.f, MaxU = 0.f, MinV = 0.f, MaxV = 0.f;
	UBOOL Any = 0;
	FVector Anchor(0.f, 0.f, 0.f);
	// The surface's node list is rebuilt by a load; a model just made has none yet, and its nodes are looked for.
	const UBOOL Listed = Surface.NodeList.Num() > 0;
	const INT Count = Listed ? Surface.NodeList.Num() : Model.Nodes.Num();
	for (INT i = 0; i < Count; ++i)
	{
		const INT NodeIndex = Listed ? Surface.NodeList(i) : i;
		if (NodeIndex < 0 || NodeIndex >= Model.Nodes.Num()) continue;
		const FBspNode& Node = Model.Nodes(NodeIndex);
		if (Node.Surface != Section) continue;
		for (INT k = 0; k < Node.VertexCount; ++k)
		{
			const INT VertexIndex = Node.FirstVertex + k;
			if (VertexIndex < 0 || VertexIndex >= Model.Vertices.Num()) break;
			const INT PointIndex = Model.Vertices(VertexIndex).Point;
			if (PointIndex < 0 || PointIndex >= Model.Points.Num()) continue;
			const FVector& P = Model.Points(PointIndex);
			if (!Any) Anchor = P;
			const FLOAT PU = P | U, PV = P | V;
			MinU = Any ? std::min(MinU, PU) : PU;
			MaxU = Any ? std::max(MaxU, PU) : PU;
			MinV = Any ? std::min(MinV, PV) : PV;
			MaxV = Any ? std::max(MaxV, PV) : PV;
			Any = 1;
		}
	}
	// A surface whose points a damaged map put at no finite place has no frame to map.
	if (!Any || !std::isfinite(MaxU - MinU) || !std::isfinite(MaxV - MinV)) return 0;
	const FLOAT ExtentU = std::max(MaxU - MinU, 1.f), ExtentV = std::max(MaxV - MinV, 1.f);
	Out.Width = std::max(2, NextPowerOfTwo(appTruncToInt(std::ceil(ExtentU / static_cast<FLOAT>(LIGHTMAP_TexelSize))), LIGHTMAP_MaxSide));
	Out.Height = std::max(2, NextPowerOfTwo(appTruncToInt(std::ceil(ExtentV / static_cast<FLOAT>(LIGHTMAP_TexelSize))), LIGHTMAP_MaxSide));
	// The first and last texels' centres lie on the surface's edges, so that
	// filtering never reaches past them into the map's other side.
	Out.AxisU = U * (ExtentU / static_cast<FLOAT>(Out.Width - 1));
	Out.AxisV = V * (ExtentV / static_cast<FLOAT>(Out.Height - 1));
	// The corner of the (U, V) rectangle on the surface's plane, less half a texel each way.
	const FLOAT PlaneDistance = Normal | Anchor;
	const FVector Corner = U * MinU + V * MinV;
	Out.Origin = Corner + Normal * (PlaneDistance - (Normal | Corner)) - (Out.AxisU + Out.AxisV) * 0.5f;
	Out.Plane = FPlane(Normal, PlaneDistance);
	return Out.IsValid();
}

std::vector<FLightMapInput> FBspSectionDrawer::LevelLights(ULevel* Level)
{
	std::vector<FLightMapInput> Out;
	if (!Level) return Out;
	for (AActor* Actor : Level->Actors)
	{
		ALight* Light = Cast<ALight>(Actor);
		// A light switched off is listed too: it lights its light maps once it is switched on.
		if (!Light || !(Light->LightRadius > 0.f)) continue;
		Out.push_back(FLightMapInput::FromActor(Light));
	}
	return Out;
}

AActor* FBspSectionDrawer::ZoneActorOf(ULevel* Level, UModel* Model, INT Zone)
{
	AZoneInfo* ZoneActor = nullptr;
	if (Model && Zone >= 0 && Zone < Model->Zones.Num()) ZoneActor = Cast<AZoneInfo>(Model->Zones(Zone).ZoneActor);
	if (!ZoneActor && Level) ZoneActor = Level->GetLevelInfo();
	return ZoneActor;
}

FPlane FBspSectionDrawer::ZoneAmbient(ULevel* Level, UModel* Model, INT Zone)
{
	AZoneInfo* ZoneActor = Cast<AZoneInfo>(ZoneActorOf(Level, Model, Zone));
	if (!ZoneActor) return FPlane(0.f, 0.f, 0.f, 0.f);
	return appHSVToPlane(ZoneActor->AmbientHue, ZoneActor->AmbientSaturation, ZoneActor->AmbientBrightness);
}

UBOOL FBspSectionDrawer::StoredRecord(const UModel& Model, INT Section, INT Index, FLightMapRecord& Out)
{
	if (Section < 0 || Section >= Model.Surfaces.Num() || Index < 0 || Index >= Model.LightMaps.Num()) return 0;
	const FBspSurface& Surface = Model.Surfaces(Section);
	const FBspLightMap& Stored = Model.LightMaps(Index);
	// Stored: the first light-bit record and their count, the two matrices, the origin and
	// the texel axes, the two size exponents, then the sizes and the padded sizes.
	FLightMapFrame& F = Out.Frame;
	F.Origin = Stored.Vectors[0];
	F.AxisU = Stored.Vectors[1];
	F.AxisV = Stored.Vectors[2];
	F.Width = Stored.Indices[0];
	F.Height = Stored.Indices[1];
	F.Plane = Surface.Plane;
	if (!F.IsValid()) return 0;
	auto Padded = [](INT Value, INT Size) { return Value >= Size && Value <= FLightMapFrame::MAX_SIZE ? Value : Size; };
	Out.StoredWidth = Padded(Stored.Indices[2], F.Width);
	Out.StoredHeight = Padded(Stored.Indices[3], F.Height);
	Out.SurfaceFlags = Surface.PolyFlags;
	const DWORD First = Stored.Values[0], Count = Stored.Values[1];
	const DWORD Bitmaps = static_cast<DWORD>(Model.LightBitmaps.Num());
	if (First > Bitmaps || Count > Bitmaps - First) return 0;
	Out.StaticLights.clear();
	for (DWORD i = First; i < First + Count; ++i)
	{
		const FBspLightBitmap& Bitmap = Model.LightBitmaps(static_cast<INT>(i));
		ALight* Light = Cast<ALight>(Bitmap.Light);
		if (!Light) continue;
		FLightMapLight Entry;
		Entry.Input = FLightMapInput::FromActor(Light);
		Entry.Bits = Bitmap.Bits.Num() ? &Bitmap.Bits(0) : nullptr;
		Entry.BitCount = Bitmap.Bits.Num();
		Entry.Rows = static_cast<INT>(std::min<DWORD>(Bitmap.Values[1], FLightMapFrame::MAX_SIZE));
		Entry.Stride = static_cast<INT>(std::min<DWORD>(Bitmap.Values[2], FLightMapFrame::MAX_SIZE));
		// A record without bits sees nothing, rather than everything.
		if (!Entry.Bits) continue;
		Out.StaticLights.push_back(Entry);
	}
	return 1;
}

FLightMapRecord* FBspSectionDrawer::SectionRecord(UModel* Model, INT Section, INT& OutIndex)
{
	auto Found = Records.find(Section);
	if (Found == Records.end())
	{
		FSectionRecord Made;
		if (Model->LightMaps.Num() > 0)
		{
			// A model with light maps of its own: a section without one gets none.
			Made.Index = Model->Surfaces(Section).LightMap;
			Made.Valid = StoredRecord(*Model, Section, Made.Index, Made.Record);
		}
		else
		{
			Made.Index = Section;
			FLightMapRecord& R = Made.Record;
			Made.Valid = SectionFrame(*Model, Section, R.Frame);
			R.StoredWidth = R.Frame.Width;
			R.StoredHeight = R.Frame.Height;
			R.SurfaceFlags = Model->Surfaces(Section).PolyFlags;
			// The lights that reach the surface, seen everywhere on it.
			for (const FLightMapInput& In : Lights)
				if (Made.Valid && !FSurfaceLighter::LightRect(R.Frame, In.Light).IsEmpty())
				{
					FLightMapLight Entry;
					Entry.Input = In;
					R.StaticLights.push_back(Entry);
				}
		}
		Found = Records.emplace(Section, std::move(Made)).first;
	}
	OutIndex = Found->second.Index;
	return Found->second.Valid ? &Found->second.Record : nullptr;
}

void FBspSectionDrawer::TrackModel(ULevel* Level, UModel* Model)
{
	// A model freed with its level may leave its address to the next one: its
	// object slot and sizes tell the two apart as well (the pools' views point into its arrays).
	const FModelStamp Stamp{Model, Level, Model->GetIndex(), Model->Nodes.Num(), Model->Surfaces.Num(), Model->VertexStreams.Num(),
		Model->IndexBuffers.Num()};
	if (Stamp == LightMapModel) return;
	Flush();
	LightMapModel = Stamp;
	Lights = LevelLights(Level);
}

FBspStreamVertex FBspSectionDrawer::SectionVertex(const UModel& Model, INT Section, const FVector& P, const FLightMapFrame* Frame, INT StoredWidth,
	INT StoredHeight)
{
	FBspStreamVertex V;
	V.Position = P;
	if (Section < 0 || Section >= Model.Surfaces.Num()) return V;
	const FBspSurface& Surface = Model.Surfaces(Section);
	UTexture* Texture = SectionTexture(Surface);
	auto VectorAt = [&](INT Index) { return Index >= 0 && Index < Model.Vectors.Num() ? Model.Vectors(Index) : FVector(0.f, 0.f, 0.f); };
	const FVector Base = Surface.Base >= 0 && Surface.Base < Model.Points.Num() ? Model.Points(Surface.Base) : FVector(0.f, 0.f, 0.f);
	const FLOAT USize = Texture && Texture->MaterialUSize() > 0 ? static_cast<FLOAT>(Texture->MaterialUSize()) : 64.f;
	const FLOAT VSize = Texture && Texture->MaterialVSize() > 0 ? static_cast<FLOAT>(Texture->MaterialVSize()) : 64.f;
	const FVector D = P - Base;
	V.TexCoords[0] = (D | VectorAt(Surface.TextureU)) / USize;
	V.TexCoords[1] = (D | VectorAt(Surface.TextureV)) / VSize;
	if (Frame && StoredWidth > 0 && StoredHeight > 0)
	{
		const FVector L = P - Frame->Origin;
		V.TexCoords[2] = (L | Frame->AxisU) / (Frame->AxisU.SizeSquared() * StoredWidth);
		V.TexCoords[3] = (L | Frame->AxisV) / (Frame->AxisV.SizeSquared() * StoredHeight);
	}
	return V;
}

UBOOL FBspSectionDrawer::PrebuiltBatch(const UModel& Model, INT Section, FBspSectionBatch& Out)
{
	if (Section < 0 || Section >= Model.Surfaces.Num()) return 0;
	// Stored: the vertex pool, the index buffer, the first index, the strip's triangles, the lowest and highest vertex.
	const DWORD* Values = Model.Surfaces(Section).SurfaceValues;
	FBspSectionBatch B;
	B.Pool = static_cast<INT>(Values[0]);
	B.IndexBuffer = static_cast<INT>(Values[1]);
	B.FirstIndex = static_cast<INT>(Values[2]);
	B.Primitives = static_cast<INT>(Values[3]);
	B.MinVertex = static_cast<INT>(Values[4]);
	B.MaxVertex = static_cast<INT>(Values[5]);
	if (B.Pool < 0 || B.Pool >= Model.VertexStreams.Num() || B.IndexBuffer < 0 || B.IndexBuffer >= Model.IndexBuffers.Num()) return 0;
	const TArray<_WORD>& Indices = Model.IndexBuffers(B.IndexBuffer).Indices;
	const INT Vertices = Model.VertexStreams(B.Pool).Vertices.Num();
	if (B.FirstIndex < 0 || B.Primitives <= 0 || B.FirstIndex > Indices.Num() || B.Primitives > Indices.Num() - B.FirstIndex - 2) return 0;
	if (B.MinVertex < 0 || B.MaxVertex < B.MinVertex || B.MaxVertex >= Vertices) return 0;
	// Every index the strip reads must name a vertex of the range, or the device would read past the pool.
	for (INT i = B.FirstIndex; i < B.FirstIndex + B.Primitives + 2; ++i)
		if (Indices(i) < B.MinVertex || Indices(i) > B.MaxVertex) return 0;
	Out = B;
	return 1;
}

void FBspSectionDrawer::BindPrebuilt(const UModel& Model, const FBspSectionBatch& Batch, FRenderInterface* RI)
{
	std::unique_ptr<FPoolStream>& Stream = PoolStreams[Batch.Pool];
	if (!Stream) Stream = std::make_unique<FPoolStream>(&Model.VertexStreams(Batch.Pool));
	std::unique_ptr<FRawIndexBuffer>& Indices = PoolIndices[Batch.IndexBuffer];
	if (!Indices)
	{
		Indices = std::make_unique<FRawIndexBuffer>();
		Indices->Indices = Model.IndexBuffers(Batch.IndexBuffer).Indices;
		Indices->Revision = 1;
	}
	FDeviceVertexStream* Streams[1] = {Stream.get()};
	RI->SetVertexStreams(Streams, 1, Indices.get(), 0);
}

FDynamicLightMap* FBspSectionDrawer::GetLightMap(ULevel* Level, UModel* Model, INT Section, INT Zone, FLightMapFrame* OutFrame,
	const std::vector<FSceneLight*>* DynamicLights)
{
	if (!Model || Section < 0 || Section >= Model->Surfaces.Num()) return nullptr;
	if (Model->Surfaces(Section).PolyFlags & (static_cast<DWORD>(SSF_Invisible) | static_cast<DWORD>(BSPDRAW_Hidden) | static_cast<DWORD>(BSPDRAW_NoLightMap)))
		return nullptr;
	// The id keeps a zone in one byte: the masks never hold more.
	Zone = FSceneVisit::SafeZone(Zone);
	TrackModel(Level, Model);
	INT Index = -1;
	FLightMapRecord* Record = SectionRecord(Model, Section, Index);
	if (!Record) return nullptr;
	FrameLights.clear();
	if (DynamicLights)
		for (const FSceneLight* L : *DynamicLights)
			if (L) FrameLights.push_back(FLightMapInput::FromScene(*L));
	const QWORD Id = appLightMapCacheId(static_cast<DWORD>(Model->GetIndex()), Index, Zone);
	FDynamicLightMap* Map = LightMaps.GetLightMap(Id, *Record, ZoneAmbient(Level, Model, Zone), ZoneActorOf(Level, Model, Zone), FrameLights,
		Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f);
	if (Map && OutFrame) *OutFrame = Record->Frame;
	return Map;
}

void FBspSectionDrawer::DrawSection(FLevelSceneNode* Node, INT Section, INT Zone, const FNodeLink* Nodes, FRenderInterface* RI,
	const std::vector<FSceneLight*>* Lights, const FPrimitiveLightInfo* LitLights)
{
	if (DrawSurface(Node, Section, Zone, Nodes, RI, Lights, LitLights)) DrawProjections(Node, Section, Nodes, RI);
}

void FBspSectionDrawer::DrawProjections(FLevelSceneNode* Node, INT Section, const FNodeLink* Nodes, FRenderInterface* RI)
{
	// The projections fall on what the lit views' colour pass draws of the level, never into its depth,
	// shadow or glow passes.
	if (!IsNormalView(FSceneVisit::ViewModeOf(Node)) || RI->RenderMode != 0 || RI->PassMode != 0) return;
	UModel* Model = Node->Model;
	const DOUBLE Now = appFrameSeconds();
	// The triangles of every node of the section that holds a projection shown now, one draw for each projection.
	std::vector<std::pair<UProjectorRenderInfo*, std::unique_ptr<FBspDrawStream>>> Thrown;
	auto AddFan = [](FBspDrawStream& Stream, const std::vector<FVector>& Polygon)
	{
		for (size_t k = 2; k < Polygon.size(); ++k)
			for (const FVector* P : {&Polygon[0], &Polygon[k - 1], &Polygon[k]})
			{
				FBspStreamVertex V;
				V.Position = *P;
				Stream.Vertices.push_back(V);
			}
	};
	INT Steps = 0;
	for (const FNodeLink* Link = Nodes; Link && Steps < Model->Nodes.Num(); Link = Link->Next, ++Steps)
	{
		if (Link->Node < 0 || Link->Node >= Model->Nodes.Num()) continue;
		const FBspNode& BspNode = Model->Nodes(Link->Node);
		if (BspNode.Surface != Section || BspNode.Projections.Num() == 0) continue;
		if (BspNode.VertexCount < 3 || BspNode.FirstVertex < 0 || BspNode.FirstVertex + BspNode.VertexCount > Model->Vertices.Num()) continue;
		std::vector<FVector> Whole;
		for (INT k = 0; k < BspNode.VertexCount; ++k)
		{
			const INT PointIndex = Model->Vertices(BspNode.FirstVertex + k).Point;
			if (PointIndex < 0 || PointIndex >= Model->Points.Num()) break;
			Whole.push_back(Model->Points(PointIndex));
		}
		if (Whole.size() != static_cast<size_t>(BspNode.VertexCount)) continue;
		for (const FNodeProjectionEntry& Entry : BspNode.Projections)
		{
			const FProjectorNodeProjection* Held = dynamic_cast<const FProjectorNodeProjection*>(Entry.Projection);
			UProjectorRenderInfo* Info = Held ? Held->GetInfo() : nullptr;
			if (!Info || !Info->IsShownAt(Now)) continue;
			auto Found = std::find_if(Thrown.begin(), Thrown.end(), [&](const auto& T) { return T.first == Info; });
			if (Found == Thrown.end()) Found = Thrown.insert(Thrown.end(), {Info, std::make_unique<FBspDrawStream>()});
			if (Entry.Polygon.Num() == 0)
			{
				AddFan(*Found->second, Whole);
				continue;
			}
			// The clipped part runs the other way round than the node: turned back, so that it winds as the surface does.
			std::vector<FVector> Part;
			for (INT k = Entry.Polygon.Num() - 1; k >= 0; --k) Part.push_back(Entry.Polygon(k));
			AddFan(*Found->second, Part);
		}
	}
	const FBspSurface& Surface = Model->Surfaces(Section);
	for (auto& [Info, Stream] : Thrown)
	{
		if (Stream->Vertices.empty()) continue;
		FBspSectionCallback Callback(nullptr);
		Callback.FirstVertex = RI->SetDynamicStream(Stream.get(), nullptr, 0);
		Callback.Triangles = static_cast<INT>(Stream->Vertices.size() / 3);
		Callback.CullMode = (Surface.PolyFlags & BSPDRAW_TwoSided) ? 0 : 2;
		RI->DrawProjector(Info, &Callback);
	}
}

UBOOL FBspSectionDrawer::DrawSurface(FLevelSceneNode* Node, INT Section, INT Zone, const FNodeLink* Nodes, FRenderInterface* RI,
	const std::vector<FSceneLight*>* Lights, const FPrimitiveLightInfo* LitLights)
{
	UModel* Model = Node ? Node->Model : nullptr;
	if (!Model || !RI || Section < 0 || Section >= Model->Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model->Surfaces(Section);
	if (Surface.PolyFlags & BSPDRAW_Hidden) return 0;
	const INT Mode = FSceneVisit::ViewModeOf(Node);
	const UBOOL NormalView = IsNormalView(Mode);
	if (!NormalView && Mode != VIEW_Thermal && Mode != VIEW_Override && Mode != VIEW_MirrorPhase && Mode != VIEW_Lighting) return 0;
	const FBspSurfHitScope Hit(Node->Viewport ? Node->Viewport->Viewport : nullptr, Section);
	// A surface that neither takes nor blocks light shows only in a mode that draws no level.
	if (Surface.SurfaceMask & BSPDRAW_Passable) return 0;

	UTexture* Texture = SectionTexture(Surface);
	auto VectorAt = [&](INT Index) { return Index >= 0 && Index < Model->Vectors.Num() ? Model->Vectors(Index) : FVector(0.f, 0.f, 0.f); };
	const FVector TexU = VectorAt(Surface.TextureU), TexV = VectorAt(Surface.TextureV);
	TrackModel(Node->Level, Model);

	FPrimitiveLightInfo Lighting;
	const FPlane Ambient = ZoneAmbient(Node->Level, Model, Zone);
	Lighting.Ambient = FPlane(Ambient.X, Ambient.Y, Ambient.Z, 0.f);
	appApplyZoneFade(Cast<AZoneInfo>(ZoneActorOf(Node->Level, Model, Zone)), Lighting);
	// The light map lights the colour pass of the normal views alone.
	FLightMapFrame Frame;
	FDynamicLightMap* LightMap = nullptr;
	if ((NormalView || Mode == VIEW_MirrorPhase) && RI->RenderMode == 0 && RI->PassMode != PASSMODE_DepthPrePass)
		LightMap = GetLightMap(Node->Level, Model, Section, Zone, &Frame, Lights);
	Lighting.LightMap = LightMap;

	FBspSectionBatch Batch;
	const UBOOL Prebuilt = PrebuiltBatch(*Model, Section, Batch);
	FBspDrawStream Stream;
	INT Steps = 0;
	for (const FNodeLink* Link = Nodes; !Prebuilt && Link && Steps < Model->Nodes.Num(); Link = Link->Next, ++Steps)
	{
		if (Link->Node < 0 || Link->Node >= Model->Nodes.Num()) continue;
		const FBspNode& BspNode = Model->Nodes(Link->Node);
		if (BspNode.VertexCount < 3 || BspNode.FirstVertex < 0 || BspNode.FirstVertex + BspNode.VertexCount > Model->Vertices.Num()) continue;
		auto Corner = [&](INT k) -> const FVector* {
			const INT PointIndex = Model->Vertices(BspNode.FirstVertex + k).Point;
			return PointIndex >= 0 && PointIndex < Model->Points.Num() ? &Model->Points(PointIndex) : nullptr;
		};
		for (INT k = 2; k < BspNode.VertexCount; ++k)
		{
			const FVector* Tri[3] = {Corner(0), Corner(k - 1), Corner(k)};
			if (!Tri[0] || !Tri[1] || !Tri[2]) continue;
			for (const FVector* P : Tri)
				Stream.Vertices.push_back(SectionVertex(*Model, Section, *P, LightMap ? &Frame : nullptr, LightMap ? LightMap->StoredWidth : 0,
					LightMap ? LightMap->StoredHeight : 0));
		}
	}
	if (!Prebuilt && Stream.Vertices.empty()) return 0;
	const FBspStreamVertex* Drawn = Prebuilt ? &Model->VertexStreams(Batch.Pool).Vertices(0) : Stream.Vertices.data();
	const INT DrawnCount = Prebuilt ? Model->VertexStreams(Batch.Pool).Vertices.Num() : static_cast<INT>(Stream.Vertices.size());
	const FSectionFadeScope Fade(RI, Surface, Drawn, DrawnCount, Node->ViewOrigin);

	// Beyond a full fog's end the surface shows nothing of itself.
	UBOOL FogOn = 0;
	FLOAT FogStart = 0.f, FogEnd = 0.f;
	BYTE FogAmount = 0, FogExtra = 0;
	FColor FogColour;
	RI->GetFogState(FogOn, FogStart, FogEnd, FogAmount, FogColour, FogExtra);
	if (RI->RenderMode == 0 && FogOn && FogAmount == 255 && Surface.Plane.PlaneDot(Node->ViewOrigin) > FogEnd) Lighting.BeyondFog = 1;
	// The level lies in the world's own space: the lights project straight onto it.
	if (LitLights && NormalView && RI->RenderMode == 0 && RI->PassMode != PASSMODE_DepthPrePass) Lighting.Gather(*LitLights, FMatrix::Identity);

	FBspSectionCallback Callback(&Lighting);
	if (Prebuilt)
	{
		BindPrebuilt(*Model, Batch, RI);
		Callback.Prebuilt = &Batch;
	}
	else
	{
		Callback.FirstVertex = RI->SetDynamicStream(&Stream, nullptr, 0);
		Callback.Triangles = static_cast<INT>(Stream.Vertices.size() / 3);
	}
	// The model's polygons wind counter-clockwise seen from their front, which the view turns
	// clockwise on the screen: the device culls the faces that wind the other way.
	Callback.CullMode = (Surface.PolyFlags & BSPDRAW_TwoSided) ? 0 : 2;
	// The surface's basis: its texture axes (none in the thermal view) and its normal.
	FVector Normal(Surface.Plane.X, Surface.Plane.Y, Surface.Plane.Z);
	if (Normal.SizeSquared() < 0.5f) Normal = VectorAt(Surface.Normal).SafeNormal();
	const FVector U = Mode == VIEW_Thermal ? FVector(0.f, 0.f, 0.f) : TexU.SafeNormal();
	const FVector V = Mode == VIEW_Thermal ? FVector(0.f, 0.f, 0.f) : TexV.SafeNormal();
	const FLOAT Basis[12] = {U.X, U.Y, U.Z, 0.f, V.X, V.Y, V.Z, 0.f, Normal.X, Normal.Y, Normal.Z, 0.f};
	RI->SetSurfaceBasis(Basis);

	UMaterial* Material = Surface.Material;
	// Only coverage counts in a light view: the plain pass, the one drawing the lighting interface keeps.
	if (Mode == VIEW_Lighting)
	{
		RI->RenderBasicMaterialPass(&Callback, nullptr);
		return 1;
	}
	if (Mode == VIEW_MirrorPhase)
	{
		if (Material && Material->IsA(UGHX_reflection_material::StaticClass())) Material->SetOnRenderInterface(RI, &Callback);
		return 1;
	}
	if (!Material)
	{
		RI->RenderBasicMaterialPass(&Callback, nullptr);
		return 1;
	}
	if (Mode == VIEW_Override)
	{
		RI->DrawOverrideMaterial(&Callback, Texture, Node->Level ? Node->Level->GetLevelInfo() : nullptr, 0.f, 0, 0.f);
		return 1;
	}
	if (Mode == VIEW_Thermal)
	{
		// Zones carry no heat of their own yet: every surface shows cold.
		UGHX_thermalvision_material* Thermal = appMeshThermalMaterial();
		Thermal->WrappedMaterial = Material;
		Thermal->ColorSource = Material->ColorSource;
		Thermal->SetThermalValue(0.f);
		Thermal->SetThermalValue2(1.f);
		Thermal->SetThermalPair(0, 0);
		if (PassesTest(Thermal, RI)) Thermal->SetOnRenderInterface(RI, &Callback);
		// The shared material is kept for the program's life: it must not keep the level's material.
		Thermal->WrappedMaterial = nullptr;
		Thermal->ColorSource = nullptr;
		return 1;
	}
	if (!Material->IsRenderable())
	{
		// A plain texture has no pass of its own: it is lit as the basic material would be, so it takes
		// the shadow term as that material does (drawn as a receiver through the depth material), and it
		// lays its depth (or its shadow depth) through the plain pass.
		if (RI->RenderMode == 2)
		{
			UGHX_depth_material* Receiver = appMeshDepthMaterial();
			Receiver->OriginalMaterial = Material;
			if (PassesTest(Receiver, RI)) Receiver->SetOnRenderInterface(RI, &Callback);
			Receiver->OriginalMaterial = nullptr;
			return 1;
		}
		if (RI->RenderMode == 0 && RI->PassMode != PASSMODE_DepthPrePass)
			RI->RenderBasicMaterial(Material, &Callback);
		else
			RI->RenderBasicMaterialPass(&Callback, Material);
		return 1;
	}
	UGHX_depth_material* Depth = nullptr;
	if ((RI->RenderMode != 0 && Material->RenderFlag7()) || (RI->PassMode == PASSMODE_DepthPrePass && Material->RenderFlag3()))
	{
		Depth = appMeshDepthMaterial();
		Depth->OriginalMaterial = Material;
		Material = Depth;
	}
	if (PassesTest(Material, RI)) Material->SetOnRenderInterface(RI, &Callback);
	if (Depth) Depth->OriginalMaterial = nullptr;
	return 1;
}
