// The terrain editing tools: selecting, raising, painting, smoothing,
// roughening and flattening a terrain's height map and layer alpha maps,
// moving a layer's texture, hiding quads and turning quad edges. The game
// never drives them; what they compute goes to the terrain's editing
// accessors, which this program leaves empty.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"

class UObject;
class UViewport;

// One vertex of the terrain's brush selection.
struct FTerrainSelectedVertex
{
	INT X = 0, Y = 0;
	INT Unused1 = 0;
	// The brush falloff the selection gives the vertex.
	FLOAT Weight = 0.f;
	INT Unused2 = 0;
};

// An alpha or colour texture the tools write into.
struct FTerrainEditTexture
{
	UBOOL NeedsNoPrepare = 0;
	UBOOL Modified = 0;
	INT Prepares = 0;
	virtual ~FTerrainEditTexture() = default;
	virtual void PrepareForEdit() { ++Prepares; }
};

// How a layer's texture lies on the terrain.
struct FTerrainLayerTransform
{
	FLOAT UPan = 0.f, VPan = 0.f;
	FLOAT UScale = 1.f, VScale = 1.f;
	FLOAT Rotation = 0.f;
};

// The terrain's editing accessors. Their bodies are this program's: a layer's
// alpha reads 1, a height 0, and every write, selection and update does
// nothing; an editor of terrain overrides them.
class FTerrainEditTarget
{
public:
	virtual ~FTerrainEditTarget() = default;
	virtual INT GetLayerAlpha(INT Layer, INT X, INT Y) { (void)Layer; (void)X; (void)Y; return 1; }
	virtual void SetLayerAlpha(INT Layer, INT X, INT Y, BYTE Alpha) { (void)Layer; (void)X; (void)Y; (void)Alpha; }
	virtual INT GetHeight(INT X, INT Y) { (void)X; (void)Y; return 0; }
	virtual void SetHeight(INT X, INT Y, _WORD Height) { (void)X; (void)Y; (void)Height; }
	virtual void OffsetSelectedHeights(FLOAT Offset) { (void)Offset; }
	virtual void SetVertexColor(INT X, INT Y, FColor Color) { (void)X; (void)Y; (void)Color; }
	virtual void SelectVertices(const FBox& Box) { (void)Box; }
	virtual void ClearSelection() { Selected.Empty(); }
	virtual void Update() {}
	// Null when the layer has none.
	virtual FTerrainEditTexture* GetLayerAlphaTexture(INT Layer) { (void)Layer; return nullptr; }
	virtual FTerrainEditTexture* GetColorTexture() { return nullptr; }
	virtual FTerrainLayerTransform* GetLayerTransform(INT Layer) { (void)Layer; return nullptr; }

	TArray<FTerrainSelectedVertex> Selected;
	INT HeightmapWidth = 0;
	FLOAT QuadSizeX = 0.f, QuadSizeY = 0.f;
	// One bit per quad, 32 a word, lowest bit first.
	TArray<DWORD> QuadVisibility;
	TArray<DWORD> EdgeTurn;
};

class FTerrainEditTools;

class FTerrainEditTool
{
public:
	FTerrainEditTool() = default;
	FTerrainEditTool(const TCHAR* InDesc, const TCHAR* InName, INT InToolID, const UBOOL (&InOptions)[7]);
	virtual ~FTerrainEditTool() = default;
	virtual void Apply(UBOOL Primary) { (void)Primary; }
	virtual void MouseMove(FLOAT DeltaX, FLOAT DeltaY) { (void)DeltaX; (void)DeltaY; }
	virtual void BeginBox(UViewport* Viewport) { (void)Viewport; }
	virtual void EndBox() {}
	// The current location as an empty (not valid) box.
	virtual FBox GetBox();

	FString Desc = FString(TEXT("None"));
	FString Name = FString(TEXT("NONE"));
	INT ToolID = -1;
	// What an editor's interface would make of them is its own business.
	UBOOL Options[7] = {1, 1, 0, 1, 1, 0, 1};
	FVector BoxStart, BoxEnd;
	INT InnerRadius = 256;
	INT OuterRadius = 1024;
	INT Strength = 100;
	INT Adjust = 32;
	FTerrainEditTools* Owner = nullptr;
};

class FTerrainEditTools
{
public:
	FTerrainEditTools() = default;
	~FTerrainEditTools();
	FTerrainEditTools(const FTerrainEditTools&) = delete;
	FTerrainEditTools& operator=(const FTerrainEditTools&) = delete;

	// The shared values, the textures and the twelve tools, with tool 0 current.
	void Init();
	// An unknown identifier keeps the current tool.
	void SetCurrentTool(INT ToolID);
	void SetTerrain(FTerrainEditTarget* NewTerrain);
	FString GetNameForDesc(const TCHAR* Desc) const;
	INT GetStrength() const;
	INT GetAdjust() const;

	UBOOL bPerToolSettings = 0;
	_WORD FlattenHeight = 0;
	FVector Location;
	UObject* CircleTexture = nullptr;
	UObject* CameraTexture = nullptr;
	INT CurrentToolID = 0;
	FColor PaintColor = FColor(255, 255, 255, 255);
	TArray<FTerrainEditTool*> Tools;
	FTerrainEditTool* CurrentTool = nullptr;
	// 0 for the height map, n for layer n - 1.
	INT LayerNumber = 0;
	FTerrainEditTexture* LayerTexture = nullptr;
	FTerrainEditTarget* Terrain = nullptr;
	INT SelectionWords[2] = {0, 0};
	INT InnerRadius = 256;
	INT OuterRadius = 1024;
	INT Strength = 100;
	INT Adjust = 32;

private:
	void EmptyTools();
};

// The program's tool set: empty, as nothing in the game initialises it.
extern FTerrainEditTools GTerrainTools;
