/*
 * Implements the terrain editor's brushes and the object that owns them. Init builds the tool
 * list, points each tool back at its owner and selects the first; after that the tools read
 * terrain, layer, cursor and brush settings from the owner. Most tools act in Apply on the
 * terrain's selected vertices, while the texture movers act on mouse drags. Layer number 0 means
 * the terrain itself, and number N means layer N - 1. Edits to a layer's texture are wrapped in a
 * scope object that prepares the texture and reports the change.
 */
#include "engine/Level/TerrainEditTools.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/UnObject.h"
#include "engine/Client/UnViewport.h"

FTerrainEditTools GTerrainTools;

namespace
{
	enum { KeyLeftMouse = 1, KeyControl = 17 };

	INT ClampByte(INT Value) { return Value < 0 ? 0 : Value > 255 ? 255 : Value; }
	// A height beyond the 16 bits it is stored in stays at the nearest end instead of wrapping round.
	_WORD ClampHeight(INT Value) { return static_cast<_WORD>(Value < 0 ? 0 : Value > 65535 ? 65535 : Value); }

	// Sorting each axis lets the box be dragged in any direction.
	FBox BoxBetween(const FVector& A, const FVector& B)
	{
		return FBox(FVector(Min(A.X, B.X), Min(A.Y, B.Y), Min(A.Z, B.Z)), FVector(Max(A.X, B.X), Max(A.Y, B.Y), Max(A.Z, B.Z)));
	}

	// Runs the prepare step around a layer write, then tells the terrain and marks the texture.
	class FLayerEdit
	{
	public:
		// The edit lasts as long as this object, so it must be created before the first write and
		// stay in scope until the last.
		FLayerEdit(FTerrainEditTarget& InTerrain, FTerrainEditTexture& InTexture) : Terrain(InTerrain), Texture(InTexture) { Prepare(); }
		~FLayerEdit()
		{
			// The second prepare step runs after the writes and before the terrain is told to
			// update.
			Prepare();
			Terrain.Update();
			Texture.Modified = 1;
		}
		FLayerEdit(const FLayerEdit&) = delete;
		FLayerEdit& operator=(const FLayerEdit&) = delete;

	private:
		void Prepare()
		{
			if (!Texture.NeedsNoPrepare) Texture.PrepareForEdit();
		}
		FTerrainEditTarget& Terrain;
		FTerrainEditTexture& Texture;
	};

	class FSelectTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL) override
		{
			if (Owner->Terrain) Owner->Terrain->SelectVertices(GetBox());
		}
		// The drag distances are ignored; the box simply follows the owner's current location.
		void MouseMove(FLOAT, FLOAT) override { BoxEnd = Owner->Location; }
		void BeginBox(UViewport* Viewport) override
		{
			// A new box starts only with both Control and the left button held; otherwise the old
			// corners stay.
			if (!Viewport || !Viewport->IsKeyDown(KeyControl) || !Viewport->IsKeyDown(KeyLeftMouse)) return;
			BoxStart = BoxEnd = Owner->Location;
		}
		FBox GetBox() override { return BoxBetween(BoxStart, BoxEnd); }
	};

	class FPaintTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL Primary) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			if (!T) return;
			if (Owner->LayerNumber == 0)
			{
				// Strength is a percentage of the adjust value: strength 50 with adjust 32 gives
				// an offset of 16.
				const FLOAT Offset = Owner->GetStrength() * 0.01f * Owner->GetAdjust();
				T->OffsetSelectedHeights(Primary ? -Offset : Offset);
				T->Update();
				return;
			}
			if (!Owner->LayerTexture) return;
			const INT Layer = Owner->LayerNumber - 1;
			FLayerEdit Edit(*T, *Owner->LayerTexture);
			for (const FTerrainSelectedVertex& V : T->Selected)
			{
				// On a layer the step is the adjust value scaled by the vertex's weight; strength
				// plays no part.
				const FLOAT Step = Owner->GetAdjust() * V.Weight;
				const FLOAT Alpha = static_cast<FLOAT>(T->GetLayerAlpha(Layer, V.X, V.Y));
				// Clamping comes before the cast to a byte: 250 plus 20 becomes 255, where a bare
				// cast would wrap to 14.
				T->SetLayerAlpha(Layer, V.X, V.Y, static_cast<BYTE>(ClampByte(appTruncToInt(Primary ? Alpha + Step : Alpha - Step))));
			}
		}
	};

	class FColorTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			if (!T) return;
			// Layer 0 uses the terrain's colour texture. The texture chosen here is the one
			// prepared and marked; the colours themselves go through the terrain in both cases.
			FTerrainEditTexture* Texture = Owner->LayerNumber ? Owner->LayerTexture : T->GetColorTexture();
			if (!Texture) return;
			FLayerEdit Edit(*T, *Texture);
			for (const FTerrainSelectedVertex& V : T->Selected) T->SetVertexColor(V.X, V.Y, Owner->PaintColor);
		}
	};

	class FSmoothTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			if (!T) return;
			const INT Layer = Owner->LayerNumber - 1;
			const UBOOL OnLayer = Owner->LayerNumber != 0;
			if (OnLayer && !Owner->LayerTexture) return;
			// One reader serves heights and layer alpha, so the averaging below is the same for
			// both.
			auto Read = [&](INT X, INT Y) { return OnLayer ? T->GetLayerAlpha(Layer, X, Y) : T->GetHeight(X, Y); };
			// Every new value comes from the old ones: nothing is written until all are known.
			TArray<INT> NewValues;
			for (const FTerrainSelectedVertex& V : T->Selected)
			{
				INT Sum = 0;
				for (INT Y = V.Y - 1; Y <= V.Y + 1; ++Y)
					for (INT X = V.X - 1; X <= V.X + 1; ++X) Sum += Read(X, Y);
				// The factor is one ninth, as the sum covers the vertex and its eight neighbours.
				const FLOAT Average = Sum * 0.11111111f;
				const INT Own = Read(V.X, V.Y);
				// Moves the value part of the way to the average. With 100 at the vertex, an
				// average of 160 and strength 50, the result is 130; strength 100 gives the
				// average itself.
				const INT Value = appTruncToInt(Own + Owner->GetStrength() * 0.01f * (Average - Own));
				NewValues.AddItem(OnLayer ? ClampByte(Value) : ClampHeight(Value));
			}
			if (OnLayer)
			{
				FLayerEdit Edit(*T, *Owner->LayerTexture);
				// NewValues runs parallel to Selected, so the selection must not change between
				// the two loops.
				for (INT i = 0; i < NewValues.Num(); ++i)
					T->SetLayerAlpha(Layer, T->Selected(i).X, T->Selected(i).Y, static_cast<BYTE>(NewValues(i)));
				return;
			}
			for (INT i = 0; i < NewValues.Num(); ++i)
				T->SetHeight(T->Selected(i).X, T->Selected(i).Y, static_cast<_WORD>(NewValues(i)));
			// Heights have no FLayerEdit around them, so the terrain is told directly.
			T->Update();
		}
	};

	class FNoiseTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			if (!T) return;
			const FLOAT Strength = static_cast<FLOAT>(Owner->GetStrength());
			if (Owner->LayerNumber == 0)
			{
				const INT Adjust = Owner->GetAdjust();
				for (const FTerrainSelectedVertex& V : T->Selected)
				{
					// An adjust of 0 gives no noise rather than a division by zero.
					const INT R = appSafeMod(appRand(), 2 * Adjust) - (2 * Adjust == 0 ? 0 : Adjust);
					// With adjust 32 and a non-negative random number, R lies between -32 and 31.
					// Strength then scales it as a percentage before it is added to the height.
					T->SetHeight(V.X, V.Y, ClampHeight(T->GetHeight(V.X, V.Y) + appTruncToInt(0.01f * Strength * R)));
				}
				T->Update();
				return;
			}
			if (!Owner->LayerTexture) return;
			const INT Layer = Owner->LayerNumber - 1;
			FLayerEdit Edit(*T, *Owner->LayerTexture);
			for (const FTerrainSelectedVertex& V : T->Selected)
			{
				// Layer noise has a fixed range of -128 to 127 before strength is applied; the
				// adjust value is not used.
				const INT R = appSafeMod(appRand(), 256) - 128;
				const INT Alpha = T->GetLayerAlpha(Layer, V.X, V.Y) + appTruncToInt(R * Strength * 0.01f);
				T->SetLayerAlpha(Layer, V.X, V.Y, static_cast<BYTE>(ClampByte(Alpha)));
			}
		}
	};

	class FFlattenTool : public FTerrainEditTool
	{
	public:
		using FTerrainEditTool::FTerrainEditTool;
		void Apply(UBOOL) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			// Flattening applies to heights only and does nothing while a layer is chosen.
			if (!T || Owner->LayerNumber != 0) return;
			for (const FTerrainSelectedVertex& V : T->Selected) T->SetHeight(V.X, V.Y, Owner->FlattenHeight);
			T->Update();
		}
	};

	// Visibility and edge turns: one bit per quad of the selection.
	class FQuadBitTool : public FTerrainEditTool
	{
	public:
		// The pointer to member picks which of the terrain's bit arrays this instance edits, so
		// one class serves both tools.
		FQuadBitTool(const TCHAR* InDesc, const TCHAR* InName, INT InToolID, const UBOOL (&InOptions)[7], TArray<DWORD> FTerrainEditTarget::*InBits)
			: FTerrainEditTool(InDesc, InName, InToolID, InOptions), Bits(InBits) {}
		void Apply(UBOOL Primary) override
		{
			FTerrainEditTarget* T = Owner->Terrain;
			if (!T) return;
			TArray<DWORD>& Words = T->*Bits;
			for (const FTerrainSelectedVertex& V : T->Selected)
			{
				// Bits are numbered row by row. With a width of 256, vertex (5, 2) is bit 517,
				// which is bit 5 of word 16. The 64-bit sum keeps large coordinates from
				// overflowing before the range test.
				const SQWORD Bit = static_cast<SQWORD>(V.X) + static_cast<SQWORD>(V.Y) * T->HeightmapWidth;
				// A vertex outside the terrain's bit array has no quad to mark.
				if (Bit < 0 || Bit / 32 >= Words.Num()) continue;
				const DWORD Mask = 1u << (Bit % 32);
				if (Primary) Words(static_cast<INT>(Bit / 32)) |= Mask;
				else Words(static_cast<INT>(Bit / 32)) &= ~Mask;
			}
		}
		// The box spans one quad from the cursor, or shrinks to a point when there is no terrain.
		FBox GetBox() override
		{
			const FVector& L = Owner->Location;
			const FLOAT SizeX = Owner->Terrain ? Owner->Terrain->QuadSizeX : 0.f;
			const FLOAT SizeY = Owner->Terrain ? Owner->Terrain->QuadSizeY : 0.f;
			return BoxBetween(L, FVector(L.X + SizeX, L.Y + SizeY, L.Z));
		}

	private:
		TArray<DWORD> FTerrainEditTarget::*Bits;
	};

	enum ETexMove { TexPan, TexRotate, TexScale };

	class FTexMoveTool : public FTerrainEditTool
	{
	public:
		FTexMoveTool(const TCHAR* InDesc, const TCHAR* InName, INT InToolID, const UBOOL (&InOptions)[7], ETexMove InMove)
			: FTerrainEditTool(InDesc, InName, InToolID, InOptions), Move(InMove) {}
		void MouseMove(FLOAT DeltaX, FLOAT DeltaY) override
		{
			if (!Owner->Terrain || Owner->LayerNumber == 0) return;
			// A null transform means there is nothing to move, so the drag is ignored.
			FTerrainLayerTransform* L = Owner->Terrain->GetLayerTransform(Owner->LayerNumber - 1);
			if (!L) return;
			switch (Move)
			{
			case TexPan: L->UPan += DeltaX; L->VPan += DeltaY; break;
			case TexScale: L->UScale += DeltaX; L->VScale += DeltaY; break;
			case TexRotate:
				L->Rotation += DeltaY;
				// Rotation wraps at 65536: 65530 plus 10 becomes 4.
				if (L->Rotation > 65536.f) L->Rotation -= 65536.f;
				if (L->Rotation < 0.f) L->Rotation += 65536.f;
				break;
			}
		}

	private:
		ETexMove Move;
	};
}

// Options are copied, so the caller's array need not outlive the call. Owner is not set here; Init
// does that once the tools are in the list.
FTerrainEditTool::FTerrainEditTool(const TCHAR* InDesc, const TCHAR* InName, INT InToolID, const UBOOL (&InOptions)[7])
	: Desc(InDesc), Name(InName), ToolID(InToolID)
{
	for (INT i = 0; i < 7; ++i) Options[i] = InOptions[i];
}

FBox FTerrainEditTool::GetBox()
{
	const FVector L = Owner ? Owner->Location : FVector(0, 0, 0);
	FBox Box(L, L);
	// The box is marked invalid, so a tool without an area of its own does not offer a real one.
	Box.IsValid = 0;
	return Box;
}

FTerrainEditTools::~FTerrainEditTools()
{
	EmptyTools();
}

// The list owns its tools. CurrentTool points into it and is cleared too, or it would dangle.
void FTerrainEditTools::EmptyTools()
{
	for (INT i = 0; i < Tools.Num(); ++i) delete Tools(i);
	Tools.Empty();
	CurrentTool = nullptr;
}

void FTerrainEditTools::Init()
{
	bPerToolSettings = 0;
	FlattenHeight = 0;
	Location = FVector(0, 0, 0);
	PaintColor = FColor(255, 255, 255, 255);
	InnerRadius = 256;
	OuterRadius = 1024;
	Strength = 100;
	Adjust = 32;
	CircleTexture = UObject::FindObject(nullptr, ANY_PACKAGE, TEXT("Engine.S_WhiteCircle"));
	CameraTexture = UObject::FindObject(nullptr, ANY_PACKAGE, TEXT("Engine.S_Camera"));
	// Emptying first lets Init run again without leaking or doubling the tools.
	EmptyTools();

	static const UBOOL Vertex[7] = {0, 1, 1, 1, 1, 0, 1}, Select[7] = {0, 0, 0, 0, 0, 1, 1}, Defaults[7] = {1, 1, 0, 1, 1, 0, 1},
		Brush[7] = {1, 1, 0, 0, 1, 0, 1}, Visibility[7] = {0, 1, 0, 0, 1, 1, 0}, EdgeTurn[7] = {0, 0, 0, 0, 0, 1, 0},
		Texture[7] = {1, 1, 0, 0, 0, 0, 1};
	Tools.AddItem(new FTerrainEditTool(TEXT("Vertex Editing"), TEXT("VERTEXEDIT"), 0, Vertex));
	// IDs do not follow list order: this second entry has ID 8. Tools are therefore looked up by
	// ID, not by index.
	Tools.AddItem(new FSelectTool(TEXT("Select"), TEXT("SELECT"), 8, Select));
	Tools.AddItem(new FPaintTool(TEXT("Painting"), TEXT("PAINT"), 1, Defaults));
	Tools.AddItem(new FColorTool(TEXT("Color"), TEXT("COLOR"), 10, Brush));
	Tools.AddItem(new FSmoothTool(TEXT("Smoothing"), TEXT("SMOOTH"), 2, Brush));
	Tools.AddItem(new FNoiseTool(TEXT("Noise"), TEXT("NOISE"), 3, Brush));
	Tools.AddItem(new FFlattenTool(TEXT("Flatten"), TEXT("FLATTEN"), 4, Brush));
	Tools.AddItem(new FQuadBitTool(TEXT("Visibility"), TEXT("VISIBILITY"), 9, Visibility, &FTerrainEditTarget::QuadVisibility));
	Tools.AddItem(new FQuadBitTool(TEXT("Edge Turn"), TEXT("EDGETURN"), 11, EdgeTurn, &FTerrainEditTarget::EdgeTurn));
	Tools.AddItem(new FTexMoveTool(TEXT("Tex Pan"), TEXT("TEXPAN"), 5, Texture, TexPan));
	Tools.AddItem(new FTexMoveTool(TEXT("Tex Rotate"), TEXT("TEXROTATE"), 6, Texture, TexRotate));
	Tools.AddItem(new FTexMoveTool(TEXT("Tex Scale"), TEXT("TEXSCALE"), 7, Texture, TexScale));
	// Owner must be set before a tool is used, since the Apply methods read it without a null
	// test.
	for (INT i = 0; i < Tools.Num(); ++i) Tools(i)->Owner = this;
	SetCurrentTool(0);
}

// An unknown ID leaves the current tool in place, but the selection has been cleared by then.
void FTerrainEditTools::SetCurrentTool(INT ToolID)
{
	if (Terrain) Terrain->ClearSelection();
	for (INT i = 0; i < Tools.Num(); ++i)
		if (Tools(i)->ToolID == ToolID)
		{
			CurrentTool = Tools(i);
			CurrentToolID = ToolID;
			return;
		}
}

void FTerrainEditTools::SetTerrain(FTerrainEditTarget* NewTerrain)
{
	// Setting the same terrain again keeps the chosen layer. A different one resets it, because
	// layer number and texture belong to the old terrain.
	if (NewTerrain == Terrain) return;
	Terrain = NewTerrain;
	LayerNumber = 0;
	LayerTexture = nullptr;
	SelectionWords[0] = SelectionWords[1] = 0;
}

FString FTerrainEditTools::GetNameForDesc(const TCHAR* Desc) const
{
	// The comparison ignores case, and the first match wins.
	for (INT i = 0; i < Tools.Num(); ++i)
		if (appStricmp(*Tools(i)->Desc, Desc) == 0) return Tools(i)->Name;
	return FString(TEXT("NONE"));
}

INT FTerrainEditTools::GetStrength() const
{
	// The shared value also serves when per-tool settings are on but no tool is current.
	return bPerToolSettings && CurrentTool ? CurrentTool->Strength : Strength;
}

INT FTerrainEditTools::GetAdjust() const
{
	return bPerToolSettings && CurrentTool ? CurrentTool->Adjust : Adjust;
}
