// Feeds arbitrary bytes as a physics scene file to the token stream, in
// either encoding. Each keyword read picks what is asked next, as an importer
// would by its grammar: values, names, expected keywords and recovery
// searches, and geometries; then imports them as a whole scene. Every read must end within the input, and names and strings must
// stay within their limits whatever the file says.
#include "physics/Scene/SceneGeometry.h"
#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneImporter.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "platform/physicskit/KitWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	const char* const Keywords[] = {"END_GEOMETRY", "END_RIGID_BODY", "END_SUBSPACE", "END_CONSTRAINT"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 0x100000) return 0;
	KitSetMessageOutput([](const char*) {});
	SceneMemorySource Source(Data, Size);
	SceneTokenStream Stream(Source);
	SceneImportReport Report;
	// Every step that does not end the source consumes at least a byte.
	for (size_t Steps = 0; !Stream.AtEnd() && Steps <= Size; ++Steps)
	{
		const SceneToken Token = Stream.ReadToken();
		if (Token.bHasText && Token.Text.size() > 99) std::abort();
		const char* Keyword = Keywords[Token.Id % 4];
		switch (Token.Id % 10)
		{
		case 0: Stream.SetVersion(Stream.ReadInt()); break;
		case 1: Stream.ReadFloat(); break;
		case 2: if (Stream.ReadName(Report).size() > SceneMaxName) std::abort(); break;
		case 3: if (Stream.ReadString().size() > SceneMaxString) std::abort(); break;
		case 4: Stream.ReadBool(); Stream.ReadVector(); break;
		case 5: Stream.ReadRotation(); break;
		case 6: Stream.Expect(SceneToken::Keyword(Keyword, Token.bMarked)); break;
		case 7: Report.PushContext("RIGIDBODY", Token.Text.c_str()); break;
		case 8:
		{
			SceneGeometry Geometry(0);
			if (Geometry.Read(Stream, Report) && Geometry.GetMeshShape()->GetTriangles().size() != Geometry.GetTriangles().size())
				std::abort();
			break;
		}
		default:
			SceneRecover(Stream, Report, "block refused", Keyword, Token.bMarked);
			Report.PopContext();
			break;
		}
	}
	// The same bytes as a whole scene into a world of its own.
	{
		SceneMemorySource Whole(Data, Size);
		SceneTokenStream SceneStream(Whole);
		KitWorld* World = new KitWorld(KitWorldSettings());
		{
			SceneImporter Importer(*World);
			SceneImportReport SceneReport;
			Importer.ImportWorld(SceneStream, SceneReport);
			if (SceneReport.GetDepth() != -1) std::abort();
		}
		World->Step(1.f / 60.f);
		World->RemoveReference();
	}
	KitSetMessageOutput(nullptr);
	return 0;
}
