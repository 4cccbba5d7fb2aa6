// The first map streams its textures and static meshes: the tool writes the
// stream files beside the map and the map carries their indexes; loaded as the
// game loads it and with streaming switched on, a walk from room A to room B
// and back brings each room's textures and meshes, byte for byte as built,
// and never passes either pack.
#include "MapStreaming.h"
#include "MapWriter.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/TextFiles.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Game/StartMap.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/StreamFile.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamer.h"
#include "engine/Render/TextureStreamIndex.h"
#include "EngineTestSupport.h"
#include "Render/FakeStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
	// Holds GIsEditor at a chosen value for one C++ scope. Nested scopes unwind in reverse order,
	// so each puts back what it found.
	struct FEditorScope
	{
		// Read by the member initializer, which runs before the constructor body overwrites the
		// global.
		UBOOL Saved = GIsEditor;
		explicit FEditorScope(UBOOL On) { GIsEditor = On; }
		~FEditorScope() { GIsEditor = Saved; }
	};

	// Climbs the outer chain to the object that has no outer, here the package. Null comes back as
	// null.
	UObject* OutermostOf(UObject* Object)
	{
		while (Object && Object->GetOuter()) Object = Object->GetOuter();
		return Object;
	}

	std::string BytesOf(const TArray<BYTE>& Bytes)
	{
		// The empty case is split off because &Bytes(0) would index an element that does not
		// exist.
		return Bytes.Num() ? std::string(reinterpret_cast<const char*>(&Bytes(0)), static_cast<size_t>(Bytes.Num())) : std::string();
	}

	// The stream file as the game's maps folder would hold it.
	void AddStreamFile(streamtest::FFakeFiles& Files, const FString& MapPath, const TCHAR* Suffix)
	{
		TArray<BYTE> File;
		// A failed ASSERT leaves only this helper, not the test that called it, so the caller has
		// to look at HasFatalFailure afterwards.
		ASSERT_TRUE(appLoadFileToArray(File, *(MapPath + Suffix)));
		// The key is the path under the game's data folder, while the bytes come from the test's
		// own directory where the tool wrote them.
		Files.Files[std::u16string(*(appGameDataFolder() + TEXT("Maps\\StreamCheck") + Suffix))] = BytesOf(File);
	}
}

TEST(FirstMapStreaming, AWalkThroughBothRoomsBringsTheirTexturesWithinThePack)
{
	static const INT Classes = appRegisterStaticClasses();
	ASSERT_GT(Classes, 0);
	enginetest::FEngineEnvironment Env{""};
	const FString MapPath(enginetest::Wide(Env.Dir / "StreamCheck").c_str());
	const FString MapFile = MapPath + TEXT(".gh3");
	// What each streamed texture and mesh holds as built, by name.
	std::map<std::u16string, std::string> Built, BuiltMeshes;
	{
		// The tool runs as the editor: the textures keep their levels for the package.
		FEditorScope Tool(1);
		UObject* Package = UObject::CreatePackage(nullptr, TEXT("StreamCheck"));
		FString Error;
		ULevel* Level = appBuildFirstMapLevel(Package, Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		// The stream files are written before the package is saved, because the saved map carries
		// their indexes.
		ASSERT_TRUE(appWriteFirstMapStreamFiles(Package, Level, MapPath, Error)) << enginetest::Narrow(Error);
		ASSERT_TRUE(appSaveMapPackage(Package, Level, MapFile, Error)) << enginetest::Narrow(Error);
		FObjectStreamIndex& TextureIndex = GetTextureStreamIndex();
		// The index is searched by name alone, so the outer check keeps out a texture of the same
		// name from another package. Only the first mip level is recorded.
		for (TObjectIterator<UTexture> It; It; ++It)
			if (TextureIndex.Find(It->GetFName()) && It->GetOuter() == Package && It->Mips.Num())
				Built[std::u16string(It->GetName())] = BytesOf(It->Mips(0).Data.Bytes);
		FObjectStreamIndex& MeshIndex = GetStaticMeshStreamIndex();
		for (TObjectIterator<UStaticMesh> It; It; ++It)
			if (MeshIndex.Find(It->GetFName()) && OutermostOf(*It) == Package)
			{
				TArray<BYTE> Primary, Secondary;
				// Both buffers are produced, but only the primary one is kept for the later
				// comparison.
				appStaticMeshStreamBuffers(*It, Primary, Secondary);
				BuiltMeshes[std::u16string(It->GetName())] = BytesOf(Primary);
			}
	}
	// Without these minimums, the count comparisons after loading could pass with nothing
	// streamed.
	ASSERT_GE(Built.size(), 2u);
	ASSERT_GE(BuiltMeshes.size(), 1u);

	streamtest::FFakeFiles Files;
	Files.Polls = 2;
	// Keeps a pointer to Files, which is declared first and so outlives it.
	streamtest::FFakeStream Factory(&Files);
	AddStreamFile(Files, MapPath, TEXT("_tex.bin"));
	AddStreamFile(Files, MapPath, TEXT("_sm.bin"));
	if (HasFatalFailure()) return;

	FObjectStreamIndex& Index = GetTextureStreamIndex();
	FObjectStreamIndex& MeshIndex = GetStaticMeshStreamIndex();
	// Both indexes are shared state that still holds the build's entries. Emptying them means that
	// what is counted below came from loading the map.
	Index.Empty();
	MeshIndex.Empty();
	// A package name other than the built one makes the loader create new objects, so Played can
	// be told apart from the tool's package.
	UObject* Played = UObject::CreatePackage(nullptr, TEXT("StreamCheckPlay"));
	ULevel* Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Played, TEXT("MyLevel"), *MapFile, LOAD_None));
	ASSERT_NE(nullptr, Level);
	ASSERT_EQ(Index.Entries.Num(), static_cast<INT>(Built.size()));
	ASSERT_EQ(Index.FileNames.Num(), 1);
	EXPECT_EQ(Index.FileNames(0), FString(TEXT("StreamCheck_tex.bin")));
	ASSERT_EQ(MeshIndex.Entries.Num(), static_cast<INT>(BuiltMeshes.size()));
	UStreamer* Holder = Cast<UStreamer>(Level->GetLevelInfo()->Streamers);
	ASSERT_NE(nullptr, Holder);
	ASSERT_NE(nullptr, Holder->TextureStreamer);
	ASSERT_NE(nullptr, Holder->SMStreamer);
	EXPECT_EQ(Holder->Level, Level);
	EXPECT_EQ(Holder->TextureBudget, FirstMap::TextureStreamBudget);
	EXPECT_EQ(Holder->SMBudget, FirstMap::StaticMeshStreamBudget);
	EXPECT_EQ(Holder->bTextureStreaming & 1, 0u) << "a loaded map waits for play to switch streaming on";
	EXPECT_EQ(Holder->bSMStreaming & 1, 0u);

	// Stays in force to the end of the test, so the whole walk runs with the editor flag off.
	FEditorScope Game(0);
	Holder->bTextureStreaming = Holder->bSMStreaming = 1;
	FTextureStreamer& Core = Holder->TextureStreamer->Core;
	FStaticMeshStreamer& MeshCore = Holder->SMStreamer->Core;
	// Factory is passed before the first Update, so the streamers read from the fake files.
	Core.SetBudget(Holder->TextureBudget, &Factory);
	MeshCore.SetBudget(Holder->SMBudget, &Factory);
	FRecordingRenderInterface RI;
	DOUBLE Now = 0.0;
	// Room A, the corridor's far end in room B, and back.
	const INT Walk[] = {1, 1, 2, 2, 2, 1, 1};
	// Repeated zones check that a stay keeps the data, and the return to zone 1 that it is there
	// again after zone 2. Now runs on across stops: 7 stops of 8 frames make 56 updates.
	for (INT Zone : Walk)
	{
		SCOPED_TRACE(Zone);
		Holder->AddViewZone(Zone);
		Holder->Tick(-1);
		// Eight frames at 1/30 s give each stop about 0.27 s, by the end of which streaming must
		// have finished.
		for (INT Frame = 0; Frame < 8; ++Frame, Now += 1.0 / 30.0)
		{
			Holder->Update(&RI, Zone, Now);
			// Checked after every update, so a brief overshoot in the middle of a stop also fails.
			ASSERT_LE(Core.Pack.UsedBytes, Core.Pack.TotalSize);
			ASSERT_LE(MeshCore.Pack.UsedBytes, MeshCore.Pack.TotalSize);
		}
		EXPECT_EQ(Holder->IsStreaming(0, Now), 0);
		ASSERT_TRUE(Index.ZoneObjects.IsValidIndex(Zone));
		const TArray<UObject*>& Needed = Index.ZoneObjects(Zone);
		EXPECT_GT(Needed.Num(), 0);
		for (UObject* Object : Needed)
		{
			UTexture* Texture = Cast<UTexture>(Object);
			ASSERT_NE(nullptr, Texture);
			EXPECT_EQ(OutermostOf(Texture), Played) << "bound to the loaded map's texture";
			// Matched by name, since the loaded texture is a different object from the built one.
			const auto It = Built.find(std::u16string(Texture->GetName()));
			ASSERT_NE(It, Built.end());
			const BYTE* Data = Texture->GetStreamData();
			ASSERT_NE(nullptr, Data) << enginetest::Narrow(FString(Texture->GetName()));
			// The length is that of the recorded first level; anything stored after it is not
			// compared.
			EXPECT_EQ(std::memcmp(Data, It->second.data(), It->second.size()), 0) << enginetest::Narrow(FString(Texture->GetName()));
		}
		ASSERT_TRUE(MeshIndex.ZoneObjects.IsValidIndex(Zone));
		// Counts the meshes really compared, so a zone whose meshes are all skipped cannot pass.
		INT MeshesChecked = 0;
		for (UObject* Object : MeshIndex.ZoneObjects(Zone))
		{
			UStaticMesh* Mesh = Cast<UStaticMesh>(Object);
			ASSERT_NE(nullptr, Mesh);
			// A name the loaded map brings no mesh for binds to the tool's own copy,
			// which only this program holds; the loaded map's own meshes are followed.
			if (OutermostOf(Mesh) != Played) continue;
			++MeshesChecked;
			const auto It = BuiltMeshes.find(std::u16string(Mesh->GetName()));
			ASSERT_NE(It, BuiltMeshes.end());
			const BYTE* Block = static_cast<const BYTE*>(Mesh->StreamedData);
			ASSERT_NE(nullptr, Block) << enginetest::Narrow(FString(Mesh->GetName()));
			INT Primary = -1;
			// The block opens with the primary buffer's size as a 4-byte integer, and the primary
			// bytes start at offset 8. With a primary buffer of 960 bytes, the first integer must
			// be 960 and bytes 8 to 967 must match.
			std::memcpy(&Primary, Block, 4);
			ASSERT_EQ(Primary, static_cast<INT>(It->second.size()));
			EXPECT_EQ(std::memcmp(Block + 8, It->second.data(), It->second.size()), 0);
		}
		EXPECT_GT(MeshesChecked, 0);
	}
	// Read once after the walk, so a failure counted at any stop shows here.
	EXPECT_EQ(Core.NumReadFailures, 0);
	EXPECT_EQ(Core.NumAllocFailures, 0);
	EXPECT_EQ(MeshCore.NumReadFailures, 0);
	EXPECT_EQ(MeshCore.NumAllocFailures, 0);
	// The streamers let go before the indexes are emptied and before the local Factory and RI are
	// destroyed.
	Core.DetachAll();
	MeshCore.DetachAll();
	// The indexes outlive this test, so they are left empty for whatever runs next in the process.
	Index.Empty();
	MeshIndex.Empty();
}
