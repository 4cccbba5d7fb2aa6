// The import report of a physics scene file: an indented list of what the
// importer found, where each context label (a rigid body, a constraint ...)
// is written only once a line falls under it, so quiet blocks leave no trace.
#pragma once

#include <string>
#include <vector>

class SceneImportReport
{
public:
	static constexpr int MaxDepth = 10;

	// The label is "Kind : Name", or the kind alone when there is no name or the
	// two would not fit a label.
	void PushContext(const char* Kind, const char* Name = nullptr);
	void AddLine(const std::string& Text);
	// True when a line was added under the dropped label.
	bool PopContext();

	int GetDepth() const { return Depth; }
	const std::vector<std::string>& GetLines() const { return Lines; }

private:
	struct FLabel
	{
		std::string Text;
		bool bWritten = false;
	};
	FLabel Labels[MaxDepth];
	int Depth = -1;
	// Pushes past the deepest label are counted, not stored, so pops still pair up.
	int Overflow = 0;
	std::vector<std::string> Lines;
};
