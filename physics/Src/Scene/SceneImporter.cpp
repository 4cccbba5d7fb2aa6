/*
 * Reads a scene file's world into the kit's world. ImportWorld clears the earlier results, sets
 * the stream's version, on which the later readers branch, and then handles the top-level blocks
 * in whatever order they come. ReadSubspace does the same inside the one subspace that is
 * accepted, passing collections and actions to their own readers. Blocks that are not supported
 * are reported and skipped. Collision filters are added beside any filter the world already has.
 */
#include "physics/Scene/SceneImporter.h"

#include "SceneReading.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitWorld.h"

#include <cmath>

namespace
{
	// The group the kit reserves for bodies that collide with nothing.
	constexpr int ReservedGroup = 32;

	using namespace SceneReading;
}

// The starting name labels the report's WORLD context on a first import, since that context is
// opened before the file's own name is read.
SceneImporter::SceneImporter(KitWorld& InWorld) : World(InWorld), Name("World_0") {}

SceneImporter::~SceneImporter()
{
	// Gives up the importer's own references only.
	if (GroupFilter) GroupFilter->RemoveReference();
	if (PairwiseFilter) PairwiseFilter->RemoveReference();
}

// Creates the group filter on first use and installs it once. Later calls return the same one, so
// pairs enabled at different times add up and the world is not given the filter twice.
KitGroupFilter* SceneImporter::NeedGroupFilter()
{
	if (!GroupFilter)
	{
		GroupFilter = new KitGroupFilter();
		InstallFilter(GroupFilter);
	}
	return GroupFilter;
}

// Adds a filter without displacing what the world already uses. A lone filter is set directly, and
// otherwise a new list is built from the current members and the new one.
void SceneImporter::InstallFilter(KitCollisionFilter* Filter)
{
	KitCollisionFilter* Current = World.GetCollisionFilter();
	if (!Current)
	{
		World.SetCollisionFilter(Filter);
		return;
	}
	std::vector<KitCollisionFilter*> Members;
	// Members of an existing list are copied out rather than nesting the list, so a third filter
	// gives one flat list of three.
	if (const KitFilterList* List = dynamic_cast<const KitFilterList*>(Current)) Members = List->GetMembers();
	else Members.push_back(Current);
	Members.push_back(Filter);
	KitFilterList* Combined = new KitFilterList(Members);
	World.SetCollisionFilter(Combined);
	// The reference from new is dropped once the world has the list, which relies on the world
	// holding one of its own.
	Combined->RemoveReference();
}

void SceneImporter::ImportWorld(SceneTokenStream& Stream, SceneImportReport& Report)
{
	// Lets one importer be used again. The filters are not reset here, so they stay installed.
	Geometries.clear();
	MarkerLists.clear();
	Actions.clear();
	Collections.clear();
	bSubspaceRead = false;
	Report.PushContext("WORLD", Name.c_str());

	Stream.Expect(SceneToken::Keyword("BEGIN_WORLD"));
	Name = Stream.ReadName(Report);
	Stream.Expect(SceneToken::Keyword("VERSION"));
	// Has to come before any block is read: geometries, constraints and the subspace ask the
	// stream for its version to know which values are present.
	Stream.SetVersion(Stream.ReadInt());
	// Older files get the group filter even if they never list an enabled pair; newer ones get it
	// when the first pair needs it.
	if (Stream.GetVersion() < 2000) NeedGroupFilter();
	Stream.Expect(SceneToken::Keyword("WORLD_SCALE"));
	WorldScale = Stream.ReadFloat();

	SceneToken Word = Stream.ReadToken();
	if (Is(Word, "BEGIN_DISPLAY_WORLD"))
	{
		Report.AddLine("Physkit 2 hke import does not support display worlds. Display world ignored.");
		// The end of the file ends the skipping too.
		while (!Stream.AtEnd() && !Is(Word, "BEGIN_MARKER_LIST") && !Is(Word, "END_WORLD") && !Is(Word, "FAST_SUBSPACE")
			&& !Is(Word, "BEGIN_SUBSPACE") && !Is(Word, "BEGIN_GEOMETRY"))
		{
			// Each pass skips one display world, so several in a row are passed over until a word
			// turns up that the main loop can handle.
			Stream.SkipTo(SceneToken::Keyword("END_DISPLAY_WORLD"));
			Word = Stream.ReadToken();
		}
	}
	while (!Is(Word, "END_WORLD"))
	{
		if (Is(Word, "FAST_SUBSPACE"))
		{
			// The flag is read only to move past it.
			Stream.ReadBool();
		}
		else if (Is(Word, "BEGIN_SUBSPACE"))
		{
			// ReadSubspace sets the flag as it starts, so a second subspace is skipped even if the
			// first one ended early.
			if (!bSubspaceRead) ReadSubspace(Stream, Report);
			else SceneRecover(Stream, Report, "Physkit 2 does not support multiple subspaces, extra subspaces ignored.", "END_SUBSPACE", false);
		}
		else if (Is(Word, "BEGIN_GEOMETRY"))
		{
			const SceneToken Type = Stream.ReadToken();
			if (Is(Type, "Inline"))
			{
				auto Geometry = std::make_unique<SceneGeometry>(int(Geometries.size()));
				// A refused geometry is freed here and takes no place in the list; its stream has
				// already been recovered.
				if (Geometry->Read(Stream, Report)) Geometries.push_back(std::move(Geometry));
			}
			else
			{
				SceneRecover(Stream, Report, "Geometry type: " + Type.Text + " unknown or unsupported in Physkit 2.", "END_GEOMETRY", true);
			}
		}
		else if (Is(Word, "BEGIN_MARKER_LIST"))
		{
			ReadMarkerList(Stream, Report);
		}
		else
		{
			// The break matters if the error call returns: without it the loop would go on reading
			// words that no branch knows.
			SceneError("Unexpected token importing world");
			break;
		}
		Word = Stream.ReadToken();
	}
	Report.PopContext();
}

void SceneImporter::ReadMarkerList(SceneTokenStream& Stream, SceneImportReport& Report)
{
	// The list is built locally and moved into MarkerLists once its end has been reached.
	SceneMarkerList List;
	List.Name = Stream.ReadName(Report);
	SceneToken Word = Stream.ReadToken();
	// Each marker is read before it is kept, so the file's end ends the list.
	while (Is(Word, "BEGIN_MARKER") && !Stream.AtEnd())
	{
		SceneMarker Marker;
		Marker.Name = Stream.ReadName(Report);
		Stream.Expect(SceneToken::Keyword("TRANSLATION"));
		Marker.Translation = Stream.ReadVector();
		Stream.Expect(SceneToken::Keyword("ROTATION"));
		Marker.Rotation = Stream.ReadRotation();
		Stream.Expect(SceneToken::Keyword("END_MARKER"));
		List.Markers.push_back(Marker);
		Word = Stream.ReadToken();
	}
	if (!Is(Word, "END_MARKER_LIST")) SceneError("Unexpected token. END_MARKER_LIST was expected");
	MarkerLists.push_back(std::move(List));
}

void SceneImporter::ReadSubspace(SceneTokenStream& Stream, SceneImportReport& Report)
{
	bSubspaceRead = true;
	SubspaceName = Stream.ReadName(Report);
	Report.PushContext("SUBSPACE", SubspaceName.c_str());
	Stream.Expect(SceneToken::Keyword("GRAVITY"));
	const KitVector Gravity = Stream.ReadVector();
	const float Strength = std::sqrt(Gravity.Dot(Gravity));
	// These remarks do not stop the gravity from being used. (0, -9.8, 0) passes without one, and
	// zero gravity is called too low but is still set. A strength that is not a number fails both
	// comparisons and gets only the line below.
	if (Strength < 4.f) Report.AddLine("Gravity strength seems too low - at least for real world");
	else if (Strength > 20.f) Report.AddLine("Gravity strength seems too high -at least for real world");
	// A gravity that is not a number would reach every body in the world.
	if (std::isfinite(Gravity.X) && std::isfinite(Gravity.Y) && std::isfinite(Gravity.Z)) World.SetGravity(Gravity);
	else Report.AddLine("Gravity is not a number; the world keeps its own");
	Stream.Expect(SceneToken::Keyword("TOLERANCE"));
	Tolerance = Stream.ReadFloat();
	// The deactivator's two frequencies exist only when its flag is true. They and the resolver
	// word are read past.
	if (Stream.GetVersion() >= 1340)
	{
		Stream.Expect(SceneToken::Keyword("HAS_DEACTIVATOR"));
		if (Stream.ReadBool())
		{
			Stream.Expect(SceneToken::Keyword("DEACTIVATOR_SHORT_FREQUENCY"));
			Stream.ReadFloat();
			Stream.Expect(SceneToken::Keyword("DEACTIVATOR_LONG_FREQUENCY"));
			Stream.ReadFloat();
		}
	}
	Stream.Expect(SceneToken::Keyword("RESOLVER"));
	Stream.ReadToken();

	for (SceneToken Word = Stream.ReadToken(); !Is(Word, "END_SUBSPACE"); Word = Stream.ReadToken())
	{
		// The stream may be at its end while the last word just read is still waiting to be
		// handled, so the loop gives up only when that word is empty too.
		if (Stream.AtEnd() && Word.Id == 0)
		{
			Report.AddLine("The file ends inside the subspace");
			break;
		}
		if (Is(Word, "BEGIN_COLLECTION"))
		{
			const SceneToken Type = Stream.ReadToken();
			if (Is(Type, "RBCollection"))
				ReadCollection(Stream, Report);
			else
				SceneRecover(Stream, Report, "Entity Collection type: " + Type.Text + ", unrecognised and ignored on import.", "END_COLLECTION", true);
		}
		else if (Is(Word, "NO_COLLISION"))
		{
			// Both names must be consumed, or the loop would take them for the next words.
			Stream.ReadString();
			Stream.ReadString();
			Report.AddLine("External pairwise collision disabling ignored on import.");
		}
		else if (Is(Word, "BEGIN_DISABLED_COLLISIONS_LIST"))
		{
			SceneRecover(Stream, Report, "Physkit 1 disabled collision list ignored on import", "END_DISABLED_COLLISIONS_LIST", false);
		}
		else if (Is(Word, "BEGIN_ENABLED_COLLISION_GROUPS"))
		{
			ReadEnabledGroups(Stream, Report);
		}
		else if (Is(Word, "BEGIN_ACTION"))
		{
			ReadAction(Stream, Report);
		}
		else if (Is(Word, "BEGIN_DEFLECTOR"))
		{
			SceneRecover(Stream, Report, "Fast Deformable import not supported and ignored.", "END_DEFLECTOR", true);
		}
		else
		{
			SceneError("Unexpected token importing subspace");
		}
	}
	Report.PopContext();
}

// Enables the listed group pairs in the group filter. The list's own name is read and dropped, and
// a pair that cannot be used is reported and skipped without ending the list.
void SceneImporter::ReadEnabledGroups(SceneTokenStream& Stream, SceneImportReport& Report)
{
	Stream.ReadName(Report);
	SceneToken Word = Stream.ReadToken();
	while (Is(Word, "COLLISIONS_ENABLED") && !Stream.AtEnd())
	{
		Stream.Expect(SceneToken::Keyword("GROUP"));
		const int32_t A = Stream.ReadInt();
		Stream.Expect(SceneToken::Keyword("GROUP"));
		const int32_t B = Stream.ReadInt();
		// The next word is read before the pair is checked, because the continue statements below
		// go straight back to the loop's test.
		Word = Stream.ReadToken();
		// Tested before the range, so that 32 gets its own explanation; a pair such as 40 and 2
		// falls to the general check.
		if (A == ReservedGroup || B == ReservedGroup)
		{
			Report.AddLine("You are enabling collisions for group 32 on import. This has been ignored as 32 is reserved for physkit 2 "
						   "import of disable all collisions.");
			Report.AddLine("This could cause some unexpected behavior.");
			continue;
		}
		// The filter knows groups 0 to 31; another number would land on one of them.
		if (A < 0 || A > 31 || B < 0 || B > 31)
		{
			Report.AddLine("Collision groups " + std::to_string(A) + " and " + std::to_string(B) + " are not groups; pair ignored.");
			continue;
		}
		NeedGroupFilter()->EnableCollisionBetween(A, B);
	}
	if (!Is(Word, "END_ENABLED_COLLISION_GROUPS")) SceneError("Unexpected token. END_ENABLED_COLLISION_GROUPS was expected");
}
