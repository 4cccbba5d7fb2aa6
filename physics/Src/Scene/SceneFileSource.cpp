#include "physics/Scene/SceneFileSource.h"

#include "core/System/FileManager.h"

#include <algorithm>

SceneFileSource::SceneFileSource(const TCHAR* FileName)
{
	if (GFileManager && FileName) Reader.reset(GFileManager->CreateFileReader(FileName));
}

SceneFileSource::~SceneFileSource()
{
	if (Reader) Reader->Close();
}

bool SceneFileSource::IsOk() const { return Reader && !Reader->IsError(); }

size_t SceneFileSource::Read(void* Data, size_t Size)
{
	if (!IsOk()) return 0;
	// Never ask the archive for more than the file still holds: a short read would mark it failed.
	const INT Left = std::max(0, Reader->TotalSize() - Reader->Tell());
	const INT Count = static_cast<INT>(std::min<size_t>(Size, size_t(Left)));
	if (Count > 0) Reader->Serialize(Data, Count);
	return Reader->IsError() ? 0 : size_t(Count);
}
