/*
 * Stores a physics world as an archive at the end of a save file and brings it back with the
 * object references that point into it. Reading leaves the world and a registry of its object
 * names pending. References loaded after that look their objects up in the registry, and PostLoad
 * then adopts the world and drops the registry. The archive must therefore be read before the
 * references, and those before PostLoad.
 */
#include "physics/World/HkPhysicsFile.h"

#include "physics/World/HkEngineFilter.h"
#include "physics/World/HkLevelData.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "engine/Session/SaveGameTrailer.h"
#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitStream.h"
#include "platform/physicskit/KitWorld.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
	// Holds one counted reference until the world is taken or released.
	KitWorld* GPendingWorld = nullptr;
	KitNameRegistry* GPendingNames = nullptr;
	QWORD GNameFrame = 0;

	struct ArrayWriter : KitStreamWriter
	{
		TArray<BYTE>& Out;
		explicit ArrayWriter(TArray<BYTE>& InOut) : Out(InOut) {}
		void Write(const void* Data, size_t Size) override
		{
			// Add returns the index of the first new byte, so successive writes follow one another
			// in the array.
			const INT At = Out.Add(static_cast<INT>(Size));
			if (Size) std::memcpy(&Out(At), Data, Size);
		}
	};

	FString Wide(const std::string& Text) { return FString(Text.c_str()); }
}

UBOOL appWritePhysicsArchive(const KitWorld& World, TArray<BYTE>& Out, FString& Error)
{
	KitArchiveWriter Writer;
	FHkEngineFilter::RegisterClass(Writer.GetClasses());
	ArrayWriter Stream(Out);
	std::string Why;
	// The stream appends to Out as it goes, so a failure can leave part of an archive there for
	// the caller to discard.
	if (!Writer.WriteWorld(World, Stream, Why))
	{
		Error = Wide(Why);
		return 0;
	}
	return 1;
}

KitWorld* appReadPhysicsArchive(const BYTE* Data, INT Size, KitNameRegistry* Names, FString& Error)
{
	if (!Data || Size <= 0)
	{
		Error = TEXT("the physics archive is empty");
		return nullptr;
	}
	KitArchiveReader Reader(Names);
	// The reader needs the same filter class registered as the writer had, as the kit does not
	// know the engine's own class.
	FHkEngineFilter::RegisterClass(Reader.GetClasses());
	std::string Why;
	KitWorld* World = Reader.ReadWorld(Data, static_cast<size_t>(Size), Why);
	if (!World) Error = Wide(Why);
	return World;
}

UBOOL UHkLevelData::SavePhysicsWorld(const TCHAR* FileName)
{
	if (!World) return 0;
	TArray<BYTE> File, Archive;
	FString Error;
	// The archive is added to a save that already exists: if the file cannot be read, nothing is
	// written.
	if (!appLoadFileToArray(File, FileName)) return 0;
	if (!appWritePhysicsArchive(*World, Archive, Error))
	{
		if (GLog) GLog->Logf(TEXT("The physics world is not saved to %s: %s"), FileName, *Error);
		return 0;
	}
	appAppendSaveTrailer(File, Archive);
	// The whole file is written anew and takes the old one's place only when complete.
	FArchive* Writer = GFileManager ? GFileManager->CreateFileWriter(FileName, FILEWRITE_Atomic) : nullptr;
	if (!Writer) return 0;
	Writer->Serialize(File.GetData(), File.Num());
	const UBOOL bOk = Writer->Close();
	delete Writer;
	return bOk;
}

UBOOL appReadPendingPhysics(const BYTE* Data, INT Size, const TCHAR* Source)
{
	// What an earlier read left unadopted never reaches the next level.
	appReleasePendingPhysics();
	// No data is not a failure: the call succeeds with nothing pending, and 0 is kept for an
	// archive that is refused.
	if (!Data || Size <= 0) return 1;
	GPendingNames = new KitNameRegistry();
	FString Error;
	GPendingWorld = appReadPhysicsArchive(Data, Size, GPendingNames, Error);
	if (!GPendingWorld)
	{
		if (GLog) GLog->Logf(TEXT("The physics world of %s is refused: %s"), Source, *Error);
		appReleasePendingPhysics();
		return 0;
	}
	return 1;
}

UBOOL LoadPhysicsFile(const TCHAR* FileName)
{
	appReleasePendingPhysics();
	TArray<BYTE> File;
	// A file that cannot be loaded counts as one without a physics block, so this too succeeds
	// with nothing pending.
	if (!appLoadFileToArray(File, FileName)) return 1;
	FSaveTrailerView View;
	const ESaveTrailer Trailer = appFindSaveTrailer(File.GetData(), File.Num(), View);
	// A zero flag or a length past the file reads as no block, as a missing marker does.
	if (Trailer != SAVETRAILER_Found || View.Size == 0) return Trailer != SAVETRAILER_Damaged;
	return appReadPendingPhysics(&File(View.Offset), View.Size, FileName);
}

KitWorld* appTakePendingPhysicsWorld()
{
	// The reference passes to the caller. The names stay behind, so lookups work until
	// appReleasePendingPhysics.
	KitWorld* World = GPendingWorld;
	GPendingWorld = nullptr;
	return World;
}

void appReleasePendingPhysics()
{
	if (GPendingWorld) GPendingWorld->RemoveReference();
	if (GPendingNames) GPendingNames->RemoveReference();
	GPendingWorld = nullptr;
	GPendingNames = nullptr;
}

void appSetHkNameFrame(QWORD Frame)
{
	GNameFrame = Frame;
}

// Saving gives the object a fresh name and writes that name; loading turns the name back into a
// counted reference, or null when it is not found.
FArchive& appSerializeHkObjectRef(FArchive& Ar, KitReferenced*& Object)
{
	FString Name;
	if (Ar.IsSaving() && Object)
	{
		// Fixed-width serials keep the joined digits unambiguous, which addresses would not.
		char Text[48];
		// Serial 1000012 in frame 345 becomes "1000012345". At most 20 and 10 digits and the
		// terminator are needed, 31 of the 48 bytes.
		std::snprintf(Text, sizeof(Text), "%llu%u", static_cast<unsigned long long>(Object->GetSerial()), static_cast<unsigned>(GNameFrame & 0xFFFFFFFFu));
		Object->SetName(Text);
		Name = FString(Text);
	}
	Ar << Name;
	if (Ar.IsLoading())
	{
		if (Object) Object->RemoveReference();
		Object = nullptr;
		// In the editor, or with no registry pending, the reference stays null.
		if (Name.Len() > 0 && !GIsEditor && GPendingNames)
		{
			char Text[256];
			appToAnsiInto(Text, sizeof(Text), *Name);
			Object = GPendingNames->Find(Text);
			if (Object) Object->AddReference();
		}
	}
	return Ar;
}

FArchive& appSerializeHkObjectRef(FArchive& Ar, KitRigidBody*& Body)
{
	// The old body is released and cleared here, so the general version below starts from null and
	// does not release it a second time.
	if (Ar.IsLoading() && Body)
	{
		Body->RemoveReference();
		Body = nullptr;
	}
	KitReferenced* Object = Body;
	appSerializeHkObjectRef(Ar, Object);
	if (Ar.IsLoading())
	{
		Body = dynamic_cast<KitRigidBody*>(Object);
		// Another kind of object under that name is no body.
		if (!Body && Object) Object->RemoveReference();
	}
	return Ar;
}

void UHkLevelData::PostLoad()
{
	Super::PostLoad();
	// Taking the world first clears the pending pointer, so the release below drops only the
	// names.
	if (KitWorld* Loaded = appTakePendingPhysicsWorld()) SetWorld(Loaded);
	appReleasePendingPhysics();
}
