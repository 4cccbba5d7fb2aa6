// Fuzz entry of the game's shader materials' and procedural shaders' stored
// form: the first byte picks the class, the second how its references resolve, the rest is read
// as the material's tagged properties. Names are read as indices into the
// shader classes' own property names and references as indices into a small
// table that holds textures, a cube map, a transform, other shader materials
// and the material itself, so loops and wrong classes come up. A material
// that loads must answer every query, listing, check and pass without
// running away or leaving its fields.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/ProceduralShaders.h"
#include "engine/Render/ProceduralTexture.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
	// The position of a class here is its number in the inputs: the entry takes the first byte
	// modulo the 22 classes, and the seed writer stores that position as the first byte.
	// Reordering or inserting classes changes what existing inputs mean.
	std::vector<UClass*> GShaderFuzzClasses;
	// Names are stored as positions in this list, by reader and writer alike, so a change in the
	// order of filling makes older seeds read as other names. A name may stand here more than
	// once.
	std::vector<FName> GShaderFuzzNames;

	class FShaderReader : public FMemoryReader
	{
	public:
		FShaderReader(const TArray<BYTE>& Bytes, const std::vector<UObject*>& InObjects) : FMemoryReader(Bytes, 1), Objects(InObjects)
		{
			ArIsLoading = 1;
		}
		// Index 0, a negative index and one past the table all give null. With the nine slots of
		// the table, 1 to 7 are the shared objects, 8 is the material being read and 9 is already
		// out of range.
		FArchive& SerializeObject(UObject*& Object) override
		{
			INT I = 0;
			appSerializeCompactIndex(*this, I);
			Object = I > 0 && I < static_cast<INT>(Objects.size()) ? Objects[I] : nullptr;
			return *this;
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT I = 0;
			appSerializeCompactIndex(*this, I);
			Name = I > 0 && I < static_cast<INT>(GShaderFuzzNames.size()) ? GShaderFuzzNames[I] : FName(NAME_None);
			return *this;
		}
		// Held by reference on purpose: the entry puts the new material into the last slot after
		// this reader is constructed, and a copy would never resolve that index. The table must
		// outlive the reader.
		const std::vector<UObject*>& Objects;
	};

	// Counts the slots a material reports, so that Exercise can hold the total against
	// MAX_SLOT_NAMES.
	struct FCountingSlots : FTextureSlotVisitor
	{
		INT Visited = 0;
		void BeginSlot(INT, INT, INT, INT) override {}
		void VisitSlot(INT, UMaterial*, const FString&, INT, INT*, INT) override { ++Visited; }
	};

	struct FFuzzCallback : FMaterialPassCallback
	{
		FFuzzCallback(INT State) : FMaterialPassCallback(13) { MaterialState = State; }
		void Draw(FRenderInterface*) override {}
	};

	UMaterial* NewShader(UClass* Class)
	{
		return static_cast<UMaterial*>(UObject::ConstructObject(Class, GTransientPackage));
	}

	// Calls the material's interface once through and drops nearly all results: apart from the
	// slot count, a failure shows as a crash or as a call that does not come back. M may refer to
	// itself, directly or through other materials, so the calls that follow references have to
	// cope with cycles.
	void Exercise(UMaterial* M, INT State)
	{
		M->PostLoad();
		TArray<FMaterialLink> Links;
		M->GetSubMaterialLinks(Links);
		M->MaterialUSize();
		M->MaterialVSize();
		FSimpleBitmapFlags Flags;
		M->GetSimpleBitmap(Flags);
		TArray<UTexture*> Textures;
		M->CollectFlaggedTextures(Textures);
		TArray<UMaterial*> Materials;
		M->CollectMaterials(Materials);
		M->RenderFlag2();
		M->RenderFlag3();
		M->RenderFlag4();
		M->RenderFlag5();
		M->RenderValue1();
		M->RenderFlag6();
		M->RenderScalar1();
		M->RenderFlag7();
		M->RenderFlag8();
		M->ResolveMaterial();
		DWORD Word = 0;
		M->GetSharedPassValue(Word);
		FString Text;
		M->GetDescription(Text);
		FAuxTextureRecord Record;
		M->PrepareAuxTexture(Record);
		FCountingSlots Slots;
		M->GetTextureSlotNames(Slots, 0, 0, 0, 1);
		if (Slots.Visited > MAX_SLOT_NAMES) __builtin_trap();
		M->MarkTextures();
		M->UnmarkTextures();
		FUserFeedbackNull Sink;
		M->CheckCPUTextureReferences(Sink);
		// The editor flag is up for Validate alone. It is global, so leaving it set would change
		// how the later calls and the following inputs run.
		GIsEditor = 1;
		M->Validate();
		GIsEditor = 0;
		FRecordingRenderInterface RI;
		FFuzzCallback Callback(State);
		// Asked with an interface and without one, since both calls must be answered.
		M->QueryTargetFlag(&RI);
		M->QueryTargetFlag(nullptr);
		M->SetOnRenderInterface(&RI, &Callback);
		M->SetSecondaryPass(&RI, &Callback);
		M->SetTertiaryPass(&RI, &Callback);
		M->OnPropertiesChanged();
	}
}

namespace
{
	bool GShaderFuzzReady = false;
	// Shared by reader and writer, so an index means the same object in both. It lives across
	// inputs; only the last slot changes, and it is null whenever no material is being read or
	// written.
	std::vector<UObject*> GShaderFuzzTable;

	// Both the fuzz entry and the seed writer call this first, and the flag makes repeated calls
	// free. Names and the object system come up before the lists, which need FName values and
	// class objects.
	void StartShaderFuzzOnce()
	{
		if (GShaderFuzzReady) return;
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		// Static because GWarn keeps its address after this function returns.
		static FUserFeedbackNull Quiet;
		GWarn = &Quiet;
		GShaderFuzzClasses = {UGHX_basic_material::StaticClass(), UGHX_BSP_basic_material::StaticClass(), UGHX_CHR_basic_material::StaticClass(),
			UGHX_STM_basic_material::StaticClass(), UGHX_ALL_unlit_material::StaticClass(), UGHX_unlit_material::StaticClass(),
			UGHX_gui_material::StaticClass(), UGHX_glow_material::StaticClass(), UGHX_particle_material::StaticClass(),
			UGHX_decal_material::StaticClass(), UGHX_rvd_material::StaticClass(), UGHX_skin_material::StaticClass(),
			UGHX_glass_material::StaticClass(), UGHX_water_material::StaticClass(), UGHX_reflection_material::StaticClass(),
			UGHX_rain_material::StaticClass(), UGHX_depth_material::StaticClass(), UGHX_thermalvision_material::StaticClass(),
			UGHX_volumetric_material::StaticClass(), UGHX_combine_material::StaticClass(), UGHX_state_material::StaticClass(),
			UGHX_canvas_material::StaticClass()};
		// Takes position 0, which the reader turns into None for any bad index and the writer
		// stores for any name it cannot find.
		GShaderFuzzNames.push_back(FName(NAME_None));
		for (UClass* C : GShaderFuzzClasses)
			for (TFieldIterator<UProperty> It(C); It; ++It) GShaderFuzzNames.push_back(It->GetFName());
		for (UClass* C : {URainDropShader::StaticClass(), UCleanerShader::StaticClass(), UProceduralTexture::StaticClass()})
			for (TFieldIterator<UProperty> It(C); It; ++It) GShaderFuzzNames.push_back(It->GetFName());
		// The writer stores a name missing from the list as 0, which reads back as None, so these
		// names need entries of their own beside the property names.
		for (EName N : {NAME_ByteProperty, NAME_IntProperty, NAME_FloatProperty, NAME_ObjectProperty, NAME_StructProperty})
			GShaderFuzzNames.push_back(FName(N));
		UTexture* Tex = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Tex->USize = Tex->VSize = 8;
		// The table's objects are made once and used by all later inputs, so they are rooted
		// against garbage collection.
		Tex->AddToRootSet();
		UObject* Cube = UObject::ConstructObject(UCubemap::StaticClass(), GTransientPackage);
		Cube->AddToRootSet();
		UObject* Volume = UObject::ConstructObject(UVolumeTexture::StaticClass(), GTransientPackage);
		Volume->AddToRootSet();
		UObject* Transform = UObject::ConstructObject(UTexTransformBasic::StaticClass(), GTransientPackage);
		Transform->AddToRootSet();
		// Index 0 is none; the last slot is the material being read.
		GShaderFuzzTable = {nullptr, Tex, Cube, Volume, Transform};
		// The order counts: the combine material lands in slot 5, where the entry looks for it,
		// followed by state in 6 and basic in 7.
		for (UClass* C : {UGHX_combine_material::StaticClass(), UGHX_state_material::StaticClass(), UGHX_basic_material::StaticClass()})
		{
			UMaterial* M = NewShader(C);
			M->AddToRootSet();
			GShaderFuzzTable.push_back(M);
		}
		GShaderFuzzTable.push_back(nullptr);
		GShaderFuzzReady = true;
	}
}

// Inputs whose stored form read tags without an error.
long GShaderFuzzLoaded = 0;

// Byte 0 picks the class and byte 1 the pass state and the wiring of the shared combine material;
// the reader sees only what follows. Everything made for an input is deleted before returning, and
// the table is put back as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	StartShaderFuzzOnce();
	std::vector<UObject*>& Table = GShaderFuzzTable;
	if (Size < 2) return 0;
	TArray<BYTE> Bytes;
	Bytes.Add(static_cast<INT>(Size - 2));
	for (size_t i = 2; i < Size; ++i) Bytes(static_cast<INT>(i - 2)) = Data[i];
	FShaderReader Reader(Bytes, Table);
	// Values from 0xF0 up go to the procedural shaders, where the low bit chooses: 0xF0 is rain
	// drops, 0xF1 the cleaner. Lower values wrap over the classes, so 239 % 22 = 19 gives the
	// combine material.
	if (Data[0] >= 0xF0)
	{
		// A procedural texture with a rain-drop or cleaner shader, both read from the bytes.
		UProceduralTexture* Texture = static_cast<UProceduralTexture*>(UObject::ConstructObject(UProceduralTexture::StaticClass(), GTransientPackage));
		UClass* ShaderClass = (Data[0] & 1) ? UCleanerShader::StaticClass() : URainDropShader::StaticClass();
		UProceduralShader* Shader = static_cast<UProceduralShader*>(UObject::ConstructObject(ShaderClass, GTransientPackage));
		// One reader runs through both objects, texture first, in the order the seed writer stores
		// them.
		Texture->Serialize(Reader);
		Shader->Serialize(Reader);
		if (!Reader.IsError() && Reader.Tell() > 1) ++GShaderFuzzLoaded;
		Texture->PostLoad();
		// Set after loading, so it replaces whatever reference the bytes gave.
		Texture->Shader = Shader;
		// The first argument starts below zero for small bytes: 0 gives -2, -1, 0 and 1, while the
		// seeds' 3 gives 1 to 4, so bad indices are tried too.
		if (UCleanerShader* Cleaner = Cast<UCleanerShader>(Shader))
			for (INT i = 0; i < 4; ++i) Cleaner->AddStamp(static_cast<INT>(Data[1]) - 2 + i, 100.0f * i, -50.0f * i, 0.0f);
		FRecordingRenderInterface RI;
		for (INT Step = 0; Step < 4; ++Step)
		{
			Texture->Tick(0.25f * Step, nullptr);
			Texture->Render(&RI);
			// Render must close any pass it opens before it returns.
			if (Texture->IsPassOpen()) __builtin_trap();
		}
		TArray<UMaterial*> Materials;
		Texture->CollectMaterials(Materials);
		delete Shader;
		delete Texture;
		return 0;
	}
	UMaterial* M = NewShader(GShaderFuzzClasses[Data[0] % GShaderFuzzClasses.size()]);
	// Must precede Serialize, or a reference to slot 8 would read as null and the material could
	// not name itself.
	Table.back() = M;
	M->Serialize(Reader);
	// A form with nothing but its end is a single zero byte, so reading more than one byte shows
	// that tags were met. The seed program expects the count to grow by exactly one per seed.
	if (!Reader.IsError() && Reader.Tell() > 1) ++GShaderFuzzLoaded;
	// The table's shared materials may now point at the one read: wire one of them to it so loops close.
	if (UGHX_combine_material* Combine = Cast<UGHX_combine_material>(Table[5])) Combine->Materials[Data[1] % COMBINE_SLOTS] = (Data[1] & 0x80) ? M : nullptr;
	Exercise(M, static_cast<INT>(Data[1] & 3));
	// Enters the same graph from the shared side: if M names slot 5 and the top bit of byte 1 is
	// set, the two form a loop.
	Exercise(static_cast<UMaterial*>(Table[5]), 0);
	// The combine material outlives this input, so its links are cleared before M is deleted;
	// otherwise the next input would follow a dangling pointer.
	if (UGHX_combine_material* Combine = Cast<UGHX_combine_material>(Table[5]))
		for (UMaterial*& Sub : Combine->Materials) Sub = nullptr;
	Table.back() = nullptr;
	delete M;
	return 0;
}

// The seeds: every shader material with a value in each property it declares
// and its references naming the table's textures, transform, composites and
// itself; and a procedural texture with each shader. Written with the names
// and references the fuzz reader reads back.
namespace
{
	// The mirror of FShaderReader: pointers and names become their positions in the same two
	// lists, and anything not listed is stored as 0.
	class FShaderWriter : public FMemoryWriter
	{
	public:
		explicit FShaderWriter(TArray<BYTE>& Bytes) : FMemoryWriter(Bytes, 1) {}
		FArchive& SerializeObject(UObject*& Object) override
		{
			INT I = 0;
			for (size_t k = 1; k < GShaderFuzzTable.size(); ++k)
				if (Object && GShaderFuzzTable[k] == Object) I = static_cast<INT>(k);
			appSerializeCompactIndex(*this, I);
			return *this;
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT I = 0;
			// Stops at the first match, as a name can be listed repeatedly. None itself stays 0.
			for (size_t k = 1; k < GShaderFuzzNames.size() && !I; ++k)
				if (GShaderFuzzNames[k] == Name) I = static_cast<INT>(k);
			appSerializeCompactIndex(*this, I);
			return *this;
		}
	};

	// Writes straight into the object's memory, one value per array element, and only for
	// properties that Class itself declares. Property kinds without a branch keep their value. The
	// seed moves on with each element, so neighbours differ: at 6 a byte gets 223, an integer 7
	// and a float 0.75.
	void FillProperties(UObject* O, UClass* Class, INT Seed)
	{
		for (TFieldIterator<UProperty> It(Class); It; ++It)
		{
			UProperty* P = *It;
			if (P->GetOuter() != Class) continue;
			for (INT i = 0; i < P->ElementCount; ++i)
			{
				BYTE* Value = reinterpret_cast<BYTE*>(O) + P->Offset + i * P->ValueSize;
				++Seed;
				if (P->IsA(UByteProperty::StaticClass()))
					*Value = static_cast<BYTE>(Seed * 37 + 1);
				else if (P->IsA(UIntProperty::StaticClass()))
					*reinterpret_cast<INT*>(Value) = Seed % 7 + 1;
				else if (P->IsA(UFloatProperty::StaticClass()))
					*reinterpret_cast<FLOAT*>(Value) = 0.125f * static_cast<FLOAT>(Seed % 11);
				else if (UObjectProperty* OP = Cast<UObjectProperty>(P))
				{
					// Slot 0 is left out of the choice: seed 7 gives 1 + 7 % 8 = 8, the last slot.
					// That slot is null while a procedural shader is filled, and the object then
					// stands in for it. A pick of the wrong class is not stored.
					UObject* Pick = GShaderFuzzTable[1 + static_cast<size_t>(Seed) % (GShaderFuzzTable.size() - 1)];
					if (!Pick) Pick = O;
					if (Pick->IsA(OP->ObjectClass)) *reinterpret_cast<UObject**>(Value) = Pick;
				}
			}
		}
	}

	bool WriteSeed(const std::string& Path, BYTE Kind, BYTE State, const TArray<BYTE>& Bytes)
	{
		FILE* F = std::fopen(Path.c_str(), "wb");
		if (!F) return false;
		const BYTE Head[2] = {Kind, State};
		const bool Ok = std::fwrite(Head, 1, 2, F) == 2 && std::fwrite(Bytes.GetData(), 1, static_cast<size_t>(Bytes.Num()), F) == static_cast<size_t>(Bytes.Num());
		// The file is closed first, whether or not the writes succeeded, and a failed close also
		// counts as failure.
		return std::fclose(F) == 0 && Ok;
	}
}

// Returns how many files were written in full: 21 materials and 2 procedural textures make the 23
// the seed program names. File names are appended directly to Folder, so it has to end with a
// separator.
int ShaderMaterialFuzzWriteSeeds(const char* Folder)
{
	StartShaderFuzzOnce();
	int Written = 0;
	for (size_t k = 0; k < GShaderFuzzClasses.size(); ++k)
	{
		// A class without properties of its own stores nothing but the end of its tags.
		if (GShaderFuzzClasses[k] == UGHX_skin_material::StaticClass()) continue;
		UMaterial* M = NewShader(GShaderFuzzClasses[k]);
		// The material must stay in the last slot through both filling and writing, since the
		// writer finds its self-references there.
		GShaderFuzzTable.back() = M;
		FillProperties(M, GShaderFuzzClasses[k], static_cast<INT>(k) * 5);
		TArray<BYTE> Bytes;
		FShaderWriter Writer(Bytes);
		M->Serialize(Writer);
		GShaderFuzzTable.back() = nullptr;
		// The top bit of the second byte makes the entry link the shared combine material to the
		// one read; the low two bits of k become the pass state.
		if (WriteSeed(std::string(Folder) + "shader" + std::to_string(k), static_cast<BYTE>(k), static_cast<BYTE>(0x80 | k), Bytes)) ++Written;
		delete M;
	}
	for (BYTE Kind : {BYTE(0xF0), BYTE(0xF1)})
	{
		UProceduralTexture* Texture = static_cast<UProceduralTexture*>(UObject::ConstructObject(UProceduralTexture::StaticClass(), GTransientPackage));
		Texture->TargetWidth = 64;
		Texture->TargetHeight = 32;
		UClass* ShaderClass = (Kind & 1) ? UCleanerShader::StaticClass() : URainDropShader::StaticClass();
		UProceduralShader* Shader = static_cast<UProceduralShader*>(UObject::ConstructObject(ShaderClass, GTransientPackage));
		FillProperties(Shader, ShaderClass, 3);
		// These values follow FillProperties so that it cannot overwrite them, and it has no
		// branch that would fill an array such as BrushSizes.
		if (UCleanerShader* Cleaner = Cast<UCleanerShader>(Shader))
			for (FLOAT Size : {0.1f, 0.2f, 0.3f, 0.05f}) Cleaner->BrushSizes.AddItem(Size);
		if (URainDropShader* Rain = Cast<URainDropShader>(Shader)) Rain->MaxDrops = 12;
		TArray<BYTE> Bytes;
		FShaderWriter Writer(Bytes);
		Texture->Serialize(Writer);
		Shader->Serialize(Writer);
		if (WriteSeed(std::string(Folder) + "procedural" + std::to_string(Kind & 1), Kind, 3, Bytes)) ++Written;
		delete Shader;
		delete Texture;
	}
	return Written;
}
