/*
 * Collects report lines under nested context labels. A label is written only when the first line
 * beneath it arrives, so contexts without remarks leave no trace. Pushes and pops must be paired.
 */
#include "physics/Scene/SceneImportReport.h"

#include <cstring>

namespace
{
	constexpr size_t MaxLabelText = 190;
}

void SceneImportReport::PushContext(const char* Kind, const char* Name)
{
	// Contexts too deep for the table are only counted, and PopContext takes them off that count
	// first, so the pairing holds.
	if (Depth + 1 >= MaxDepth)
	{
		++Overflow;
		return;
	}
	const std::string KindText = Kind ? Kind : "";
	std::string Text = KindText;
	if (Name && KindText.size() + std::strlen(Name) <= MaxLabelText) Text = KindText + " : " + Name;
	++Depth;
	Labels[Depth].Text = std::string(size_t(3 * Depth), ' ') + Text;
	Labels[Depth].bWritten = false;
}

void SceneImportReport::AddLine(const std::string& Text)
{
	for (int i = 0; i <= Depth; ++i)
	{
		// A label is written once, however many lines follow it.
		if (Labels[i].bWritten) continue;
		Lines.push_back(Labels[i].Text);
		Labels[i].bWritten = true;
	}
	Lines.push_back(std::string(size_t(3 * (Depth + 1)), ' ') + Text);
}

bool SceneImportReport::PopContext()
{
	if (Overflow > 0)
	{
		--Overflow;
		return false;
	}
	if (Depth < 0) return false;
	const bool bWritten = Labels[Depth].bWritten;
	--Depth;
	if (bWritten && Depth >= 0) Labels[Depth].bWritten = true;
	return bWritten;
}
